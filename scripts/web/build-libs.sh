#!/usr/bin/env bash
# Builds the libraries the web page links (SDL2, zlib with minizip, freetype,
# SDL2_image, SDL2_mixer, SDL2_ttf, assimp with only the X importer) with
# Debian's emscripten, from Debian's own source packages.
#
# The result lives outside the clone, in
#   ${FERROW_WEB_CACHE:-/var/cache/ferrow-web}/<key>
# where the key names the emscripten version, the source package versions and
# this script, so a machine that has built them once reuses the prefix, and a
# change to any of them builds afresh. Prints the prefix as its last line.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache_root="${FERROW_WEB_CACHE:-/var/cache/ferrow-web}"
jobs="${JOBS:-$(nproc)}"
sources=(libsdl2 zlib freetype libsdl2-image libsdl2-mixer libsdl2-ttf assimp)
src_list=/etc/apt/sources.list.d/ferrow-web-src.sources

log() { echo "web libs: $*" >&2; }

export NODE_PATH=/usr/share/nodejs
# Debian's emscripten runs on Debian's python, whose byte code it ships: three
# times quicker a call than another python3 that happens to come first in PATH.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
em_version="$(emcc -dumpversion)"

# The same suites as the machine's Debian binary packages, for sources only.
# Removed again however this script ends.
add_source_entry() {
  cat >"$src_list" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  trap 'rm -f "$src_list"; apt-get update -qq >/dev/null 2>&1 || true' EXIT
  apt-get update -qq >/dev/null
}

source_version() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | head -n1; }

add_source_entry
versions=""
for package in "${sources[@]}"; do
  version="$(source_version "$package")"
  [ -n "$version" ] || { log "no source package $package"; exit 1; }
  versions+="$package=$version "
done
script_hash="$(sha256sum "$0" | cut -c1-12)"
key="$(printf 'emscripten=%s %s script=%s' "$em_version" "$versions" "$script_hash" | sha256sum | cut -c1-16)"
prefix="$cache_root/em$em_version-$key"

if [ -f "$prefix/.complete" ]; then
  log "cached in $prefix"
  echo "$prefix"
  exit 0
fi

log "building into $prefix (emscripten $em_version; $versions)"
rm -rf "$prefix"
mkdir -p "$prefix"/{lib/pkgconfig,include/SDL2,include/minizip}
work="$(mktemp -d "${TMPDIR:-/tmp}/ferrow-web-libs.XXXXXX")"
trap 'rm -f "$src_list"; rm -rf "$work"; apt-get update -qq >/dev/null 2>&1 || true' EXIT

cd "$work"
apt-get source -qq "${sources[@]}" >/dev/null 2>&1 || apt-get source "${sources[@]}"
srcdir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

cflags="-O2"
inc="-I$prefix/include -I$prefix/include/SDL2"

