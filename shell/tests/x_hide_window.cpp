// Hides an X window and shows it again while its picture stands still (a hold
// of the logo, the pause), and tells how long the picture took to come back.
// It waits for a lit picture that has not changed for 0.4 s, takes it,
// unmaps the window for a moment, maps it again and reads the window until
// the same picture is there once more.
//   x_hide_window WINDOW_ID
// Prints "picture back after N ms" and exits 0, or says what went wrong and
// exits 1 (no still picture, or the picture not back within five seconds).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// An unmapped window cannot be read; such errors only mean "not yet".
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

void SleepMs(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&pause, nullptr);
}

struct Picture {
  bool read = false;
  std::vector<char> bytes;  // the rows as the X server sends them
  int lit = 0;              // pixels brighter than a dark grey
  bool operator==(const Picture& other) const { return read && other.read && bytes == other.bytes; }
};

// The window's pixels; the lit pixels counted only when asked, as reading
// fast matters while the picture comes back.
Picture Read(Display* display, Window window, bool countLit) {
  Picture picture;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return picture;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (image == nullptr) return picture;
  picture.read = true;
  picture.bytes.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) *
                                                      static_cast<size_t>(image->height));
  if (countLit) {
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const auto pixel = static_cast<uint32_t>(XGetPixel(image, x, y));
        const uint32_t brightest =
            std::max({(pixel >> 16) & 0xFFu, (pixel >> 8) & 0xFFu, pixel & 0xFFu});
        if (brightest > 48) ++picture.lit;
      }
    }
  }
  XDestroyImage(image);
  return picture;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XSetErrorHandler(IgnoreErrors);
  const Window window = std::strtoul(argv[1], nullptr, 0);

  // A picture with something on it that stays the same for 400 ms.
  Picture still;
  const int64_t giveUp = NowMs() + 15000;
  Picture previous = Read(display, window, false);
  int64_t sameSince = NowMs();
  while (NowMs() < giveUp) {
    SleepMs(20);
    Picture now = Read(display, window, false);
    if (!(now == previous)) {
      previous = std::move(now);
      sameSince = NowMs();
      continue;
    }
    if (NowMs() - sameSince < 400) continue;
    now = Read(display, window, true);
    if (now.lit > 500 && now == previous) {
      still = std::move(now);
      break;
    }
  }
  if (!still.read) {
    std::printf("no still, lit picture in the window\n");
    return 1;
  }

  XUnmapWindow(display, window);
  XSync(display, False);
  SleepMs(300);
  XMapWindow(display, window);
  XSync(display, False);
  const int64_t shown = NowMs();
  while (NowMs() - shown < 5000) {
    if (Read(display, window, false) == still) {
      std::printf("picture back after %lld ms (%d lit pixels)\n",
                  static_cast<long long>(NowMs() - shown), still.lit);
      XCloseDisplay(display);
      return 0;
    }
    SleepMs(2);
  }
  std::printf("the picture did not come back within 5 s of showing the window\n");
  XCloseDisplay(display);
  return 1;
}
