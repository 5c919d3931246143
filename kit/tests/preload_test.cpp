// Loading ahead: the loading thread decodes each file asked for (and a model's
// textures), a load then gives exactly what it gives without loading ahead,
// failures included, and stopping the kit joins the thread and drops the rest.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/preload_internal.h"
#include "kit/tests/test_images.h"
#include "sound_files.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using testsupport::WriteFile;

// A quad facing the eye in the middle of the screen, wearing crawl.png.
constexpr const char* TexturedQuadMqo =
    "Metasequoia Document\nFormat Text Ver 1.0\n\n"
    "Material 1 {\n\t\"m\" col(1.000 1.000 1.000 1.000) tex(\"crawl.png\")\n}\n"
    "Object \"o\" {\n\tvertex 4 {\n"
    "\t\t300 260 0\n\t\t340 260 0\n\t\t340 220 0\n\t\t300 220 0\n\t}\n"
    "\tface 1 {\n\t\t4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n\t}\n}\nEof\n";

// Every channel varies, alpha included, so that a swapped or lost one shows.
uint32_t Pattern(int x, int y) {
  const auto u = static_cast<uint32_t>(x);
  const auto v = static_cast<uint32_t>(y);
  return ((u * 37u + v * 5u) & 0xFFu) << 24u | ((u * 11u) & 0xFFu) << 16u |
         ((v * 13u) & 0xFFu) << 8u | ((u * v + 7u) & 0xFFu);
}

// The pixels of an image as the kit holds them, 0xAARRGGBB row by row.
std::vector<uint32_t> HeldPixels(int handle) {
  int width = 0;
  int height = 0;
  if (GetGraphSize(handle, &width, &height) != 0) return {};
  SDL_Surface* pixels =
      kit::detail::ReadTexturePixels(kit::detail::ImageTexture(handle), width, height);
  if (pixels == nullptr) return {};
  std::vector<uint32_t> held;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch);
    held.insert(held.end(), row, row + width);
  }
  SDL_FreeSurface(pixels);
  return held;
}

std::vector<uint32_t> BackBuffer() {
  std::vector<uint32_t> shown;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) shown.push_back(kit::ReadBackBufferPixel(x, y));
  }
  return shown;
}

// What the loads of the test files make: the pixels of a picture and of the
// cells of a sheet, the drawn model, and whether the sound gave a handle.
struct Loaded {
  std::vector<uint32_t> picture;
  std::vector<std::vector<uint32_t>> cells;
  std::vector<uint32_t> drawnModel;
  bool soundLoaded = false;
};

Loaded LoadTestFiles() {
  Loaded loaded;
  loaded.picture = HeldPixels(LoadGraph("pic.png"));
  int cells[4] = {-1, -1, -1, -1};
  if (LoadDivGraph("sheet.png", 4, 2, 2, 8, 6, cells) == 0) {
    for (int cell : cells) loaded.cells.push_back(HeldPixels(cell));
  }
  ClearDrawScreen();
  MV1DrawModel(MV1LoadModel("crawl.mqo"));
  loaded.drawnModel = BackBuffer();
  loaded.soundLoaded = LoadSoundMem("tone.wav", 3, -1) != -1;
  return loaded;
}

class PreloadTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ASSERT_TRUE(kit_test::WritePng("pic.png", 40, 30, Pattern));
    ASSERT_TRUE(kit_test::WritePng("sheet.png", 16, 12, Pattern));
    ASSERT_TRUE(kit_test::WritePng("crawl.png", 8, 8, Pattern));
    WriteFile("crawl.mqo", TexturedQuadMqo);
    WriteFile("tone.wav", soundtest::MakeWav(std::vector<int16_t>(2205, 3000), 22050, 1));
  }

  testsupport::TempWorkingDirectory directory;
};

const std::vector<std::string> TestFiles = {"pic.png", "sheet.png", "crawl.mqo", "tone.wav"};

TEST_F(PreloadTest, TheThreadDecodesEachFileAskedForAndTheTexturesOfAModel) {
  kit::PreloadAssets(TestFiles);
  // The model first: its texture is asked for once it has been read.
  EXPECT_TRUE(kit::detail::TakePreloaded("crawl.mqo").has_value());
  EXPECT_TRUE(kit::detail::TakePreloaded("crawl.png").has_value());
  EXPECT_TRUE(kit::detail::TakePreloaded("pic.png").has_value());
  EXPECT_TRUE(kit::detail::TakePreloaded("tone.wav").has_value());
  // Each result is taken once; a file never asked for was not read ahead.
  EXPECT_FALSE(kit::detail::TakePreloaded("pic.png").has_value());
  EXPECT_FALSE(kit::detail::TakePreloaded("other.png").has_value());
  kit::detail::StopPreloading();
}

