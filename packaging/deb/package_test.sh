#!/bin/sh
# The Debian package made from a finished build, checked as Debian would and
# then played from a scratch root it was unpacked into (dpkg-deb -x):
# lintian with no error and no warning, valid AppStream metadata and desktop
# entry, a manual page that renders without a warning, only the files a
# player needs, and the unpacked game started headless through its launcher,
# once playing a stored run to its stored summary line and once as a new
# player whose settings land in their own data folder.
#   package_test.sh BUILD_DIRECTORY
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
build=$1
. "$source_root/shell/desktop/launcher_checks.sh"

# ---- Made and unpacked ----------------------------------------------------------

package=$(sh "$here/make_deb.sh" "$build" "$work" 2>"$work/make.log") ||
  fail "make_deb.sh: $(cat "$work/make.log")"
case $(basename "$package") in
  ferrow_*-*_"$(dpkg --print-architecture)".deb) ;;
  *) fail "the package is called $(basename "$package")" ;;
esac
root="$work/root"
dpkg-deb -x "$package" "$root" || fail "dpkg-deb -x"
dpkg-deb -e "$package" "$work/control" || fail "dpkg-deb -e"
echo "made $(basename "$package")"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
for dependency in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 \
  fonts-dejavu-core; do
  field Depends | grep -q "\\b$dependency\\b" || fail "Depends lacks $dependency: $(field Depends)"
done
# Nothing runs at install or removal, so removing the game leaves every
# player's data folder alone.
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
done

# Only what a player needs, in the paths of the Debian games policy.
(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
unexpected=$(grep -Ev '^usr/games/ferrow(-board)?$|^usr/lib/games/ferrow/ferrow(-submit|-board|-board-verify)?$|^usr/lib/games/ferrow/ferrow-board-check\.(ferrow-replay|summary)$|^usr/share/games/ferrow/(img|model|snd|bgm)/[^/]+\.(png|x|mqo|wav|mp3)$|^usr/share/applications/io\.github\.ferrow\.Ferrow\.desktop$|^usr/share/metainfo/io\.github\.ferrow\.Ferrow\.metainfo\.xml$|^usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/ferrow\.png$|^usr/share/icons/hicolor/scalable/apps/ferrow\.svg$|^usr/share/man/man6/ferrow(-board)?\.6\.gz$|^usr/share/doc/ferrow/(copyright|changelog\.Debian\.gz)$|^usr/share/lintian/overrides/ferrow$' "$work/files")
[ -z "$unexpected" ] || fail "files a player does not need: $unexpected"
for needed in usr/games/ferrow usr/lib/games/ferrow/ferrow usr/games/ferrow-board \
  usr/lib/games/ferrow/ferrow-board usr/lib/games/ferrow/ferrow-board-verify \
  usr/lib/games/ferrow/ferrow-submit usr/share/games/ferrow/img/player.png \
  usr/share/games/ferrow/bgm/RIDING_BEAT.mp3 usr/share/man/man6/ferrow.6.gz \
  usr/share/doc/ferrow/copyright usr/share/doc/ferrow/changelog.Debian.gz \
  usr/share/icons/hicolor/32x32/apps/ferrow.png usr/share/icons/hicolor/256x256/apps/ferrow.png \
  usr/share/icons/hicolor/scalable/apps/ferrow.svg; do
  grep -qx "$needed" "$work/files" || fail "$needed is not in the package"
done
assets=$(grep -c '^usr/share/games/ferrow/' "$work/files")
[ "$assets" -ge 20 ] || fail "only $assets assets in the package"
echo "$(wc -l <"$work/files") files, $assets of them assets, all where Debian wants them"

# ---- Checked as Debian would ----------------------------------------------------

# lintian keeps a cache file in the temporary folder; this one goes with the test.
TMPDIR="$work" lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1
code=$?
grep -v "running with root privileges" "$work/lintian.log"
[ "$code" -eq 0 ] || fail "lintian found errors or warnings"
echo "lintian: no error, no warning"

metainfo="$root/usr/share/metainfo/io.github.ferrow.Ferrow.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
desktop-file-validate "$root/usr/share/applications/io.github.ferrow.Ferrow.desktop" ||
  fail "desktop-file-validate"
grep -q '<launchable type="desktop-id">io.github.ferrow.Ferrow.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch the desktop entry"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "no licence in the metadata"
grep -q '<content_rating type="oars-' "$metainfo" || fail "no content rating in the metadata"
# The screenshot the metadata names is the one this build made from the game.
shot=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
[ -n "$shot" ] || fail "no screenshot in the metadata"
made="$build/screenshots/$(basename "$shot")"
[ -f "$made" ] || fail "the build made no $made"
[ "$(od -An -c -j1 -N3 "$made" | tr -d ' ')" = PNG ] || fail "$made is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$made" | tr -s ' ')" = " 0 0 2 128 0 0 1 224" ] ||
  fail "$made is not 640 x 480"
