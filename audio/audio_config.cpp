#include "audio/audio_config.h"

#include <istream>
#include <memory>
#include <sstream>

#include "kit/kit.h"
#include "world/settings_file.h"

namespace {

constexpr int DefaultVolume = 50;
// Stands for "not read": outside the valid range, so it becomes the default.
constexpr int UnreadVolume = 255;
int ValidVolume(int volume) { return volume < 0 || volume > 100 ? DefaultVolume : volume; }

}  // namespace

AudioVolumes ReadAudioConfig() {
  AudioVolumes volumes{UnreadVolume, UnreadVolume};
  const std::unique_ptr<std::istream> file = OpenRegularFile("config.ini");
  if (!file) {
    WriteDefaultAudioConfig();
    return AudioVolumes{DefaultVolume, DefaultVolume};
  }
  // Once a read has failed, the stream stays failed and the volume keeps its
  // "not read".
  ReadSettingsNumber(*file, volumes.bgmVolume);
  ReadSettingsNumber(*file, volumes.seVolume);
  volumes.bgmVolume = ValidVolume(volumes.bgmVolume);
  volumes.seVolume = ValidVolume(volumes.seVolume);
  return volumes;
}

int VolumeLevel(int volumePercent) { return volumePercent * 255 / 100; }

void WriteDefaultAudioConfig() {
  std::ostringstream out;
  out << "BGM_VOLUME=50\n";
  out << "SE_VOLUME=50\n";
  SaveTextFile("config.ini", out.str());
}
