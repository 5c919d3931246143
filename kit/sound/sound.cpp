// Sound: WAV decoded into memory and MP3 decoded as it plays, each handle
// with its own play buffers (one mixer channel each) used in turn, and a
// precise volume curve.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/core_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/preload_internal.h"
#include "kit/sound/sound_file.h"
#include "kit/sound/sound_formats.h"
#include "kit/sound/sound_internal.h"
#include "kit/sound/sound_mp3.h"

namespace kit::detail {
namespace {

// Sound handles live in their own number range, so an image or model handle
// passed by mistake is simply invalid here.
constexpr int FirstSoundHandle = 0x30000;
constexpr int MaxPlayBuffers = 16;
constexpr int MixerFrequency = 44100;
constexpr int MixerChunkSamples = 1024;

// What one play buffer of a streamed sound is playing. The mixer thread reads
// it while the buffer plays; it is replaced only while the buffer is stopped.
struct BufferStream {
  Mp3StreamPtr stream;
  bool loop = false;
};

struct SoundRecord {
  // For a streamed sound, the shared silent chunk that keeps its channels going.
  Mix_Chunk* chunk = nullptr;
  // An MP3 decoded as it plays: its file, held open from the load on, and a
  // stream for each play buffer.
  SharedFile mp3;
  int streamRate = 0;
  std::vector<std::unique_ptr<BufferStream>> streams;
  // The play buffers are the mixer channels firstChannel .. firstChannel + bufferCount - 1.
  int firstChannel = 0;
  int bufferCount = 1;
  int nextBuffer = 0;
  int lastBuffer = -1;
  // Read by the mixer thread while the buffers play; its address never moves.
  std::unique_ptr<std::atomic<float>> gain;
};

struct SoundSystem {
  bool mixerOpen = false;
  // Looped forever under every streamed buffer; its samples are replaced.
  Mix_Chunk* silence = nullptr;
  bool audible = false;
  int channelsInUse = 0;
  int64_t playCount = 0;
  std::vector<SoundRecord> sounds;
};

SoundSystem soundSystem;
bool streamMp3 = true;

// A streamed buffer's channel effect: the decoded track in place of the silence.
void FillFromStream(int, void* samples, int length, void* userData) {
  auto* playing = static_cast<BufferStream*>(userData);
  ReadMp3Stream(*playing->stream, static_cast<uint8_t*>(samples), static_cast<size_t>(length),
                playing->loop);
}

Mix_Chunk* Silence() {
  // A tenth of a second of 16-bit stereo; the mixer only copies it.
  static Uint8 zeros[4 * 4410] = {};
  if (soundSystem.silence == nullptr) {
    soundSystem.silence = Mix_QuickLoad_RAW(zeros, sizeof zeros);
  }
  return soundSystem.silence;
}

// Whether the mixer plays the buffer; a streamed buffer played once is
// stopped here once its track is over.
bool BufferPlaying(SoundRecord& sound, int buffer) {
  const int channel = sound.firstChannel + buffer;
  if (!Mix_Playing(channel)) return false;
  if (sound.mp3 && sound.streams[buffer] && Mp3StreamEnded(*sound.streams[buffer]->stream)) {
    Mix_HaltChannel(channel);
    return false;
  }
  return true;
}

SoundRecord* FindSound(int handle) {
  int index = handle - FirstSoundHandle;
  if (index < 0 || index >= static_cast<int>(soundSystem.sounds.size())) return nullptr;
  return &soundSystem.sounds[index];
}

// The mixer is opened as 16-bit stereo and SDL converts for the device, so the
// samples a channel effect sees are always Sint16.
void ApplyGain(int, void* stream, int length, void* userData) {
  float gain = static_cast<std::atomic<float>*>(userData)->load(std::memory_order_relaxed);
  if (gain >= 1.0f) return;
  auto* samples = static_cast<Sint16*>(stream);
  int count = length / static_cast<int>(sizeof(Sint16));
  for (int i = 0; i < count; ++i) {
    samples[i] = static_cast<Sint16>(static_cast<float>(samples[i]) * gain);
  }
}

// Set by the M key: the output is silence.
std::atomic<bool> outputMuted{false};

// What the mixer sends to the output, kept for kit::TakeOutputLevel.
std::atomic<int> outputPeak{0};
std::atomic<int64_t> outputPeriods{0};

void ListenToOutput(void*, Uint8* stream, int length) {
  if (outputMuted.load(std::memory_order_relaxed))
    std::memset(stream, 0, static_cast<size_t>(length));
  const auto* samples = reinterpret_cast<const Sint16*>(stream);
  int peak = 0;
  for (int i = 0; i < length / static_cast<int>(sizeof(Sint16)); ++i) {
    peak = std::max(peak, std::abs(int{samples[i]}));
  }
  int previous = outputPeak.load();
  while (previous < peak && !outputPeak.compare_exchange_weak(previous, peak)) {
  }
  outputPeriods.fetch_add(1);
}

bool OpenMixer(const char* forcedDriver) {
  if (forcedDriver != nullptr) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forcedDriver, SDL_HINT_OVERRIDE);
  }
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // The driver is chosen by now. The hint goes before the mixer's thread
  // starts, as that thread reads the hint list, which SDL does not lock.
  if (forcedDriver != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return false;
  const bool opened =
      Mix_OpenAudioDevice(MixerFrequency, AUDIO_S16SYS, 2, MixerChunkSamples, nullptr, 0) == 0;
  if (!opened) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return opened;
}

bool DriverIsSilent(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

// Makes room for more play buffers; false when the mixer cannot grow.
bool ReserveChannels(int count) {
  int needed = soundSystem.channelsInUse + count;
  if (Mix_AllocateChannels(-1) < needed && Mix_AllocateChannels(needed) < needed) return false;
  return true;
}

// An MP3 at the mixer's rate decoded into one buffer that the chunk owns;
// null when the mixer's own loader has to do it.
Mix_Chunk* DecodeMp3Chunk(const std::vector<unsigned char>& bytes) {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels != 2) {
    return nullptr;
  }
  DecodedSamples samples;
  if (!DecodeMp3(bytes.data(), bytes.size(), rate, samples)) return nullptr;
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples.bytes, samples.length);
  if (chunk == nullptr) {
    SDL_free(samples.bytes);
    return nullptr;
  }
  // Mix_FreeChunk releases the samples with the chunk.
  chunk->allocated = 1;
  return chunk;
}