echo "AppStream metadata and desktop entry valid; screenshot $(basename "$made") made by the build"

man_errors=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/ferrow.6.gz" 2>&1 >/dev/null)
[ -z "$man_errors" ] || fail "man warns: $man_errors"
for section in SYNOPSIS OPTIONS CONTROLS FILES "EXIT STATUS"; do
  MANWIDTH=80 man -l "$root/usr/share/man/man6/ferrow.6.gz" 2>/dev/null | grep -q "^$section" ||
    fail "the manual page has no $section"
done
echo "manual page renders without a warning"

# ---- The unpacked game, through its launcher ------------------------------------

launcher="$root/usr/games/ferrow"
mkdir "$work/caller" "$work/home"

# --help and --version need no data folder and no display.
(cd "$work/caller" && env HOME="$work/home" "$launcher" --help) >"$work/help" 2>&1 ||
  fail "ferrow --help: $(cat "$work/help")"
grep -q "^usage: ferrow" "$work/help" || fail "ferrow --help printed $(cat "$work/help")"
upstream=$(field Version | sed 's/-[^-]*$//')
(cd "$work/caller" && env HOME="$work/home" "$launcher" --version) >"$work/version" 2>&1 ||
  fail "ferrow --version: $(cat "$work/version")"
[ "$(head -n 1 "$work/version")" = "ferrow $upstream" ] ||
  fail "ferrow --version printed $(cat "$work/version")"
[ ! -e "$work/home/.local" ] || fail "--help or --version made a data folder"

# A stored run played back headless, from a file named relative to where the
# launcher was started, gives its stored line.
cp "$source_root/shell/tests/replays/pause.ferrow-replay" "$work/caller/run.ferrow-replay"
played=$(cd "$work/caller" &&
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$work/home" timeout 120 \
    "$launcher" --replay run.ferrow-replay --fast 2>"$work/replay.log") ||
  fail "the replay through the launcher: $(cat "$work/replay.log")"
[ "$played" = "$(cat "$source_root/shell/tests/replays/pause.summary")" ] ||
  fail "the replay through the launcher gives $played"
echo "a stored run played by the unpacked game: $played"
"$root/usr/games/ferrow-board" --help | grep -q "^usage: ferrow-board" ||
  fail "ferrow-board --help through its launcher"

# A new player: the game starts headless and writes its settings into the
# player's data folder, with the assets linked from the unpacked root; SIGTERM
# closes it cleanly.
data="$work/home/.local/share/ferrow"
start_in_background env -u XDG_DATA_HOME HOME="$work/home" FERROW_HEADLESS=1 "$launcher"
for settings in key.ini config.ini score.ini; do wait_for_file "$data/$settings"; done
stop_game
[ "$(readlink "$data/img")" = "$root/usr/share/games/ferrow/img" ] ||
  fail "img in the data folder points to $(readlink "$data/img")"
found=$(find "$root" -name '*.ini')
[ -z "$found" ] || fail "settings written into the package's files: $found"
echo "the unpacked game started headless for a new player: settings in $data"
