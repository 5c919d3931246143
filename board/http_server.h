// The board's HTTP/1.1 layer: one event loop (Boost.Beast on Boost.Asio)
// holds every connection, so an idle or slow client costs a few kilobytes,
// never a thread. Each request has a deadline for its whole header, one for
// its body that a minimum rate sets, and a short wait between requests on a
// kept connection; answers that need the database run on a small pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpLimits {
  std::chrono::seconds headerDeadline{10};
  std::chrono::seconds keepAliveWait{5};
  // A body must come at this rate at least, after a grace of bodyGrace.
  uint64_t minimumBytesPerSecond = 16 * 1024;
  std::chrono::seconds bodyGrace{10};
  size_t headerBytes = 32 * 1024;
  uint64_t bodyBytes = 32ull << 20;
  // Declared body bytes all connections together may be reading at once
  // (each body is kept whole): more are told 503 to come again.
  uint64_t bodyBytesInFlight = 512ull << 20;
  int connectionsPerAddress = 64;
  int connections = 20000;
  int poolThreads = 4;
  // The reverse proxy whose X-Forwarded-For names the client; empty: none.
  std::string trustedProxy;
};

struct HttpRequest {
  std::string method;
  std::string path;
  std::string query;  // after '?', still percent-encoded
  std::string body;
  // The client: the peer, or the last X-Forwarded-For entry when the peer is
  // the trusted proxy. addressKey counts an IPv6 client by its /64.
  std::string address;
  std::string addressKey;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpHandlers {
  // Called on the event loop: answers what costs nothing (or nullopt).
  std::function<std::optional<HttpResponse>(const HttpRequest&)> answerAtOnce;
  // Called on the pool for everything else.
  std::function<HttpResponse(const HttpRequest&)> answer;
  // Called on the event loop with every status sent, for the counters.
  std::function<void(int status)> sent;
};

// Listens on host:port (0: a free port), calls ready with the port taken,
// then serves until the process ends. Returns false when it cannot listen.
bool ServeHttp(const std::string& host, int port, const HttpLimits& limits,
               const HttpHandlers& handlers, const std::function<void(int port)>& ready);

// "2001:db8:1:2::/64" for an IPv6 address, the address itself for IPv4.
std::string AddressKey(const std::string& address);
