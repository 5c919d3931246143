/*
 * Turns a text score into a looping stereo track and writes it as MP3. ParseSong checks the score
 * and flattens its patterns into note events on a grid of quarter-beat steps. RenderSong plays
 * each event through a fresh Voice and wraps whatever rings past the end onto the start, and
 * EncodeMp3 passes the result to LAME. The lead is collected in buffers of its own, because it
 * alone gets the echo, and joins the other instruments in AddEcho.
 */
#include "assets/generator/music.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "assets/generator/sprite_grid.h"
#include "assets/generator/synth.h"

namespace assetgen {
namespace {

std::runtime_error SongError(const std::string& source, int line, const std::string& message) {
  return std::runtime_error(source + ":" + std::to_string(line) + ": " + message);
}

// Decides both which step tokens a pattern accepts and whether its events carry notes.
bool IsDrum(Instrument instrument) {
  return instrument == Instrument::Kick || instrument == Instrument::Snare ||
         instrument == Instrument::Hat;
}

// One token per step, with repeats already written out: "." is a rest, "-" holds the note before
// it, and anything else is a drum hit or note names joined by "+".
struct Pattern {
  Instrument instrument;
  std::vector<std::string> steps;
};

// ---- The voices: each note is rendered on its own from silence ----------

struct VoiceOutput {
  double left;
  double right;
};

// Everything one note carries from sample to sample. RenderSong fills it by position, so the order
// of the fields matters.
struct Voice {
  Instrument instrument;
  std::vector<double> frequencies;
  double velocity;
  bool open;
  double gateSeconds;
  Noise noise;
  // Counted in cycles, not radians. Lead and pad use two entries per frequency, at 2i and 2i + 1,
  // bass and arp one, and kick and snare just the first.
  std::vector<double> phases;
  StateVariable filter;
  OnePole tone;
  OnePole tone2;
  double vibratoPhase = 0;
};

// Full level while the note is held, then a straight line to zero: with a gate of 0.2 s and a
// release of 0.04 s, the level at 0.22 s is 0.5.
double Release(double t, double gate, double release) {
  return t < gate ? 1.0 : std::max(0.0, 1.0 - (t - gate) / release);
}

// How long to go on rendering after the gate. For bass, lead, arp and pad this equals the release
// time used in RunVoice, so change both together, or the note is cut off while it still sounds.
// Drums ignore the gate and only need time to die away.
double SecondsAfterGate(Instrument instrument, bool open) {
  switch (instrument) {
    case Instrument::Kick:
      return 0.45;
    case Instrument::Snare:
      return 0.3;
    case Instrument::Hat:
      return open ? 0.3 : 0.08;
    case Instrument::Bass:
      return 0.04;
    case Instrument::Lead:
      return 0.12;
    case Instrument::Arp:
      return 0.03;
    case Instrument::Pad:
      return 0.5;
  }
  return 0.1;
}

// Produces one sample and moves the voice on by one. t only shapes the envelopes and sweeps, while
// oscillators, noise and filters advance per call, so call it once per sample, in order, with t
// growing by 1 / SampleRate.
VoiceOutput RunVoice(Voice& v, double t) {
  const double amp = v.velocity;
  switch (v.instrument) {
    case Instrument::Kick: {
      // The pitch slides down toward 46 Hz. Adding up the phase, rather than computing it from t,
      // keeps the wave unbroken while the frequency changes.
      v.phases[0] += (46 + 120 * Decay(t, 0.028)) / SampleRate;
      const double body = std::sin(TwoPi * v.phases[0]) * Decay(t, 0.22);
      const double click = NextNoise(v.noise) * Decay(t, 0.0015) * 0.5;
      const double s = 0.95 * amp * (body + click) * Rise(t, 0.0005);
      return {s, s};
    }
    case Instrument::Snare: {
      const double n = NextNoise(v.noise);
      // Noise minus its own low-passed copy leaves the part above the cutoff, a cheap high-pass.
      // The hat does the same at 7000 Hz.
      const double bright = n - LowPass(v.tone, n, 1200);
      v.phases[0] += (180 + 60 * Decay(t, 0.01)) / SampleRate;
      const double body = std::sin(TwoPi * v.phases[0]) * Decay(t, 0.045);
      // For a snare, open marks a soft hit: its noise decays in 0.03 instead of 0.075, and the
      // whole sound drops to 0.45.
      const double s = amp * (0.42 * bright * Decay(t, v.open ? 0.03 : 0.075) + 0.35 * body) *
                       Rise(t, 0.0005) * (v.open ? 0.45 : 1.0);
      return {s * 0.95, s};
    }
    case Instrument::Hat: {
      const double n = NextNoise(v.noise);
      const double hiss = n - LowPass(v.tone, n, 7000);
      const double s = amp * 0.3 * hiss * Decay(t, v.open ? 0.09 : 0.022) * Rise(t, 0.0005);
      return {s * 0.75, s};
    }
    case Instrument::Bass: {
      double raw = 0;
      for (size_t i = 0; i < v.frequencies.size(); ++i) {
        v.phases[i] += v.frequencies[i] / SampleRate;
        // The square runs on half the phase, so it sounds an octave below the saw.
        raw += 0.6 * SawWave(v.phases[i]) + 0.4 * SquareWave(v.phases[i] * 0.5 + 0.25, 0.5);
      }
      // The filter closes toward 280 Hz as the note goes on, giving a bright start and a dull
      // tail.
      const double cutoff = 280 + 2200 * Decay(t, 0.07);
      const double s = 0.42 * amp * ResonantLowPass(v.filter, raw, cutoff, 0.45) * Rise(t, 0.003) *
                       Release(t, v.gateSeconds, 0.04);
      return {s, s};
    }
    case Instrument::Lead: {
      // One vibrato phase for the whole voice, so all oscillators of a chord sway together, 5.5
      // times a second.
      v.vibratoPhase += 5.5 / SampleRate;
      const double depth = 0.004 * Rise(t - 0.18, 0.2);
      const double wobble = 1.0 + depth * std::sin(TwoPi * v.vibratoPhase);
      double raw = 0;
      for (size_t i = 0; i < v.frequencies.size(); ++i) {
        v.phases[2 * i] += v.frequencies[i] * wobble / SampleRate;
        // The second oscillator is 0.4 percent sharp: against 440 Hz it runs at 441.76 Hz, and the
        // slow beating between the two thickens the tone.
        v.phases[2 * i + 1] += v.frequencies[i] * wobble * 1.004 / SampleRate;
        raw += 0.5 * SquareWave(v.phases[2 * i], 0.5) + 0.5 * SquareWave(v.phases[2 * i + 1], 0.25);
      }
      const double s = 0.2 * amp * LowPass(v.tone2, LowPass(v.tone, raw, 3800), 5200) *
                       Rise(t, 0.006) * (0.8 + 0.2 * Decay(t, 0.2)) *
                       Release(t, v.gateSeconds, 0.12);
      return {s, s};
    }
    case Instrument::Arp: {
      double raw = 0;
      for (size_t i = 0; i < v.frequencies.size(); ++i) {
        v.phases[i] += v.frequencies[i] / SampleRate;
        raw += SquareWave(v.phases[i], 0.125);
      }
      const double s = 0.13 * amp * LowPass(v.tone, raw, 4000) * Rise(t, 0.002) * Decay(t, 0.09) *
                       Release(t, v.gateSeconds, 0.03);
      return {s * 1.1, s * 0.8};
    }
    case Instrument::Pad: {
      double left = 0, right = 0;
      for (size_t i = 0; i < v.frequencies.size(); ++i) {
        // The flat oscillator goes left and the sharp one right, 438.24 and 441.76 Hz for a 440 Hz
        // note, which makes the pad sound wide.
        v.phases[2 * i] += v.frequencies[i] * 0.996 / SampleRate;
        v.phases[2 * i + 1] += v.frequencies[i] * 1.004 / SampleRate;
        left += SawWave(v.phases[2 * i]);
        right += SawWave(v.phases[2 * i + 1]);
      }
      const double env = Rise(t, 0.25) * Release(t, v.gateSeconds, 0.5) * 0.055 * amp;
      // The filter states here carry left and right separately.
      return {env * LowPass(v.tone, left, 1400), env * LowPass(v.tone2, right, 1400)};
    }
  }
  return {0, 0};
}

// A tempo-synced echo for the lead, run around the loop twice so that the
// echoes of the end fall onto the start.
void AddEcho(StereoTrack& track, const std::vector<float>& dryLeft,
             const std::vector<float>& dryRight, int delaySamples) {
  const size_t n = dryLeft.size();
  std::vector<float> echoLeft(n, 0.0f), echoRight(n, 0.0f);
  // The first pass starts with empty echo buffers, so the opening samples find no echo of the end
  // yet. Later passes find what the previous one left there. Each repeat is 0.38 of the last
  // (0.38, 0.14, 0.05), so what is still missing after three passes is faint.
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      // Adding n first keeps the unsigned index from going below zero: with n = 100 and a delay of
      // 30, sample 10 reads sample 80. The delay must not exceed n.
      const size_t from = (i + n - delaySamples) % n;
      // Ping-pong: each side hears the other side's echo.
      echoLeft[i] = 0.38f * (dryRight[from] + echoRight[from]);
      echoRight[i] = 0.38f * (dryLeft[from] + echoLeft[from]);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    // The dry lead enters the mix here and nowhere else, at full level with its echo at 0.7.
    track.left[i] += dryLeft[i] + 0.7f * echoLeft[i];
    track.right[i] += dryRight[i] + 0.7f * echoRight[i];
  }
}

}  // namespace

