// A plain white 640 x 480 picture written as a PNG, for screens whose timing
// is read back from the brightness of the back buffer.
#pragma once

#include <string>

// Writes the picture to path (folders are made); the back buffer is left black.
void WriteWhitePicture(const std::string& path);

// The red channel of a back-buffer pixel.
int BackBufferRed(int x, int y);
