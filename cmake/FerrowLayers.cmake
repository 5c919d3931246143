# The layers of HACKING.md as libraries, shared by the desktop build (the
# repository's CMakeLists.txt) and the page's (shell/web/CMakeLists.txt).
# FERROW_ROOT is the repository, the one include root of every layer.

# From the bottom up; each folder's CMakeLists.txt makes its library and
# links it to the layers below it that it uses. replay/ lies between the game
# folders and the shell; its format/ part (ferrow_replay_format) stands on the
# standard library alone. board/ (the best-scores server, desktop only) stands
# on replay/format/ alone, apart from the game: it is last only because it
# starts the shell's verifier.
set(FERROW_LAYER_FOLDERS numeric kit world controls audio backdrop effects player enemies rules replay
                         shell board)

# Before anything compiles, every include of every layer is checked against the
# table of HACKING.md; an include that runs up the layers stops the build with
# the rule it breaks.
add_custom_target(ferrow_include_check
  COMMAND bash ${FERROW_ROOT}/scripts/check-includes.sh
  COMMENT "Checking that every include runs down the layers"
  VERBATIM)

# One layer's library: built only after the include check has passed.
function(ferrow_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${FERROW_ROOT})
  add_dependencies(${name} ferrow_include_check)
endfunction()
