// HTTP by hand over a socket of 127.0.0.x, for requests no well-behaved
// client would send and for holding connections open.
#pragma once

#include <chrono>
#include <string>

namespace boardtest {

// A connection to 127.0.0.1:port made from the address source (any
// 127.0.0.x), or -1. The caller closes it.
int ConnectFrom(const std::string& source, int port);

struct RawAnswer {
  int status = 0;  // 0: the connection ended without an answer
  std::string head;
  std::string body;
  std::string Header(const std::string& name) const;
};

// Sends request whole on a new connection from source and reads the answer
// (the board is asked to close the connection after it).
RawAnswer Exchange(int port, const std::string& request, const std::string& source = "127.0.0.1",
                   std::chrono::seconds limit = std::chrono::seconds(20));

// Reads one answer from fd, waiting at most limit.
RawAnswer ReadAnswer(int fd, std::chrono::seconds limit);

// True when the board has closed fd (reading gives end of file or a reset)
// within limit.
bool ClosedWithin(int fd, std::chrono::seconds limit);

}  // namespace boardtest
