// Lays another X window over a window whose picture stands still (the pause),
// takes it away again, and tells how long the covered part took to show the
// picture again. The screen is read from the root window, as a player sees
// it: with no compositor, what the cover leaves behind is only mended by the
// game painting its window again. The covered window keeps the focus.
//   x_cover_window WINDOW_ID
// Prints "picture back after N ms" and exits 0, or says what went wrong and
// exits 1 (no still picture, the cover not seen, or the picture not back
// within five seconds).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

void SleepMs(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&pause, nullptr);
}

struct Area {
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

// The screen's pixels over the area, as the X server shows them.
std::vector<char> ReadScreen(Display* display, const Area& area) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                            area.height, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<char> bytes(image->data, image->data + static_cast<size_t>(image->bytes_per_line) *
                                                         static_cast<size_t>(image->height));
  XDestroyImage(image);
  return bytes;
}

// Bytes of pixels brighter than a dark grey; enough of them means a picture.
int LitBytes(const std::vector<char>& bytes) {
  int lit = 0;
  for (char byte : bytes) lit += static_cast<unsigned char>(byte) > 48 ? 1 : 0;
  return lit;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes{};
  Window child = 0;
  Area area;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.x, &area.y,
                             &child)) {
    std::printf("no such window\n");
    return 1;
  }
  area.width = static_cast<unsigned>(attributes.width);
  area.height = static_cast<unsigned>(attributes.height);

  // A lit picture that stays the same for 400 ms.
  std::vector<char> still;
  std::vector<char> previous = ReadScreen(display, area);
  int64_t sameSince = NowMs();
  const int64_t giveUp = NowMs() + 15000;
  while (NowMs() < giveUp) {
    SleepMs(20);
    std::vector<char> now = ReadScreen(display, area);
    if (now != previous) {
      previous = std::move(now);
      sameSince = NowMs();
    } else if (NowMs() - sameSince >= 400 && LitBytes(now) > 1500) {
      still = std::move(now);
      break;
    }
  }
  if (still.empty()) {
    std::printf("no still, lit picture in the window\n");
    return 1;
  }

  // A plain white window over it, placed by no window manager and taking no focus.
  XSetWindowAttributes cover{};
  cover.override_redirect = True;
  cover.background_pixel = WhitePixel(display, DefaultScreen(display));
  const Window lid = XCreateWindow(display, DefaultRootWindow(display), area.x, area.y, area.width,
                                   area.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &cover);
  XMapRaised(display, lid);
  XSync(display, False);
  SleepMs(300);
  if (ReadScreen(display, area) == still) {
    std::printf("the covering window did not show\n");
    return 1;
  }
  XUnmapWindow(display, lid);
  XSync(display, False);
  const int64_t uncovered = NowMs();
  while (NowMs() - uncovered < 5000) {
    if (ReadScreen(display, area) == still) {
      std::printf("picture back after %lld ms\n", static_cast<long long>(NowMs() - uncovered));
      XDestroyWindow(display, lid);
      XCloseDisplay(display);
      return 0;
    }
    SleepMs(2);
  }
  std::printf("the covered part was not painted again within 5 s\n");
  XDestroyWindow(display, lid);
  XCloseDisplay(display);
  return 1;
}
