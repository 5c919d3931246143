#!/usr/bin/env bash
# The layers of HACKING.md as a fact: every #include of every source and header
# runs downward, the tests' included. Prints each include that breaks a rule,
# with the rule, and fails; the build runs it before compiling anything.
set -euo pipefail
cd "$(dirname "$0")/.."

folders=(numeric kit world controls audio backdrop effects player enemies rules replay shell board testsupport assets)

# grep exits 1 when no file has an include, which cannot break a rule either.
includes=$(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) \
  -not -path '*/node_modules/*' -print0 |
  xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' || true)

broken=$(awk '
# Game folders by height: a game folder includes only those lower than itself.
BEGIN {
  split("controls audio backdrop effects player enemies rules", gameOrder, " ")
  height["controls"] = 1; height["audio"] = 1; height["backdrop"] = 1
  height["effects"] = 2; height["player"] = 3; height["enemies"] = 4; height["rules"] = 5
  # The kit by part, the same way: a part includes only the parts lower than itself.
  split("core draw2d input sound files draw3d window top", kitOrder, " ")
  kitHeight["core"] = 0
  kitHeight["draw2d"] = 1; kitHeight["input"] = 1; kitHeight["sound"] = 1; kitHeight["files"] = 1
  kitHeight["draw3d"] = 2; kitHeight["window"] = 2
  kitHeight["top"] = 3
  project["numeric"]; project["kit"]; project["world"]; project["replay"]; project["shell"]; project["board"]; project["testsupport"]
  project["assets"]; project["bench"]; project["fuzz"]
  for (f in height) project[f]
}

function below(table, order, name,    list, i) {
  list = ""
  for (i = 1; i in order; i++) if (table[order[i]] < table[name]) list = list " " order[i] "/"
  return list == "" ? " none" : list
}

# a/b/../c -> a/c
function normalise(path,    n, parts, out, i, m) {
  n = split(path, parts, "/")
  m = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && m > 0) { m--; continue }
    out[++m] = parts[i]
  }
  path = ""
  for (i = 1; i <= m; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}

function isKitDoor(target) { return target == "kit/kit.h" }
function isKitPublic(target) { return target == "kit/kit.h" || target == "kit/kit_control.h" }
function kitPartOf(path,    p, n) {
  n = split(path, p, "/")
  return n == 2 ? "top" : p[2]
}

