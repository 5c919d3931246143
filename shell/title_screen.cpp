/*
 * Plays the title sequence: a billboard recedes from the viewer while a tilted model slides away
 * into black fog, one step per frame. ShowTitle loads both and turns the fog on, RunCrawl draws
 * until the slide ends, a skip or a closing window, and ReleaseTitle then undoes the loading and
 * the drawing state unless the window is closing.
 */
#include <numbers>

#include "kit/kit.h"
#include "shell/screens.h"
#include "shell/skip_arming.h"
#include "world/play_math.h"

namespace {

// The crawl is tilted back by this angle and slides along it.
constexpr double CrawlTilt = std::numbers::pi / 5.0;

struct TitleAssets {
  int billboard;
  int crawl;
};

// Fog and blend mode are global drawing state, so they are put back here for whatever draws next.
void ReleaseTitle(const TitleAssets& assets) {
  MV1DeleteModel(assets.crawl);
  DeleteGraph(assets.billboard);
  SetFogEnable(FALSE);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

enum class TitleEnd { Finished, Skipped, Closing };

TitleEnd RunCrawl(const TitleAssets& assets, const std::function<void()>& betweenFrames) {
  const double c = PlayCos(CrawlTilt);
  const float tiltF = static_cast<float>(CrawlTilt);
  const float s1 = static_cast<float>(PlaySin(static_cast<double>(tiltF)));
  const float c1 = static_cast<float>(PlayCos(static_cast<double>(tiltF)));

  bool skipArmed = false;
  // With c about 0.809 the bound is n < 1300 + 1024 / 0.809, so an unskipped run draws frames 0 to
  // 2565.
  for (int n = 0; c * n - c * 1300 < 1024; ++n) {
    ClearDrawScreen();
    const float f = static_cast<float>(n);
    const double y = static_cast<double>(f) * s1 - static_cast<double>(s1) * 1000;
    const double z = static_cast<double>(f) * c1 - static_cast<double>(c1) * 800;
    MV1SetPosition(assets.crawl,
                   VGet(ScreenWidth / 2.0f, static_cast<float>(y), static_cast<float>(z)));
    // The billboard moves back 12 units a frame, far deeper than the crawl goes, so each of the
    // two draws sets its own fog distances first.
    SetFogStartEnd(5120.0f, 6148.0f);
    DrawBillboard3D(VGet(ScreenWidth / 2.0f, ScreenHeight / 2.0f, f * 12), 0.5f, 0.5f, 1024.0f,
                    0.0f, assets.billboard, TRUE, FALSE);
    SetFogStartEnd(1024.0f, 1536.0f);
    MV1DrawModel(assets.crawl);
    ScreenFlip();
    if (ShouldSkip(skipArmed)) return TitleEnd::Skipped;
    if (ProcessMessage() == -1) return TitleEnd::Closing;
    // An empty function would throw when called.
    if (betweenFrames) betweenFrames();
  }
  return TitleEnd::Finished;
}

}  // namespace

void ShowTitle(const std::function<void()>& betweenFrames) {
  TitleAssets assets{};
  assets.billboard = LoadGraph("img\\title_sw.png", FALSE);
  assets.crawl = MV1LoadModel("model\\story.mqo");
  MV1SetScale(assets.crawl, VGet(5.0f, 5.0f, 5.0f));
  MV1SetRotationXYZ(assets.crawl, VGet(static_cast<float>(std::numbers::pi / 3.0), 0.0f, 0.0f));
  SetFogEnable(TRUE);
  SetFogColor(0, 0, 0);

  // A closing window ends the screen at once, leaving the rest to shutdown.
  if (RunCrawl(assets, betweenFrames) == TitleEnd::Closing) return;
  ReleaseTitle(assets);
}
