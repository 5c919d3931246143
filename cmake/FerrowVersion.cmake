# The game's version, read by the desktop build and the page's.
set(FERROW_VERSION 1.0.0)