# The rule the include breaks, or "" when it keeps them all.
function rule(file, name, angled, target,    p, q, n, top, tests, part, to, toPart) {
  n = split(file, p, "/")
  top = p[1]
  tests = (file ~ /(^|\/)tests\//)
  sdl = (name ~ /^SDL2\// || name ~ /^SDL[_.]/)
  kitLibrary = angled && (name ~ /^(X11|assimp|GL|emscripten)\// || name ~ /^(mpg123|emscripten)\.h$/)
  testLibrary = angled && name ~ /^(gtest|gmock|benchmark)\//

  if (sdl) {
    if (top == "kit") return ""
    return "nothing above kit/ includes SDL: only the kit links it"
  }
  if (kitLibrary) {
    if (top == "kit") return ""
    if (top == "shell" && (p[2] == "tests" || p[2] == "desktop")) return ""
    return "X11, assimp, libmpg123 and emscripten are the kit'"'"'s own libraries: only kit/ includes them"
  }
  if (testLibrary) {
    if (tests || top == "testsupport") return ""
    return "GoogleTest and Google Benchmark are for tests and testsupport/ alone"
  }
  split(target, q, "/")
  to = q[1]
  # The part of replay/ the board links: replay/format/ and the standard library, nothing else.
  if (top == "replay" && p[2] == "format" && !tests) {
    if (to == "replay" && q[2] == "format") return ""
    if (angled && !(to in project) && name !~ /[.\/]/) return ""
    # Names on the board are judged with the Unicode tables of utf8proc.
    if (file == "replay/format/run_name.cpp" && name == "utf8proc.h") return ""
    return "replay/format/ is read by the board without the game: it includes only replay/format/ and the standard library"
  }
  if (angled && !(to in project)) return ""   # the system and the standard library
  if (!(to in project)) return ""             # a header the build makes beside the file
  if (to == top) {
    if (top != "kit" || tests) return ""
    part = kitPartOf(file)
    toPart = kitPartOf(target)
    if (toPart == part || target ~ /^kit\/[^\/]*\.h$/) return ""
    if ((toPart in kitHeight) && kitHeight[toPart] < kitHeight[part]) return ""
    return "kit/" part "/ includes kit/kit.h, kit/kit_control.h, kit/preload_internal.h and the kit parts below it (" substr(below(kitHeight, kitOrder, part), 2) "), never kit/" toPart "/"
  }

  if (to == "board")
    return "board/ stands apart from the game: nothing else includes it"
  if (top == "board") {
    if (to == "replay" && q[2] == "format") return ""
    if (tests && to == "testsupport") return ""
    return "board/ is built without the game: it includes board/, replay/format/ and the standard and outside libraries, never " \
           (to == "replay" ? "the rest of replay/" : to "/") (tests ? " (its tests testsupport/ besides)" : "")
  }
  if (to == "replay" && (top == "numeric" || top == "kit" || top == "world" || (top in height) || top == "testsupport"))
    return "replay/ lies above the game folders, below shell/: " top "/ never includes it"
  if (top == "replay") {
    if (to == "kit" && !isKitPublic(target))
      return "replay/ reaches the kit only through kit/kit.h and kit/kit_control.h"
    if (to == "kit" || to == "world" || to == "numeric" || (to in height)) return ""
    if (tests && to == "testsupport") return ""
    return "replay/ includes replay/, the game folders, world/, numeric/ and the kit'"'"'s two headers, not " to "/"
  }
  if (top == "numeric")
    return "numeric/ includes only numeric/ and the standard library"
  if (top == "kit") {
    if (to == "numeric" || (tests && to == "testsupport")) return ""
    return tests ? "the kit'"'"'s tests include only kit/, numeric/ and testsupport/" \
                 : "kit/ includes only kit/, numeric/ and the libraries it links"
  }
  if (top == "assets") {
    if (tests && (to == "testsupport" || isKitPublic(target))) return ""
    return "the asset generator is a host tool: it includes only assets/"
  }
  if (top == "testsupport") {
    if (to == "shell") return "testsupport/ serves the tests of every folder: it never includes shell/"
    if (to == "kit" || to == "world" || to == "numeric" || (to in height)) return ""
    return "testsupport/ includes kit/, world/ and the game folders"
  }
  if (top == "shell") {
    if (to == "kit" && !isKitPublic(target))
      return "the shell reaches the kit only through kit/kit.h and kit/kit_control.h"
    if (to == "kit" || to == "world" || to == "numeric" || to == "replay" || (to in height)) return ""
    if ((p[2] == "tests" || p[2] == "desktop" || tests) && (to == "testsupport" || to == "assets")) return ""
    return "shell/ includes the folders below it, not " to "/ (tests and tools aside)"
  }

  # world/ and the game folders, and their tests.
  if (tests && (to == "testsupport" || target == "kit/kit_control.h" || target ~ /^assets\/generator\//))
    return ""
  if (to == "shell")
    return tests ? "the tests of a game folder never include shell/: a test of the whole program lives in shell/tests/" \
                 : "a game folder never includes shell/, which lies above every game folder"
  if (to == "kit") {
    if (isKitDoor(target)) return ""
    return "above the kit, the game reaches it only through kit/kit.h" (tests ? " (and its tests through kit/kit_control.h)" : "")
  }
  if (top == "world") {
    if (to == "numeric") return ""
    return "world/ includes only world/, kit/kit.h and numeric/"
  }
  if (to == "world") return ""
  if ((to in height) && height[to] < height[top]) return ""
  if (to in height)
    return top "/ includes only the game folders below it (" substr(below(height, gameOrder, top), 2) "): " to "/ is not below it"
  return top "/ includes only " top "/, world/, kit/kit.h and the game folders below it" (tests ? ", and its tests testsupport/" : "")
}

{
  # file:line:text
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  if (!match(text, /[<"][^>"]*[>"]/)) next
  spelled = substr(text, RSTART, RLENGTH)
  name = substr(spelled, 2, RLENGTH - 2)
  angled = (substr(spelled, 1, 1) == "<")
  target = name
  if (!angled) {
    dir = file; sub(/\/[^\/]*$/, "", dir)
    if (name !~ /\// || name ~ /^\.\.?\//) target = normalise(dir "/" name)
  }
  why = rule(file, name, angled, target)
  if (why != "") printf "%s:%s: includes %s: %s\n", file, line, spelled, why
}
' <<<"$includes")

if [ -n "$broken" ]; then
  echo "include check: an include breaks the layers (HACKING.md, \"The layers\"):" >&2
  echo "$broken" >&2
  exit 1
fi
echo "include check: every include runs down the layers"
