#!/usr/bin/env python3
"""Finishes the linked page in its folder: the icons beside it, the still of
the game behind the first prompt (still.png), the web app manifest, the sizes of the code and the data on the progress bar, the service
worker with the list of the page's files and a version named after their
contents, and a gzip copy (NAME.gz) of each file that compresses, for
serve.py and any server that sends such copies.

Usage: finish_page.py PAGE_FOLDER ICON_FOLDER [STILL_PNG]
(without STILL_PNG, the still.png already in the page folder stays)
"""
import gzip
import hashlib
import json
import re
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ICON_SIZES = (32, 64, 128, 256)


def copy_icons(page, icons):
    made = []
    for size in ICON_SIZES:
        made.append(f"icons/{size}x{size}/ferrow.png")
    made.append("icons/scalable/ferrow.svg")
    for name in made:
        source = icons / name.removeprefix("icons/")
        target = page / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
    return made


def write_manifest(page, icons):
    entries = []
    for name in icons:
        if name.endswith(".svg"):
            entries.append({"src": name, "sizes": "any", "type": "image/svg+xml"})
        else:
            size = name.split("/")[1]
            entries.append({"src": name, "sizes": size, "type": "image/png"})
    manifest = {
        "name": "Ferrow",
        "short_name": "Ferrow",
        "description": "A twin-stick arcade shooter",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": entries,
    }
    (page / "manifest.webmanifest").write_text(json.dumps(manifest, indent=2) + "\n")
    return "manifest.webmanifest"


def write_sizes(page):
    html = page / "index.html"
    text = html.read_text()
    for attribute, name in (("data-wasm-bytes", "index.wasm"), ("data-data-bytes", "index.data")):
        size = (page / name).stat().st_size
        text, count = re.subn(attribute + r'="[^"]*"', f'{attribute}="{size}"', text)
        if count != 1:
            sys.exit(f"finish_page: {attribute} is not on the page's progress bar once")
    html.write_text(text)


def write_service_worker(page, files):
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        digest.update((page / name).read_bytes())
    version = digest.hexdigest()[:16]
    worker = (HERE / "service_worker.js").read_text()
    worker = worker.replace("{{{ VERSION }}}", version)
    files_list = "/* {{{ FILES }}} */ []"
    if worker.count(files_list) != 1:
        sys.exit("finish_page: the service worker does not name its file list once")
    worker = worker.replace(files_list, json.dumps(["./"] + files))
    (page / "sw.js").write_text(worker)
    return version


def compress(page, files):
    for name in files:
        plain = (page / name).read_bytes()
        packed = gzip.compress(plain, compresslevel=9, mtime=0)
        target = page / (name + ".gz")
        if len(packed) < len(plain):
            target.write_bytes(packed)
        else:
            target.unlink(missing_ok=True)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    page, icons = Path(sys.argv[1]), Path(sys.argv[2])
    icon_files = copy_icons(page, icons)
    if len(sys.argv) == 4:
        shutil.copyfile(sys.argv[3], page / "still.png")
    manifest = write_manifest(page, icon_files)
    write_sizes(page)
    files = ["index.html", "index.js", "index.wasm", "index.data", "still.png", manifest] + icon_files
    version = write_service_worker(page, files)
    compress(page, files + ["sw.js"])
    print(f"The page's files are version {version}")


main()