bool MixerTakesStreams(int& rate) {
  Uint16 format = 0;
  int channels = 0;
  return Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_S16SYS && channels == 2;
}

Mix_Chunk* DecodeSound(const std::vector<unsigned char>& bytes) {
  // The mixer would also take many other formats, and some of its decoders
  // accept almost any bytes; only WAV and MP3 are sound files here.
  bool wave = LooksLikeWave(bytes.data(), bytes.size());
  if (wave ? !WaveDataComplete(bytes.data(), bytes.size())
           : !LooksLikeMp3(bytes.data(), bytes.size())) {
    return nullptr;
  }
  if (!wave) {
    if (Mix_Chunk* chunk = DecodeMp3Chunk(bytes)) return chunk;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return nullptr;
  // Closed here rather than by the mixer, which leaves it open on some failures.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
  SDL_RWclose(stream);
  if (chunk != nullptr && chunk->alen == 0) {
    Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  return chunk;
}

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

// A sound file as the loading thread read it ahead: its bytes and, for a WAV,
// its samples decoded for the mixer (null when they would not decode).
struct SoundAhead {
  std::vector<unsigned char> bytes;
  bool decoded = false;
  std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
};

}  // namespace

bool MixerOpenForDecoding() { return soundSystem.mixerOpen; }

std::any ReadSoundAhead(const std::string& portablePath, bool decodeWave) {
  // Only a WAV is read ahead: an MP3 may stream from its file, which the
  // load opens and reads a piece at a time.
  const SharedFile file = OpenHeldFile(portablePath);
  if (!file) return {};
  const std::vector<unsigned char> head = ReadFileStart(*file, SoundFormatHeadBytes);
  if (!LooksLikeWave(head.data(), head.size())) return {};
  auto ahead = std::make_shared<SoundAhead>();
  ahead->bytes = ReadWholeFile(*file);
  if (decodeWave && LooksLikeWave(ahead->bytes.data(), ahead->bytes.size())) {
    ahead->chunk.reset(DecodeSound(ahead->bytes));
    ahead->decoded = true;
  }
  return ahead;
}

void StartSound(bool silent) {
  if (soundSystem.mixerOpen) StopSound();
  soundSystem = SoundSystem{};
  Mix_Init(MIX_INIT_MP3);
  if (!silent && OpenMixer(nullptr)) {
    soundSystem.mixerOpen = true;
    soundSystem.audible = !DriverIsSilent(SDL_GetCurrentAudioDriver());
  } else if (OpenMixer("dummy")) {
    // No device, or silence asked for: the sounds still decode and play on a
    // device that nobody hears, so the game runs the same way.
    soundSystem.mixerOpen = true;
  }
  if (soundSystem.mixerOpen) Mix_SetPostMix(ListenToOutput, nullptr);
}

void StopSound() {
  outputMuted = false;
  if (soundSystem.mixerOpen) {
    Mix_HaltChannel(-1);
    for (SoundRecord& sound : soundSystem.sounds) {
      if (!sound.mp3) Mix_FreeChunk(sound.chunk);
    }
    soundSystem.sounds.clear();
    Mix_FreeChunk(soundSystem.silence);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Mix_Quit();
  soundSystem = SoundSystem{};
}

int LastPlayedBuffer(int handle) {
  SoundRecord* sound = FindSound(handle);
  return sound == nullptr ? -1 : sound->lastBuffer;
}

bool SoundBufferPlaying(int handle, int buffer) {
  SoundRecord* sound = FindSound(handle);
  if (sound == nullptr || buffer < 0 || buffer >= sound->bufferCount) return false;
  return BufferPlaying(*sound, buffer);
}

bool SoundAudible() { return soundSystem.audible; }

int64_t SoundPlayCount() { return soundSystem.playCount; }

}  // namespace kit::detail

namespace kit {

void DecodeMp3sWhole(bool whole) { detail::streamMp3 = !whole; }

}  // namespace kit

bool kit::detail::HandleSoundKey(const SDL_KeyboardEvent& key) {
#ifdef __EMSCRIPTEN__
  (void)key;
  return false;
#else
  const Uint16 modifiers = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI;
  if (key.keysym.scancode != SDL_SCANCODE_M || (key.keysym.mod & modifiers) != 0) return false;
  // A held key repeats: only its first press switches.
  if (key.type == SDL_KEYDOWN && key.repeat == 0) outputMuted = !outputMuted;
  return true;
#endif
}

bool kit::detail::OutputMuted() { return outputMuted; }

kit::OutputLevel kit::TakeOutputLevel() {
  return OutputLevel{kit::detail::outputPeak.exchange(0), kit::detail::outputPeriods.exchange(0)};
}

using kit::detail::SoundRecord;
using kit::detail::soundSystem;

int LoadSoundMem(const char* path, int bufferNum, int /*unionHandle*/) {
  if (!soundSystem.mixerOpen || path == nullptr) return -1;
  const std::string portable = kit::detail::PortablePath(path);
  // A WAV read and, when it could be, decoded ahead by the loading thread;
  // anything else is opened here, its start read to tell what it is.
  std::vector<unsigned char> bytes;
  kit::detail::SharedFile file;
  std::shared_ptr<kit::detail::SoundAhead> ahead;
  if (const std::any made = kit::detail::TakePreloaded(portable);
      const auto* taken = std::any_cast<std::shared_ptr<kit::detail::SoundAhead>>(&made)) {
    ahead = *taken;
    bytes = std::move(ahead->bytes);
  } else {
    file = kit::detail::OpenHeldFile(portable);
    if (!file) return -1;
    bytes = kit::detail::ReadFileStart(*file, kit::detail::SoundFormatHeadBytes);
  }
  if (bytes.empty()) return -1;
  int bufferCount = std::clamp(bufferNum, 1, kit::detail::MaxPlayBuffers);
  if (!kit::detail::ReserveChannels(bufferCount)) return -1;
  SoundRecord sound;
  int rate = 0;
  const bool mp3 = kit::detail::LooksLikeMp3(bytes.data(), bytes.size()) &&
                   !kit::detail::LooksLikeWave(bytes.data(), bytes.size());
  if (mp3 && file && kit::detail::streamMp3 && kit::detail::MixerTakesStreams(rate) &&
      kit::detail::Mp3StreamsAtRate(file, rate) && kit::detail::Silence() != nullptr) {
    // Kept open, so that the file that plays is the one loaded.
    sound.mp3 = file;
    sound.streamRate = rate;
    sound.streams.resize(static_cast<size_t>(bufferCount));
    sound.chunk = kit::detail::Silence();
  } else if (ahead && ahead->decoded) {
    sound.chunk = ahead->chunk.release();
  } else {
    if (file) bytes = kit::detail::ReadWholeFile(*file);
    sound.chunk = kit::detail::DecodeSound(bytes);
  }
  if (sound.chunk == nullptr) return -1;

  sound.firstChannel = soundSystem.channelsInUse;
  sound.bufferCount = bufferCount;
  sound.gain = std::make_unique<std::atomic<float>>(1.0f);
  soundSystem.channelsInUse += bufferCount;
  for (int buffer = 0; buffer < bufferCount; ++buffer) {
    Mix_Volume(sound.firstChannel + buffer, MIX_MAX_VOLUME);
  }
  soundSystem.sounds.push_back(std::move(sound));
  return kit::detail::FirstSoundHandle + static_cast<int>(soundSystem.sounds.size()) - 1;
}

int ChangeVolumeSoundMem(int volume, int handle) {
  SoundRecord* sound = kit::detail::FindSound(handle);
  if (sound == nullptr) return -1;
  sound->gain->store(static_cast<float>(kit::detail::VolumeLinearGain(volume)),
                     std::memory_order_relaxed);
  return 0;
}

int PlaySoundMem(int handle, int playType, int topPositionFlag) {
  SoundRecord* sound = kit::detail::FindSound(handle);
  if (sound == nullptr) return -1;
  if (playType != DX_PLAYTYPE_BACK && playType != DX_PLAYTYPE_LOOP) return -1;

  int buffer = sound->nextBuffer;
  sound->nextBuffer = (buffer + 1) % sound->bufferCount;
  sound->lastBuffer = buffer;
  int channel = sound->firstChannel + buffer;
  if (kit::detail::BufferPlaying(*sound, buffer)) {
    if (!topPositionFlag) return 0;
    Mix_HaltChannel(channel);
  }
  // The mixer drops a channel's effects whenever it stops, so the gain goes
  // on afresh with every play.
  Mix_UnregisterAllEffects(channel);
  int loops = playType == DX_PLAYTYPE_LOOP ? -1 : 0;
  if (sound->mp3) {
    // From the start of the track; the silence under it plays for ever and the
    // stream says when a single play is over.
    auto playing = std::make_unique<kit::detail::BufferStream>();
    playing->stream = kit::detail::OpenMp3Stream(sound->mp3, sound->streamRate);
    playing->loop = loops != 0;
    if (!playing->stream) return -1;
    sound->streams[buffer] = std::move(playing);
    Mix_RegisterEffect(channel, kit::detail::FillFromStream, nullptr, sound->streams[buffer].get());
    loops = -1;
  }
  Mix_RegisterEffect(channel, kit::detail::ApplyGain, nullptr, sound->gain.get());
  if (Mix_PlayChannel(channel, sound->chunk, loops) < 0) return -1;
  ++soundSystem.playCount;
  return 0;
}
