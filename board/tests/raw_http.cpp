#include "board/tests/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace boardtest {

int ConnectFrom(const std::string& source, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // Binding first fixes the address the server sees as its peer; the port stays 0, so the kernel
  // picks a free one.
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string RawAnswer::Header(const std::string& name) const {
  std::string lowerHead = head;
  // The leading line break lets a name match only at the start of a line, so Length does not find
  // Content-Length.
  std::string lowerName = "\r\n" + name + ":";
  for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : lowerName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lowerHead.find(lowerName);
  if (at == std::string::npos) return "";
  const size_t start = at + lowerName.size();
  const size_t end = head.find("\r\n", start);
  std::string value = head.substr(start, end - start);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

RawAnswer ReadAnswer(int fd, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string bytes;
  RawAnswer answer;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[65536];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    answer.head = bytes.substr(0, end + 2);
    const std::string length = answer.Header("Content-Length");
    // With the blank line found at 100 and a length of 20, the answer is whole at 124 bytes;
    // without a length, reading goes on until the close or the deadline.
    if (!length.empty() && bytes.size() >= end + 4 + std::stoul(length)) break;
  }
  const size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos || bytes.compare(0, 9, "HTTP/1.1 ") != 0) return {};
  answer.head = bytes.substr(0, end + 2);
  answer.body = bytes.substr(end + 4);
  answer.status = std::stoi(bytes.substr(9, 3));
  return answer;
}

RawAnswer Exchange(int port, const std::string& request, const std::string& source,
                   std::chrono::seconds limit) {
  const int fd = ConnectFrom(source, port);
  if (fd < 0) return {};
  size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL turns a peer's early close into an error instead of a SIGPIPE that would kill
    // the test; whatever it answered is still read.
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  RawAnswer answer = ReadAnswer(fd, limit);
  close(fd);
  return answer;
}

bool ClosedWithin(int fd, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    // A negative timeout would make poll wait forever, so a passed deadline becomes 0, a look
    // without waiting.
    if (poll(&wait, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) > 0) {
      char chunk[4096];
      if (read(fd, chunk, sizeof chunk) <= 0) return true;
    } else if (left.count() <= 0) {
      return false;
    }
  }
}

}  // namespace boardtest
