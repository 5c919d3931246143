/*
 * Routes play's trigonometry and powers to portable or C library versions through one file-wide
 * switch.
 */
#include "world/play_math.h"

#include <cmath>

#include "numeric/portable_math.h"

namespace {

PlayArithmetic arithmetic = PlayArithmetic::Portable;

// Looked up on every call, so a change takes effect from the very next result, even halfway
// through a run.
bool Portable() { return arithmetic == PlayArithmetic::Portable; }

}  // namespace

void UsePlayArithmetic(PlayArithmetic chosen) { arithmetic = chosen; }

PlayArithmetic CurrentPlayArithmetic() { return arithmetic; }

double PlaySin(double x) { return Portable() ? PortableSin(x) : std::sin(x); }

double PlayCos(double x) { return Portable() ? PortableCos(x) : std::cos(x); }

double PlayAtan2(double y, double x) { return Portable() ? PortableAtan2(y, x) : std::atan2(y, x); }

double PlayPow(double x, double y) { return Portable() ? PortablePow(x, y) : std::pow(x, y); }