// Returns the MIDI number, or -1 if the name isn't a capital letter A to G, an optional '#' and
// one octave digit 0 to 8. C4 is (4 + 1) * 12 + 0 = 60 and F#3 is 48 + 6 = 54.
int ParseNoteName(const std::string& name) {
  static const std::map<char, int> Semitone{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  if (name.size() < 2 || Semitone.count(name[0]) == 0) return -1;
  int semitone = Semitone.at(name[0]);
  size_t at = 1;
  if (name[at] == '#') {
    ++semitone;
    ++at;
  }
  // The length test comes first, so "C#" is rejected before the missing digit is looked at.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return -1;
  return (name[at] - '0' + 1) * 12 + semitone;
}

// Lines starting with tempo, pattern or song are commands. Any other line belongs to the section
// opened last: a row of the song, or more steps for the current pattern. Rows become events as
// they are read, so a pattern needs its steps before a row names it.
Song ParseSong(const std::string& text, const std::string& sourceName) {
  static const std::map<std::string, Instrument> Instruments{
      {"kick", Instrument::Kick}, {"snare", Instrument::Snare}, {"hat", Instrument::Hat},
      {"bass", Instrument::Bass}, {"lead", Instrument::Lead},   {"arp", Instrument::Arp},
      {"pad", Instrument::Pad}};
  Song song;
  std::map<std::string, Pattern> patterns;
  std::string currentPattern;
  bool inSong = false;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;

  auto addSteps = [&](std::istringstream& words) {
    Pattern& pattern = patterns[currentPattern];
    std::string token;
    while (words >> token) {
      int repeat = 1;
      // "x*4" stands for four hits and "-*3" holds a note for three more steps. A count that can't
      // be read becomes 0 and meets the same error as one below 1.
      if (const size_t star = token.find('*'); star != std::string::npos) {
        try {
          repeat = std::stoi(token.substr(star + 1));
        } catch (const std::exception&) {
          repeat = 0;
        }
        if (repeat < 1) throw SongError(sourceName, lineNumber, "bad repeat in '" + token + "'");
        // Cut only after the check, so the error message shows the token as written.
        token = token.substr(0, star);
      }
      if (token != "." && token != "-") {
        if (IsDrum(pattern.instrument)) {
          if (token != "x" && token != "X" && token != "o") {
            throw SongError(sourceName, lineNumber,
                            "drum step must be x, X, o, . or -: '" + token + "'");
          }
        } else {
          std::istringstream chord(token);
          std::string note;
          // Every note of a chord such as C4+E4+G4 is checked here, so the song rows can convert
          // them without testing for -1.
          while (std::getline(chord, note, '+')) {
            if (ParseNoteName(note) < 0) {
              throw SongError(sourceName, lineNumber, "not a note: '" + note + "'");
            }
          }
        }
      }
      pattern.steps.insert(pattern.steps.end(), repeat, token);
    }
  };

  while (std::getline(lines, line)) {
    ++lineNumber;
    if (const size_t hash = line.find('#'); hash != std::string::npos) {
      // A '#' right after a note letter is a sharp, not a comment.
      if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') line.erase(hash);
    }
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "tempo") {
      // The lower limit also matters later, where step lengths are divided by the tempo.
      if (!(words >> song.tempo) || song.tempo < 40 || song.tempo > 300) {
        throw SongError(sourceName, lineNumber, "tempo must be 40 .. 300");
      }
    } else if (first == "pattern") {
      std::string name, instrument;
      if (!(words >> name >> instrument) || Instruments.count(instrument) == 0) {
        throw SongError(sourceName, lineNumber, "pattern needs a name and an instrument");
      }
      if (patterns.count(name) != 0)
        throw SongError(sourceName, lineNumber, "pattern '" + name + "' twice");
      patterns[name] = Pattern{Instruments.at(instrument), {}};
      currentPattern = name;
      // A new pattern closes the song section. A later song line opens it again, and its rows
      // continue from totalSteps.
      inSong = false;
    } else if (first == "song") {
      inSong = true;
    } else if (inSong) {
      int bars = 0;
      try {
        bars = std::stoi(first);
      } catch (const std::exception&) {
      }
      if (bars < 1) throw SongError(sourceName, lineNumber, "song row must start with a bar count");
      const int rowStart = song.totalSteps;
      const int rowSteps = bars * StepsPerBar;
      std::string name;
      // All patterns named in a row start together at rowStart and sound at the same time.
      while (words >> name) {
        const auto found = patterns.find(name);
        if (found == patterns.end())
          throw SongError(sourceName, lineNumber, "no pattern '" + name + "'");
        const Pattern& pattern = found->second;
        if (pattern.steps.empty())
          throw SongError(sourceName, lineNumber, "pattern '" + name + "' is empty");
        for (int step = 0; step < rowSteps; ++step) {
          // A short pattern repeats until the row is full, so one of 8 steps starts again at step
          // 8. One longer than the row is cut.
          const std::string& token = pattern.steps[step % pattern.steps.size()];
          if (token == "." || token == "-") continue;
          NoteEvent event;
          event.instrument = pattern.instrument;
          event.startStep = rowStart + step;
          event.velocity = token == "X" ? 1.25 : 1.0;
          event.open = token == "o";
          int length = 1;
          // Counts the holds after the note: "C4 - - ." has length 3. The search wraps to the
          // pattern's start, so a leading "-" lengthens the last note of the previous round, but
          // it never goes past the end of the row.
          while (step + length < rowSteps &&
                 pattern.steps[(step + length) % pattern.steps.size()] == "-") {
            ++length;
          }
          event.lengthSteps = length;
          if (!IsDrum(pattern.instrument)) {
            std::istringstream chord(token);
            std::string note;
            while (std::getline(chord, note, '+')) event.notes.push_back(ParseNoteName(note));
          }
          song.events.push_back(event);
        }
      }
      song.totalSteps += rowSteps;
    } else if (!currentPattern.empty()) {
      // Read the line afresh, because its first word was already taken from the other stream and
      // is itself a step.
      std::istringstream again(line);
      addSteps(again);
    } else {
      throw SongError(sourceName, lineNumber, "unexpected '" + first + "'");
    }
  }
  // An empty song would give a loop of zero samples, and RenderSong takes positions modulo that
  // length.
  if (song.totalSteps == 0) throw SongError(sourceName, lineNumber, "the song has no rows");
  return song;
}

