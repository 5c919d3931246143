// Whether the display's OpenGL is a GPU's. Asked in a child process, before
// this process opens the display: loading an OpenGL driver to ask costs
// memory and start-up time that are never given back (some 60 MB and 140 ms
// of CPU for Mesa's software renderer, measured here), and a display without
// a GPU keeps presenting without OpenGL.
#include <SDL2/SDL_opengl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/window/window_internal.h"

namespace {

constexpr int AnswerTimeoutMs = 5000;

// In the child: a hidden trial window and context, and the renderer's name.
bool AskOpenGl() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* trial = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (trial == nullptr) return false;
  SDL_GLContext context = SDL_GL_CreateContext(trial);
  if (context == nullptr) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
  return name != nullptr && !kit::detail::IsSoftwareRenderer(reinterpret_cast<const char*>(name));
}

}  // namespace

namespace kit::detail {

bool DisplayHasHardwareOpenGl() {
  int answerPipe[2];
  if (pipe(answerPipe) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(answerPipe[0]);
    close(answerPipe[1]);
    return false;
  }
  if (child == 0) {
    close(answerPipe[0]);
    const char answer = AskOpenGl() ? '1' : '0';
    [[maybe_unused]] const ssize_t written = write(answerPipe[1], &answer, 1);
    // No exit handlers, no flushing of buffers the parent owns too.
    _exit(0);
  }
  close(answerPipe[1]);
  char answer = '0';
  pollfd ready{answerPipe[0], POLLIN, 0};
  if (poll(&ready, 1, AnswerTimeoutMs) > 0 && read(answerPipe[0], &answer, 1) != 1) answer = '0';
  close(answerPipe[0]);
  // A driver that hangs is no driver to present through.
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return answer == '1';
}

}  // namespace kit::detail
