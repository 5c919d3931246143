// The loading thread: one worker that goes through the files asked for ahead,
// in order, adding the textures of each model it parses after the model.
#include <SDL2/SDL.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/core/core_internal.h"
#include "kit/kit_control.h"
#include "kit/preload_internal.h"

namespace {

struct PreloadEntry {
  std::string path;
  // The mixer was open when the file was listed: a WAV can be decoded ahead.
  bool mixerOpen = false;
  bool started = false;
  bool done = false;
  std::any made;
};

struct Preloader {
  std::mutex mutex;
  std::condition_variable finishedOne;
  std::list<PreloadEntry> entries;
  std::thread worker;
  bool running = false;
  bool stopping = false;

  // A program that never shut the kit down still joins the thread on exit.
  ~Preloader() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    if (worker.joinable()) worker.join();
  }
};

Preloader preloader;

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::any MakeAhead(const PreloadEntry& entry, std::vector<std::string>& texturePaths) {
  const std::string& path = entry.path;
  const std::string extension = LowerExtension(path);
  if (extension == "png" || extension == "bmp" || extension == "jpg" || extension == "jpeg") {
    return kit::detail::DecodeImageAhead(path);
  }
  if (extension == "mqo" || extension == "x") {
    return kit::detail::DecodeModelAhead(path, texturePaths);
  }
  if (extension == "wav" || extension == "mp3") {
    return kit::detail::ReadSoundAhead(path, entry.mixerOpen);
  }
  return {};
}

bool Listed(const std::string& path) {
  return std::any_of(preloader.entries.begin(), preloader.entries.end(),
                     [&](const PreloadEntry& entry) { return entry.path == path; });
}

void Work() {
  std::unique_lock lock(preloader.mutex);
  while (!preloader.stopping) {
    const auto next = std::find_if(preloader.entries.begin(), preloader.entries.end(),
                                   [](const PreloadEntry& entry) { return !entry.started; });
    if (next == preloader.entries.end()) break;
    next->started = true;
    const PreloadEntry listed{next->path, next->mixerOpen, true, false, {}};
    lock.unlock();
    std::vector<std::string> texturePaths;
    std::any made = MakeAhead(listed, texturePaths);
    lock.lock();
    // A loader erases an entry only once it is done, so next is still there.
    next->made = std::move(made);
    next->done = true;
    for (const std::string& texture : texturePaths) {
      if (!Listed(texture)) {
        preloader.entries.push_back(PreloadEntry{texture, false, false, false, {}});
      }
    }
    preloader.finishedOne.notify_all();
  }
  preloader.running = false;
  preloader.finishedOne.notify_all();
}

void WorkThenFreeErrors() {
  try {
    Work();
  } catch (const std::bad_alloc&) {
    // Out of memory on this thread would end the program without a word.
    // The thread stops instead, and every load not done yet reads its file
    // itself on the game's thread, where running out is reported.
    std::lock_guard lock(preloader.mutex);
    preloader.running = false;
    preloader.finishedOne.notify_all();
  }
  // A file that failed to decode left its message in memory SDL keeps for
  // this thread, which SDL frees by itself only for the threads it made.
  SDL_TLSCleanup();
}

}  // namespace

namespace kit {

void PreloadAssets(const std::vector<std::string>& paths) {
  const bool mixerOpen = detail::MixerOpenForDecoding();
  std::unique_lock lock(preloader.mutex);
  for (const std::string& path : paths) {
    const std::string portable = detail::PortablePath(path);
    if (!Listed(portable)) {
      preloader.entries.push_back(PreloadEntry{portable, mixerOpen, false, false, {}});
    }
  }
  if (preloader.running || preloader.stopping) return;
  detail::PrepareImageDecoding();
  // A worker that ran out of files has ended, or is about to: wait for it.
  if (preloader.worker.joinable()) {
    lock.unlock();
    preloader.worker.join();
    lock.lock();
  }
  preloader.running = true;
  try {
    preloader.worker = std::thread(WorkThenFreeErrors);
  } catch (const std::system_error&) {
    // No thread to be had (a page built without threads, or a process at its
    // limit): every load reads its file itself, as it would without this.
    preloader.running = false;
    preloader.entries.clear();
  }
}

}  // namespace kit

namespace kit::detail {

std::any TakePreloaded(const std::string& portablePath) {
  std::unique_lock lock(preloader.mutex);
  const auto found =
      std::find_if(preloader.entries.begin(), preloader.entries.end(),
                   [&](const PreloadEntry& entry) { return entry.path == portablePath; });
  if (found == preloader.entries.end()) return {};
  preloader.finishedOne.wait(lock, [&] { return found->done || !preloader.running; });
  std::any made = found->done ? std::move(found->made) : std::any{};
  preloader.entries.erase(found);
  return made;
}

void StopPreloading() {
  {
    std::lock_guard lock(preloader.mutex);
    preloader.stopping = true;
  }
  if (preloader.worker.joinable()) preloader.worker.join();
  std::list<PreloadEntry> left;
  {
    std::lock_guard lock(preloader.mutex);
    left.swap(preloader.entries);
    preloader.running = false;
    preloader.stopping = false;
  }
  // The decoded files are released here, outside the lock.
}

}  // namespace kit::detail
