// sin, cos, atan2 and pow that give the same bits on every build.
//
// The C libraries of the desktop (glibc) and of the browser build
// (emscripten's musl) differ in the last bit of these functions, so a run
// recorded on one would drift apart when played back on the other. These
// follow Sun's fdlibm, as Java's StrictMath does, in plain double arithmetic
// (no fused multiply-add, no extended precision, no math library), so every
// target with IEEE 754 doubles, x86-64 and WebAssembly among them, computes
// the same bits. Over the ranges the game uses, each result is the correctly
// rounded double or one next to it (numeric/tests checks a few million
// against MPFR). Special values follow C99 Annex F, and the NaN they return
// is always std::numeric_limits<double>::quiet_NaN().
#pragma once

double PortableSin(double x);
double PortableCos(double x);
// The angle of the point (x, y), in [-pi, pi].
double PortableAtan2(double y, double x);
double PortablePow(double x, double y);