# Compiles the given C files into one static library in the prefix.
compile_lib() {
  local name="$1" flags="$2"
  shift 2
  local objdir="$work/obj-$name" objects=() file
  mkdir -p "$objdir"
  for file in "$@"; do objects+=("$objdir/$(basename "${file%.c}").o"); done
  for file in "$@"; do
    echo "emcc $cflags $flags -c $file -o $objdir/$(basename "${file%.c}").o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  emar rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

write_pc() {
  local name="$1" version="$2" libs="$3" cflags_pc="$4" requires="${5:-}"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for the web
Version: $version
Requires: $requires
Libs: -L\${libdir} $libs
Cflags: -I\${includedir} $cflags_pc
EOF
}

# zlib, and minizip from its contrib folder (assimp's X importer reads
# compressed X files through zlib; assimp's build wants minizip too).
log "zlib"
zlib="$(srcdir zlib)"
(cd "$zlib" && compile_lib z "-DHAVE_UNISTD_H -DHAVE_STDARG_H" \
  adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
  infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
cp "$zlib"/zlib.h "$zlib"/zconf.h "$prefix/include/"
zlib_version="$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")"
write_pc zlib "$zlib_version" "-lz" ""
(cd "$zlib/contrib/minizip" && compile_lib minizip "-I$zlib -DNOCRYPT -DIOAPI_NO_64" ioapi.c unzip.c zip.c)
cp "$zlib"/contrib/minizip/{ioapi.h,unzip.h,zip.h} "$prefix/include/minizip/"
write_pc minizip "$zlib_version" "-lminizip" "-I\${includedir}/minizip" zlib

# SDL2 itself, through its own configure. Its ~300 checks take three minutes
# of one core under emcc, so their answers are kept per emscripten version and
# flags. The answers Debian's emscripten gives are in the repository too
# (web/sdl-configure/, copied from a cache this script wrote), so that a new
# machine need not ask them again; answers the configure refuses (another
# environment) are asked afresh.
log "SDL2"
sdl="$(srcdir libsdl2)"
sdl_flags=(--host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared --enable-static
  --disable-pthreads --disable-assembly --disable-cpuinfo)
config_cache="$cache_root/sdl-configure-em$em_version-$(echo "${sdl_flags[*]/$prefix/}" | sha256sum | cut -c1-12).cache"
known_answers="$here/sdl-configure/${config_cache##*/}"
mkdir -p "$cache_root"
[ -f "$config_cache" ] || [ ! -f "$known_answers" ] || cp "$known_answers" "$config_cache"
configure_sdl() {
  (cd "$sdl" && CFLAGS="$cflags" emconfigure ./configure "${sdl_flags[@]}" --cache-file="$config_cache" \
    >"$work/sdl-configure.log" 2>&1)
}
configure_sdl || {
  log "SDL2's kept configure answers were refused; asking afresh"
  rm -f "$config_cache"
  configure_sdl
} || { tail -n 40 "$work/sdl-configure.log" >&2; exit 1; }
(cd "$sdl" && emmake make -j"$jobs" >"$work/sdl-make.log" 2>&1 && make install >/dev/null 2>&1) ||
  { tail -n 40 "$work/sdl-make.log" >&2; exit 1; }

# SDL2_image with its bundled stb_image for PNG (no libpng).
log "SDL2_image"
image="$(srcdir libsdl2-image)"
(cd "$image" && compile_lib SDL2_image "$inc -DLOAD_PNG -DLOAD_BMP -DUSE_STBIMAGE" \
  $(ls IMG*.c | grep -v IMG_WIC.c))
cp "$image/SDL_image.h" "$prefix/include/SDL2/"

# SDL2_mixer with WAV and its bundled MP3 decoder (dr_mp3).
log "SDL2_mixer"
mixer="$(srcdir libsdl2-mixer)"
(cd "$mixer" && compile_lib SDL2_mixer "$inc -Iinclude -Isrc -Isrc/codecs -DMUSIC_WAV -DMUSIC_MP3_DRMP3" \
  src/*.c src/codecs/*.c)
cp "$mixer/include/SDL_mixer.h" "$prefix/include/SDL2/"

# freetype with that zlib; no harfbuzz, bzip2, PNG or brotli.
log "freetype"
freetype="$(srcdir freetype)"
emcmake cmake -S "$freetype" -B "$work/build-freetype" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  >"$work/freetype.log" 2>&1 &&
  cmake --build "$work/build-freetype" -j"$jobs" >>"$work/freetype.log" 2>&1 &&
  cmake --install "$work/build-freetype" >>"$work/freetype.log" 2>&1 ||
  { tail -n 40 "$work/freetype.log" >&2; exit 1; }

# SDL2_ttf over that freetype, without harfbuzz.
log "SDL2_ttf"
ttf="$(srcdir libsdl2-ttf)"
(cd "$ttf" && compile_lib SDL2_ttf "$inc -I$prefix/include/freetype2 -DTTF_USE_HARFBUZZ=0" SDL_ttf.c)
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"

# assimp with only the X importer. Debian's source drops the bundled zlib,
# unzip and utf8cpp and is patched to need a system draco: that patch is
# taken back, and pkg-config sees only this prefix (or it finds the host's
# minizip).
log "assimp"
assimp="$(srcdir assimp)"
(cd "$assimp" && patch -R -p1 -s <debian/patches/use-system-libdraco.patch)
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
  emcmake cmake -S "$assimp" -B "$work/build-assimp" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DCMAKE_CXX_FLAGS="-fexceptions -I/usr/include/utf8cpp" -DCMAKE_C_FLAGS="-fexceptions" \
  -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_X_IMPORTER=ON \
  -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF -DASSIMP_NO_EXPORT=ON \
  -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF \
  -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_BUILD_DRACO=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF \
  -DASSIMP_INSTALL_PDB=OFF -DASSIMP_DOUBLE_PRECISION=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  >"$work/assimp.log" 2>&1 &&
  cmake --build "$work/build-assimp" -j"$jobs" >>"$work/assimp.log" 2>&1 &&
  cmake --install "$work/build-assimp" >>"$work/assimp.log" 2>&1 ||
  { tail -n 60 "$work/assimp.log" >&2; exit 1; }

printf '%s\n' "emscripten=$em_version" $versions >"$prefix/VERSIONS"
touch "$prefix/.complete"
# Builds for other versions are of no more use here.
find "$cache_root" -mindepth 1 -maxdepth 1 -type d -name 'em*-*' ! -path "$prefix" -exec rm -rf {} +
log "done in ${SECONDS}s"
echo "$prefix"
