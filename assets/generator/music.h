// The music: note data read from a text file, played by a small synth into one
// seamless loop, and encoded as MP3.
//
// The note file:
//   tempo 150                     beats per minute, four 16th steps a beat
//   pattern NAME INSTRUMENT       then its steps, any number per line:
//     drums (kick snare hat):     x hit, X accent, o open/ghost, . nothing
//     tones (bass lead arp pad):  a note (A1, C#4), notes joined by '+' for a
//                                 chord, '-' holds the note before, '.' is silence
//     any step followed by *N is repeated N times
//   song                          then rows: BARS PATTERN PATTERN ...
//     the patterns of a row play together for that many bars (16 steps each),
//     each one starting over whenever it runs out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

enum class Instrument { Kick, Snare, Hat, Bass, Lead, Arp, Pad };

struct NoteEvent {
  Instrument instrument = Instrument::Kick;
  int startStep = 0;
  int lengthSteps = 1;
  std::vector<int> notes;  // MIDI numbers; empty for drums
  double velocity = 1.0;
  bool open = false;  // an open hat or a ghost note
};

struct Song {
  double tempo = 120;
  int totalSteps = 0;
  std::vector<NoteEvent> events;
};

inline constexpr int StepsPerBar = 16;

// Throws std::runtime_error naming the source and line of the first fault.
Song ParseSong(const std::string& text, const std::string& sourceName);
int ParseNoteName(const std::string& name);  // "A4" -> 69; -1 when not a note

struct StereoTrack {
  std::vector<float> left;
  std::vector<float> right;
};

// Exactly one loop of the song. Every note's tail that runs past the end is
// wrapped onto the start, so the last sample leads straight into the first.
StereoTrack RenderSong(const Song& song);
int64_t LoopLengthSamples(const Song& song);

// 44100 Hz stereo MP3 at 160 kbit/s, with the encoder delay and padding
// recorded in its header frame so that decoders can play it gaplessly.
void EncodeMp3(const StereoTrack& track, const std::filesystem::path& path);

void MakeMusic(const std::filesystem::path& noteFile, const std::filesystem::path& mp3Path);

}  // namespace assetgen