int64_t LoopLengthSamples(const Song& song) {
  // A step is a quarter of a beat, so 64 steps at tempo 120 last 8 seconds. Rounding once, on the
  // total, keeps errors from adding up per step.
  return std::llround(song.totalSteps * SampleRate * 60.0 / song.tempo / 4.0);
}

StereoTrack RenderSong(const Song& song) {
  const int64_t loop = LoopLengthSamples(song);
  const double samplesPerStep = SampleRate * 60.0 / song.tempo / 4.0;
  StereoTrack track{std::vector<float>(loop, 0.0f), std::vector<float>(loop, 0.0f)};
  std::vector<float> leadLeft(loop, 0.0f), leadRight(loop, 0.0f);
  uint32_t seed = 0x9e3779b9u;
  for (const NoteEvent& event : song.events) {
    // Worked out from the step number each time rather than by adding rounded steps, so late notes
    // don't drift.
    const int64_t start = std::llround(event.startStep * samplesPerStep);
    // Held for 0.92 of the written length, leaving a small gap before the next note. One step at
    // tempo 120 is 0.125 s, held for 0.115 s.
    const double gate = event.lengthSteps * samplesPerStep / SampleRate * 0.92;
    Voice voice{
        event.instrument, {}, event.velocity, event.open, gate, Noise{seed}, {}, {}, {}, {}};
    // Gives each event different noise, yet the same sequence on every run. The multiplication is
    // meant to wrap at 32 bits.
    seed = seed * 1664525u + 1013904223u;
    for (int note : event.notes) voice.frequencies.push_back(MidiToFrequency(note));
    // Drums have no frequencies, but kick and snare still use phases[0], hence at least one entry.
    voice.phases.assign(std::max<size_t>(1, voice.frequencies.size() * 2), 0.0);
    const int64_t length =
        std::llround((gate + SecondsAfterGate(event.instrument, event.open)) * SampleRate);
    const bool isLead = event.instrument == Instrument::Lead;
    for (int64_t i = 0; i < length; ++i) {
      const VoiceOutput out = RunVoice(voice, static_cast<double>(i) / SampleRate);
      // Tails running past the end land on the start, where they are heard when the loop comes
      // round.
      const int64_t at = (start + i) % loop;
      (isLead ? leadLeft : track.left)[at] += static_cast<float>(out.left);
      (isLead ? leadRight : track.right)[at] += static_cast<float>(out.right);
    }
  }
  // Three steps are three quarters of a beat. The echo goes in before the peak is measured, so the
  // level below accounts for it.
  AddEcho(track, leadLeft, leadRight, static_cast<int>(std::llround(3 * samplesPerStep)));

  // Gentle saturation keeps the peaks round; it needs no memory, so the loop stays seamless.
  float peak = 0;
  for (int64_t i = 0; i < loop; ++i)
    peak = std::max({peak, std::abs(track.left[i]), std::abs(track.right[i])});
  // Scales the loudest sample to 1.1 before tanh, so it comes out at about 0.92 * 0.80 = 0.74. A
  // silent track keeps 1 and avoids dividing by zero.
  const float drive = peak > 0 ? 1.1f / peak : 1.0f;
  for (int64_t i = 0; i < loop; ++i) {
    track.left[i] = 0.92f * std::tanh(track.left[i] * drive);
    track.right[i] = 0.92f * std::tanh(track.right[i] * drive);
  }
  return track;
}

