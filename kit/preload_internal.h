// Loading ahead: a thread that reads and decodes asset files while the game
// shows something else, and hands each result to the load call that later asks
// for the same file. Nothing outside kit/ includes this, but tests.
#pragma once

#include <any>
#include <string>
#include <vector>

namespace kit::detail {

// ---- The loading thread (preload.cpp) --------------------------------------

// What the thread made of a file, for its loader to take once: empty when the
// file was never asked for ahead (the loader reads it itself as ever). Waits
// for the thread when it has not finished the file yet.
std::any TakePreloaded(const std::string& portablePath);
// Stops the thread after the file in hand, joins it and drops what no loader took.
void StopPreloading();

// ---- What each part makes of a file ahead of its load call -----------------
// Run on the loading thread: they read and decode only, touching neither the
// renderer nor the window nor a mixer channel.

// Readies the picture decoders for the loading thread; called on the thread
// that starts it, before it starts (images.cpp).
void PrepareImageDecoding();
// The picture as LoadGraph decodes it (images.cpp).
std::any DecodeImageAhead(const std::string& portablePath);
// The parsed model as MV1LoadModel reads it, and the files of its textures
// (models.cpp).
std::any DecodeModelAhead(const std::string& portablePath, std::vector<std::string>& texturePaths);
// Whether the mixer is open, so that a WAV listed now can be decoded ahead;
// asked on the thread that lists the file (sound.cpp).
bool MixerOpenForDecoding();
// The file of a WAV and, when decodeWave, its samples decoded for the mixer;
// nothing for any other sound, which its load reads itself (sound.cpp).
std::any ReadSoundAhead(const std::string& portablePath, bool decodeWave);

}  // namespace kit::detail
