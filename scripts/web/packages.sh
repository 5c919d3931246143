# Sourced by the setup scripts: the Debian packages the web page's build and
# its browser test need beyond the desktop's (emscripten and node, the headers
# the libraries' build takes from Debian, chromium), in web_packages.
web_packages=(emscripten nodejs libutfcpp-dev dpkg-dev python3 chromium)
# Debian packs npm on its own; other node builds bring their own npm.
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
