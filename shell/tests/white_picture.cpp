/*
 * Draws white over the back buffer and saves that buffer as the picture.
 */
#include "shell/tests/white_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/kit.h"
#include "kit/kit_control.h"

void WriteWhitePicture(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  DrawBox(0, 0, 640, 480, GetColor(255, 255, 255), TRUE);
  // A failed save returns only from this function: the buffer stays white and the caller runs on.
  ASSERT_TRUE(kit::SaveBackBufferPng(path.c_str()));
  ClearDrawScreen();
}

int BackBufferRed(int x, int y) { return (kit::ReadBackBufferPixel(x, y) >> 16) & 0xFF; }
