#include "audio/audio_config.h"

#include <istream>
#include <memory>
#include <sstream>

#include "kit/kit.h"

namespace {

constexpr int DefaultVolume = 50;
// Stands for "not read": outside the valid range, so it becomes the default.
constexpr int UnreadVolume = 255;
constexpr std::streamsize MaxSkipToValue = 100;

// The number after the next '='; once a read has failed, the stream stays
// failed and volume keeps what it had.
void ReadVolume(std::istream& in, int& volume) {
  in.ignore(MaxSkipToValue, '=');
  int value = 0;
  if (in >> value) volume = value;
}

int ValidVolume(int volume) { return volume < 0 || volume > 100 ? DefaultVolume : volume; }

}  // namespace

AudioVolumes ReadAudioConfig() {
  AudioVolumes volumes{UnreadVolume, UnreadVolume};
  const std::unique_ptr<std::istream> file = OpenRegularFile("config.ini");
  if (!file) {
    WriteDefaultAudioConfig();
    return AudioVolumes{DefaultVolume, DefaultVolume};
  }
  std::istream& in = *file;
  ReadVolume(in, volumes.bgmVolume);
  ReadVolume(in, volumes.seVolume);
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