TEST_F(PreloadTest, LoadsGiveWhatTheyGiveWithoutLoadingAhead) {
  const Loaded direct = LoadTestFiles();
  ASSERT_EQ(direct.picture.size(), 40u * 30u);
  ASSERT_EQ(direct.cells.size(), 4u);
  ASSERT_TRUE(direct.soundLoaded);

  // Loaded at once, so that some loads wait for the thread.
  kit::PreloadAssets(TestFiles);
  const Loaded ahead = LoadTestFiles();
  EXPECT_EQ(ahead.picture, direct.picture);
  EXPECT_EQ(ahead.cells, direct.cells);
  EXPECT_EQ(ahead.drawnModel, direct.drawnModel);
  EXPECT_TRUE(ahead.soundLoaded);
}

TEST_F(PreloadTest, MissingAndBrokenFilesStillGiveNoHandle) {
  WriteFile("garbage.png", "this is not a picture at all");
  WriteFile("garbage.mqo", "\x01\x02 not a model {{{{ }");
  WriteFile("garbage.wav", "RIFF but nothing after it");
  std::string bare = TexturedQuadMqo;
  bare.replace(bare.find("crawl.png"), 9, "gone.png");
  WriteFile("bare.mqo", bare);
  kit::PreloadAssets({"missing.png", "garbage.png", "missing.mqo", "garbage.mqo", "missing.wav",
                      "garbage.wav", "bare.mqo"});
  EXPECT_EQ(LoadGraph("missing.png"), -1);
  EXPECT_EQ(LoadGraph("garbage.png"), -1);
  int cells[2] = {0, 0};
  EXPECT_EQ(LoadDivGraph("missing.png", 2, 2, 1, 4, 4, cells), -1);
  EXPECT_EQ(cells[0], -1);
  EXPECT_EQ(MV1LoadModel("missing.mqo"), -1);
  EXPECT_EQ(MV1LoadModel("garbage.mqo"), -1);
  EXPECT_EQ(LoadSoundMem("missing.wav", 3, -1), -1);
  EXPECT_EQ(LoadSoundMem("garbage.wav", 3, -1), -1);
  // A model whose texture is missing loads as it always has, bare.
  EXPECT_NE(MV1LoadModel("bare.mqo"), -1);
}

TEST_F(PreloadTest, StoppingTheKitJoinsTheThreadAndDropsWhatNoLoadTook) {
  std::vector<std::string> pictures;
  for (int i = 0; i < 6; ++i) {
    pictures.push_back("big" + std::to_string(i) + ".png");
    ASSERT_TRUE(kit_test::WriteSolidPng(pictures.back(), 512, 512, 0xFFFF0000u));
  }
  kit::PreloadAssets(pictures);
  testsupport::RestartHeadlessKit();
  // What was decoded for the stopped kit is gone: a load reads the file as it is now.
  ASSERT_TRUE(kit_test::WriteSolidPng("big0.png", 512, 512, 0xFF0000FFu));
  const std::vector<uint32_t> held = HeldPixels(LoadGraph("big0.png"));
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(held.front(), 0xFF0000FFu);
}

// In a child process run as an ordinary user allowed no more processes than it
// has, so that no thread can start: nothing is loaded ahead, and the load reads
// its file itself.
TEST_F(PreloadTest, WithoutAThreadToBeHadLoadsReadTheirFilesThemselves) {
  namespace fs = std::filesystem;
  fs::permissions(directory.path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    const rlimit noMore{0, 0};
    if (setrlimit(RLIMIT_NPROC, &noMore) != 0) _exit(11);
    kit::PreloadAssets({"pic.png"});
    if (kit::detail::TakePreloaded("pic.png").has_value()) _exit(12);
    _exit(HeldPixels(LoadGraph("pic.png")).size() == 40u * 30u ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10, 11: no ordinary user; 12: loaded ahead; 13: not loaded";
}

TEST_F(PreloadTest, PicturesTurnedToArgbInPlaceMatchSdlsConversion) {
  kit::detail::ConvertLoadedPicturesInPlace(false);
  const std::vector<uint32_t> converted = HeldPixels(LoadGraph("pic.png"));
  kit::detail::ConvertLoadedPicturesInPlace(true);
  const std::vector<uint32_t> inPlace = HeldPixels(LoadGraph("pic.png"));
  ASSERT_EQ(converted.size(), 40u * 30u);
  EXPECT_EQ(inPlace, converted);
  EXPECT_EQ(converted[3 * 40 + 5], Pattern(5, 3));
}

}  // namespace
