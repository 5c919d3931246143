// The sines, cosines, arc tangents and powers of play.
//
// Every rule of play computes these through the functions below, never through
// <cmath>: the C libraries of the desktop and of the browser round some
// results differently, and one differing bit in a heading is a different run.
// The portable arithmetic gives the same bits on every build, so a run
// recorded on one plays the same on another. Runs recorded before it (replay
// versions 1 and 2) used the desktop's C library and are played back with it.
#pragma once

enum class PlayArithmetic {
  Portable,  // the same bits on every build: what play uses
  CLibrary,  // the C library's own, as runs recorded before were played
};

// Portable until told otherwise; set before a run starts, never during one.
void UsePlayArithmetic(PlayArithmetic chosen);
PlayArithmetic CurrentPlayArithmetic();

double PlaySin(double x);
double PlayCos(double x);
double PlayAtan2(double y, double x);
double PlayPow(double x, double y);
