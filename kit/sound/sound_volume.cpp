// The volume curve of ChangeVolumeSoundMem.
#include <cmath>
#include <limits>

#include "kit/sound/sound_internal.h"

namespace kit::detail {

namespace {
constexpr int FullLevel = 255;
constexpr double FloorDb = -100.0;
}  // namespace

double VolumeGainDb(int level) {
  if (level <= 0) return -std::numeric_limits<double>::infinity();
  if (level >= FullLevel) return 0.0;
  double gainDb = 50.0 * std::log10(static_cast<double>(level) / FullLevel);
  // Levels 1 and 2 come to about -120 and -105 dB and are raised to the floor; level 3, at about
  // -96.5 dB, is the first the curve itself decides.
  return gainDb < FloorDb ? FloorDb : gainDb;
}

double VolumeLinearGain(int level) {
  if (level <= 0) return 0.0;
  if (level >= FullLevel) return 1.0;
  return std::pow(10.0, VolumeGainDb(level) / 20.0);
}

}  // namespace kit::detail
