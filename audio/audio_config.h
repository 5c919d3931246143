// config.ini: the music and effect volumes in percent.
#pragma once

struct AudioVolumes {
  int bgmVolume;  // percent, 0..100
  int seVolume;
};

// Reads config.ini, or writes it with the defaults when it cannot be opened.
AudioVolumes ReadAudioConfig();
// Writes config.ini with both volumes at their defaults.
void WriteDefaultAudioConfig();

// A volume in percent on the kit's 0..255 scale.
int VolumeLevel(int volumePercent);
