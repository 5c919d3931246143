// The window's own shared-memory image on X11 (see x11_image.h).
#include "kit/window/x11_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
// After Xlib: SDL gives the window's X11 handles only when Xlib came first.
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstring>

namespace {

struct ImageState {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completionType = 0;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  // The request that sent the image last, and the last the server has said
  // it took: the image is free to draw into once they meet.
  unsigned long sentRequest = 0;
  unsigned long takenRequest = 0;
};

ImageState state;

// Shared memory works only with a server on this machine, whatever the
// server offers.
bool ServerIsLocal(Display* display) {
  const char* name = DisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// Our scaler writes pixels as 0x00RRGGBB in 32 bits.
bool VisualTakesOurPixels(Display* display, Visual* visual, int depth) {
  if (depth != 24 && depth != 32) return false;
  if (visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 ||
      visual->blue_mask != 0x0000FF) {
    return false;
  }
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(display, &formats);
  bool fourBytes = false;
  for (int i = 0; i < formats; ++i) {
    if (list[i].depth == depth) fourBytes = list[i].bits_per_pixel == 32;
  }
  if (list != nullptr) XFree(list);
  return fourBytes;
}

// A server that refuses the segment (another machine's after all, or
// another user's) answers with an error, which would otherwise end the game.
bool attachRefused = false;
int NoteAttachRefused(Display* /*display*/, XErrorEvent* /*error*/) {
  attachRefused = true;
  return 0;
}

void DropImage() {
  if (state.image == nullptr) return;
  XShmDetach(state.display, &state.segment);
  // The server lets go of the segment before it goes.
  XSync(state.display, False);
  XDestroyImage(state.image);
  shmdt(state.segment.shmaddr);
  state.image = nullptr;
  state.segment = XShmSegmentInfo{};
  state.sentRequest = 0;
  state.takenRequest = 0;
}

bool MakeImage(int width, int height) {
  XImage* image = XShmCreateImage(state.display, state.visual, static_cast<unsigned>(state.depth),
                                  ZPixmap, nullptr, &state.segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (image == nullptr) return false;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  state.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (state.segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* address = shmat(state.segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(state.segment.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  state.segment.shmaddr = image->data = static_cast<char*>(address);
  state.segment.readOnly = False;
  attachRefused = false;
  XErrorHandler previous = XSetErrorHandler(NoteAttachRefused);
  const bool attached = XShmAttach(state.display, &state.segment) != 0;
  XSync(state.display, False);
  XSetErrorHandler(previous);
  // Marked for removal once both sides hold it: it goes when the last of
  // them lets go, even if the game is killed.
  shmctl(state.segment.shmid, IPC_RMID, nullptr);
  if (!attached || attachRefused) {
    XDestroyImage(image);
    shmdt(address);
    return false;
  }
  state.image = image;
  return true;
}

// Until the server has taken the last image, drawing into it could show
// half of the next frame.
void WaitUntilTaken() {
  if (state.takenRequest >= state.sentRequest) return;
  XSync(state.display, False);
  state.takenRequest = state.sentRequest;
}

}  // namespace

namespace kit::detail {

bool OpenWindowImage(SDL_Window* window) {
  CloseWindowImage();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  if (!ServerIsLocal(display) || XShmQueryExtension(display) != True) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 ||
      !VisualTakesOurPixels(display, attributes.visual, attributes.depth)) {
    return false;
  }
  XGCValues values{};
  values.graphics_exposures = False;
  GC gc = XCreateGC(display, info.info.x11.window, GCGraphicsExposures, &values);
  if (gc == nullptr) return false;
  state.display = display;
  state.window = info.info.x11.window;
  state.visual = attributes.visual;
  state.depth = attributes.depth;
  state.gc = gc;
  state.completionType = XShmGetEventBase(display) + ShmCompletion;
  // The server's word that it took an image comes among the window's events.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void CloseWindowImage() {
  if (state.display == nullptr) return;
  DropImage();
  XFreeGC(state.display, state.gc);
  state = ImageState{};
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

bool WindowImageOpen() { return state.display != nullptr; }

std::optional<WindowImageRows> WindowImageOfSize(int width, int height) {
  if (state.display == nullptr || width <= 0 || height <= 0) return std::nullopt;
  bool fresh = false;
  if (state.image == nullptr || state.image->width != width || state.image->height != height) {
    DropImage();
    if (!MakeImage(width, height)) {
      CloseWindowImage();
      return std::nullopt;
    }
    fresh = true;
  }
  WaitUntilTaken();
  return WindowImageRows{PixelRows{reinterpret_cast<uint8_t*>(state.image->data), width, height,
                                   state.image->bytes_per_line},
                         fresh};
}

void SendWindowImage(const SDL_Rect& area) {
  if (state.image == nullptr) return;
  SDL_Rect shown{};
  const SDL_Rect whole{0, 0, state.image->width, state.image->height};
  if (SDL_IntersectRect(&area, &whole, &shown) != SDL_TRUE) return;
  state.sentRequest = NextRequest(state.display);
  XShmPutImage(state.display, state.window, state.gc, state.image, shown.x, shown.y, shown.x,
               shown.y, static_cast<unsigned>(shown.w), static_cast<unsigned>(shown.h), True);
  XFlush(state.display);
}

void NoteWindowImageEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || state.display == nullptr) return;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& xEvent = message->msg.x11.event;
  if (xEvent.type != state.completionType) return;
  const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(xEvent);
  if (completion.shmseg != state.segment.shmseg) return;
  state.takenRequest = std::max(state.takenRequest, completion.serial);
}

}  // namespace kit::detail
