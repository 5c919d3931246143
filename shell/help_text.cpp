/*
 * Two constant strings, joined from adjacent literals when compiled, which main writes with fputs
 * before it returns 0, with no game started. fputs adds no line break, so each text ends in its
 * own.
 */
#include "shell/help_text.h"

#include "ferrow_version.h"

// Nothing ties this text to ParseRunOptions or RunUsage, so a changed option has to be changed
// here by hand. The 255 under the exit status is the -1 that RunGame returns, of which the system
// keeps the low eight bits.
const char* const HelpText =
    "usage: ferrow [--pixel-perfect] [--record FILE | --replay FILE [--fast] "
    "[--snapshots FRAMES FOLDER]] [--help] [--version]\n"
    "A twin-stick arcade shooter: fly with W A S D or the left stick, fire with the\n"
    "arrow keys or the right stick, pause with P. F11 or Alt+Enter toggles full screen.\n"
    "\n"
    "  (no option)      play\n"
    "  --record FILE    play, and keep the run in FILE\n"
    "  --replay FILE    watch the run kept in FILE again, frame for frame\n"
    "  --fast           with --replay: play back as fast as the machine goes\n"
    "  --snapshots FRAMES FOLDER\n"
    "                   with --replay: save the pictures of the frames numbered in\n"
    "                   FRAMES (1,200,...) as FOLDER/frame-NNNNNN.png\n"
    "  --pixel-perfect  enlarge the picture by whole numbers only (black borders)\n"
    "  -h, --help       print this help and end\n"
    "  --version        print the version and end\n"
    "\n"
    "The settings key.ini and config.ini and the best scores score.ini are kept in\n"
    "the folder the game runs in; the installed ferrow command runs it in\n"
    "${XDG_DATA_HOME:-~/.local/share}/ferrow/.\n"
    "\n"
    "Exit status: 0 when the game or the replay ended normally; 1 when a replay\n"
    "file cannot be read or written, or is damaged; 2 when the options are not\n"
    "understood; 255 when the window or the game kit cannot start (\"no display: ...\"\n"
    "without a display; FERROW_HEADLESS=1 runs without a window) or memory runs out.\n"
    "The manual page ferrow(6) tells more.\n";

// FERROW_VERSION has to be a string literal: it is pasted between its neighbours at compile time,
// not formatted at run time.
const char* const VersionText = "ferrow " FERROW_VERSION
                                "\n"
                                "Copyright (c) 2026 The Ferrow developers\n"
                                "Released under the MIT licence.\n";
