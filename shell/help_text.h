// What ferrow --help and ferrow --version print.
#pragma once

extern const char* const HelpText;
extern const char* const VersionText;