void EncodeMp3(const StereoTrack& track, const std::filesystem::path& path) {
  std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), &lame_close);
  if (!lame) throw std::runtime_error("lame could not start");
  lame_set_in_samplerate(lame.get(), SampleRate);
  lame_set_out_samplerate(lame.get(), SampleRate);
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_brate(lame.get(), 160);
  lame_set_quality(lame.get(), 5);
  // Makes LAME reserve the first frame, which is filled in after the flush. Like the other
  // settings, it has to come before lame_init_params.
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) throw std::runtime_error("lame rejected its settings");

  std::vector<unsigned char> mp3;
  const size_t chunk = 8192;
  // The worst-case output LAME documents for one call, 1.25 bytes per sample plus 7200: 17440
  // bytes for a chunk of 8192.
  std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
  for (size_t at = 0; at < track.left.size(); at += chunk) {
    const int count = static_cast<int>(std::min(chunk, track.left.size() - at));
    const int bytes =
        lame_encode_buffer_ieee_float(lame.get(), track.left.data() + at, track.right.data() + at,
                                      count, buffer.data(), static_cast<int>(buffer.size()));
    if (bytes < 0) throw std::runtime_error("lame failed to encode");
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  }
  // LAME holds samples back between calls, so the end of the track only comes out here. The header
  // frame must be fetched afterwards, when the whole stream is known.
  const int tail = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (tail < 0) throw std::runtime_error("lame failed to flush");
  mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);
  // The first frame was left blank for the header that records the delay and padding.
  const size_t tagBytes = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
  // Overwrites the reserved frame in place, so the data behind it doesn't move. A size of 0 means
  // there is no header to write.
  if (tagBytes > 0 && tagBytes <= mp3.size()) std::copy_n(buffer.begin(), tagBytes, mp3.begin());

  std::filesystem::create_directories(path.parent_path());
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  // A short write counts as a failure too, as on a full disk.
  if (!file || std::fwrite(mp3.data(), 1, mp3.size(), file.get()) != mp3.size()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

void MakeMusic(const std::filesystem::path& noteFile, const std::filesystem::path& mp3Path) {
  const Song song = ParseSong(ReadTextFile(noteFile), noteFile.filename().string());
  EncodeMp3(RenderSong(song), mp3Path);
}

}  // namespace assetgen
