// ferrow-board: the shared best-scores board. See ferrow-board --help.
#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "board/board_server.h"
#include "board/verify_workers.h"

namespace {

// Goes to stdout when --help asks for it, and to stderr with exit status 2 when the arguments
// cannot be used.
constexpr const char* Usage =
    "usage: ferrow-board [--host ADDRESS] [--port PORT] [--db sqlite:FILE | --db "
    "postgresql://...]\n"
    "                    [--game-dir DIR] [--verifier PROGRAM] [--workers N] [--cpu-seconds N]\n"
    "                    [--max-bytes N] [--max-frames N] [--per-minute N]\n"
    "                    [--stale-claim-seconds N] [--frames-per-hour N] [--bytes-per-hour N]\n"
    "                    [--connections-per-address N] [--trusted-proxy ADDRESS]\n"
    "                    [--wall-seconds N] [--verifier-user USER] [--instance NAME]\n"
    "                    [--check-run FILE] [--retry-unverified]\n"
    "Serves the best-scores board on http://ADDRESS:PORT/ (127.0.0.1:8090, "
    "sqlite:ferrow-board.sqlite\n"
    "by default; port 0 takes a free port). Every submitted run is played again by the game's\n"
    "own code before its score counts.\n";

// The whole text must be a number that fits int64_t. from_chars stops at the first character it
// cannot use, so 12x leaves end short of the text's end and is refused, as are an empty text, a
// leading plus and a negative number. value may hold 12 by then, so it counts only when the result
// is true.
bool Number(const char* text, int64_t& value) {
  const std::string s = text;
  const auto [end, failed] = std::from_chars(s.data(), s.data() + s.size(), value);
  return failed == std::errc() && end == s.data() + s.size() && value >= 0;
}

// Follows the link to the running binary, so files beside it are found whatever the current
// directory is. If the link cannot be read, the current directory stands in.
std::filesystem::path ProgramFolder() {
  std::error_code failed;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::filesystem::path(".") : self.parent_path();
}

// The user the verifier runs as: given, or nobody when the board is root.
bool ChooseVerifierUser(const std::string& given, Verifier& verifier) {
  // An ordinary user who names nobody else keeps its own identity, and changeUser is left as it
  // was.
  if (given.empty() && geteuid() != 0) return true;
  const std::string name = given.empty() ? "nobody" : given;
  // getpwnam returns storage that a later call may overwrite, so both ids are copied out below and
  // the pointer is not kept.
  const passwd* user = getpwnam(name.c_str());
  if (user == nullptr) {
    std::fprintf(stderr, "ferrow-board: no user %s to run the verifier as\n", name.c_str());
    return false;
  }
  verifier.changeUser = true;
  verifier.uid = user->pw_uid;
  verifier.gid = user->pw_gid;
  return true;
}

// One byte less than the buffer is offered, so the last byte stays zero and ends the name. A
// failure or an empty name gives "board".
std::string HostName() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 && name[0] != '\0' ? name : "board";
}

}  // namespace

int main(int argc, char* argv[]) {
  BoardOptions options;
  const auto folder = ProgramFolder();
  options.verifier.program = (folder / "ferrow-board-verify").string();
  // Built, the board sits in the game's folder; installed, in lib/ferrow or
  // lib/games/ferrow, with the assets in share/ferrow or share/games/ferrow.
  options.verifier.gameDir = folder.string();
  // The first folder that holds img wins, so a built tree goes before an installed one. If none
  // does, gameDir stays the program's folder. A later --game-dir replaces either.
  for (const auto& assets :
       {folder, folder / "../../share/games/ferrow", folder / "../../share/ferrow"}) {
    if (std::filesystem::exists(assets / "img")) {
      options.verifier.gameDir = std::filesystem::weakly_canonical(assets).string();
      break;
    }
  }
  options.checkRun = (folder / "ferrow-board-check.ferrow-replay").string();
  options.instance = HostName();
  std::string verifierUser;
  bool retryUnverified = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (option == "--retry-unverified") {
      retryUnverified = true;
      continue;
    }
    // Each option from here on needs a value, which is taken as it stands: "--host --help" makes
    // --help the host.
    if (i + 1 >= argc) {
      std::fputs(Usage, stderr);
      return 2;
    }
    const char* value = argv[++i];
    int64_t number = 0;
    // Tried for text options too, which ignore the result. The range is part of each numeric
    // branch's condition, so "--port 70000" matches no branch and ends at the usage text.
    const bool numeric = Number(value, number);
    if (option == "--host") {
      options.host = value;
    } else if (option == "--db") {
      options.database = value;
    } else if (option == "--game-dir") {
      options.verifier.gameDir = value;
    } else if (option == "--verifier") {
      options.verifier.program = value;
    } else if (option == "--verifier-user") {
      verifierUser = value;
    } else if (option == "--instance") {
      options.instance = value;
    } else if (option == "--check-run") {
      options.checkRun = value;
    } else if (numeric && option == "--wall-seconds" && number >= 1 && number <= 86400) {
      options.verifier.wallSeconds = static_cast<int>(number);
    } else if (numeric && option == "--port" && number <= 65535) {
      options.port = static_cast<int>(number);
    } else if (numeric && option == "--workers" && number <= 256) {
      // 0 is let through: ServeBoard then takes the number of hardware threads.
      options.workers = static_cast<int>(number);
    } else if (numeric && option == "--cpu-seconds" && number >= 1 && number <= 86400) {
      options.verifier.cpuSeconds = static_cast<int>(number);
    } else if (numeric && option == "--max-bytes" && number >= 1) {
      options.limits.maxBytes = static_cast<uint64_t>(number);
    } else if (numeric && option == "--max-frames" && number >= 1) {
      options.limits.maxPolls = static_cast<uint64_t>(number);
    } else if (numeric && option == "--per-minute" && number >= 1) {
      options.submissionsPerMinute = static_cast<int>(number);
    } else if (numeric && option == "--stale-claim-seconds" && number >= 1) {
      options.staleClaimSeconds = number;
    } else if (numeric && option == "--frames-per-hour" && number >= 1) {
      options.framesPerHour = static_cast<uint64_t>(number);
    } else if (numeric && option == "--bytes-per-hour" && number >= 1) {
      options.bytesPerHour = static_cast<uint64_t>(number);
    } else if (numeric && option == "--connections-per-address" && number >= 1 &&
               number <= 100000) {
      options.http.connectionsPerAddress = static_cast<int>(number);
    } else if (option == "--trusted-proxy") {
      options.http.trustedProxy = value;
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  // Acted on after the loop, so a --db that follows the flag still counts. No verifier user is
  // looked up on this path.
  if (retryUnverified) return RetryUnverifiedRuns(options.database);
  if (!ChooseVerifierUser(verifierUser, options.verifier)) return 2;
  return ServeBoard(options);
}
