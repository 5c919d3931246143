/*
 * Serves HTTP/1.1 from one event loop and hands slower requests to a thread pool. ServeHttp sets
 * up the Server and the listening socket; Accept takes sockets in turn and starts a Connection for
 * those that ConnectionCount admits. A Connection goes through ReadHeader, OnHeader, ReadBody,
 * Dispatch and Send, then back to ReadHeader if kept alive, or to Close; Refuse cuts that path
 * short with an error answer. Connections hold a reference to the Server, which must outlive them.
 */
#include "board/http_server.h"

#include <sys/resource.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// Mapped IPv4 addresses all lie in one IPv6 /64, so they are turned into plain IPv4 first;
// otherwise all IPv4 clients on an IPv6 socket would be counted under one key.
std::string KeyOf(const net::ip::address& address) {
  if (address.is_v6()) {
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return net::ip::address_v6(bytes).to_string() + "/64";
  }
  return address.to_string();
}

// Connections open per address, shared by the loop and the pool's releases.
struct ConnectionCount {
  std::mutex lock;
  std::unordered_map<std::string, int> perAddress;
  int total = 0;

  // Counts a connection in, or returns false with the counts as they were. The total limit holds
  // for exempt callers too; exempt lifts the per-address limit alone.
  bool Take(const std::string& key, const HttpLimits& limits, bool exempt) {
    const std::lock_guard<std::mutex> hold(lock);
    if (total >= limits.connections) return false;
    int& count = perAddress[key];
    if (!exempt && count >= limits.connectionsPerAddress) {
      // The lookup above may have just made this entry. With a limit of 0, refused addresses would
      // otherwise pile up in the map.
      if (count == 0) perAddress.erase(key);
      return false;
    }
    ++count;
    ++total;
    return true;
  }
  // Undoes one successful Take of the same key.
  void Give(const std::string& key) {
    const std::lock_guard<std::mutex> hold(lock);
    --total;
    const auto found = perAddress.find(key);
    if (found != perAddress.end() && --found->second <= 0) perAddress.erase(found);
  }
};

struct Server {
  net::io_context loop{1};
  net::thread_pool pool;
  HttpLimits limits;
  HttpHandlers handlers;
  ConnectionCount counts;
  std::optional<net::ip::address> trustedProxy;
  // Atomic because a Connection's last reference can be dropped on a pool thread, where its
  // destructor calls GiveBodyBytes.
  std::atomic<uint64_t> bodyBytes{0};

  Server(const HttpLimits& given, HttpHandlers given_handlers)
      : pool(static_cast<size_t>(std::max(1, given.poolThreads))),
        limits(given),
        handlers(std::move(given_handlers)) {}
};

// True for errors of Beast's HTTP category, except the two that mean the stream ended, between
// requests or in the middle of one; for those the callers close without an answer.
bool IsParseError(const beast::error_code& failed) {
  return failed.category() == http::make_error_code(http::error::bad_method).category() &&
         failed != http::error::end_of_stream && failed != http::error::partial_message;
}

// The time allowed for moving a body in either direction. With the defaults, 32 MiB gets 10 +
// 33554432 / 16384 = 2058 seconds, and a body under 16 KiB gets the grace alone, since the
// division drops the fraction. The max keeps a rate of 0 from dividing by zero.
std::chrono::steady_clock::duration TimeFor(const HttpLimits& limits, uint64_t bytes) {
  return limits.bodyGrace +
         std::chrono::seconds(bytes / std::max<uint64_t>(1, limits.minimumBytesPerSecond));
}

// The client as the proxy saw it: the last X-Forwarded-For entry, which the
// trusted proxy itself appended.
std::optional<net::ip::address> ForwardedFor(const std::string& header) {
  const size_t comma = header.rfind(',');
  std::string last = comma == std::string::npos ? header : header.substr(comma + 1);
  const size_t first = last.find_first_not_of(" \t");
  const size_t end = last.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  last = last.substr(first, end - first + 1);
  beast::error_code failed;
  const auto address = net::ip::make_address(last, failed);
  if (failed) return std::nullopt;
  return address;
}

// One client's connection, kept alive by the shared_ptr that its pending handlers capture. Once
// none holds it, the destructor gives its counted place back, so it must be created only after a
// successful Take.
struct Connection : std::enable_shared_from_this<Connection> {
  Server& server;
  beast::tcp_stream stream;
  beast::flat_buffer buffer{64 * 1024};
  std::optional<http::request_parser<http::string_body>> parser;
  http::response<http::string_body> response;
  net::ip::address peer;
  std::string countKey;
  bool first = true;
  bool fromProxy = false;
  bool unread = false;     // a refused request's body may still be on its way
  uint64_t bodyBytes = 0;  // of the server's bodies in flight, this request's

  Connection(Server& owner, tcp::socket socket, net::ip::address from, std::string key, bool proxy)
      : server(owner),
        stream(std::move(socket)),
        peer(std::move(from)),
        countKey(std::move(key)),
        fromProxy(proxy) {}
  ~Connection() {
    GiveBodyBytes();
    server.counts.Give(countKey);
  }

  bool TakeBodyBytes(uint64_t length) {
    if (server.bodyBytes.fetch_add(length) + length > server.limits.bodyBytesInFlight) {
      server.bodyBytes -= length;
      return false;
    }
    bodyBytes = length;
    return true;
  }
  // Zeroing the field lets the destructor call this again after Send without subtracting twice.
  void GiveBodyBytes() {
    server.bodyBytes -= bodyBytes;
    bodyBytes = 0;
  }

  void ReadHeader() {
    // A Beast parser reads one message, so each request needs a new one. The buffer is kept, as it
    // may already hold the start of the next request.
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(server.limits.headerBytes));
    parser->body_limit(server.limits.bodyBytes);
    // On a kept connection the keep-alive wait covers the pause and the whole next header
    // together: 5 seconds by default, against 10 for the first header.
    stream.expires_after(first ? server.limits.headerDeadline : server.limits.keepAliveWait);
    http::async_read_header(
        stream, buffer, *parser,
        [self = shared_from_this()](beast::error_code failed, size_t) { self->OnHeader(failed); });
  }

  void OnHeader(beast::error_code failed) {
    // The size errors belong to the category IsParseError accepts, so they must be tested before
    // it to get a status of their own.
    if (failed == http::error::header_limit || failed == http::error::buffer_overflow)
      return Refuse(431, "the request's header is larger than the board takes");
    // The parser itself refuses a declared length over the limit.
    if (failed == http::error::body_limit)
      return Refuse(413, "the replay is larger than the board takes");
    if (IsParseError(failed)) return Refuse(400, "the request is not one the board reads");
    if (failed) return Close();
    const auto& request = parser->get();
    // A chunked body states no length up front, and both the byte reservation and the body's
    // deadline need one.
    if (parser->chunked()) return Refuse(411, "the board takes bodies of a declared length");
    const uint64_t length = parser->content_length().value_or(0);
    if (length > server.limits.bodyBytes)
      return Refuse(413, "the replay is larger than the board takes");
    if (length == 0) return Dispatch();
    if (!TakeBodyBytes(length)) {
      return Refuse(503, "the board is taking in too many runs at once; try again shortly", true);
    }
    // Such a client holds its body back until told to go on. The refusals above come first, so it
    // can learn of them without sending the body.
    const auto expect = request.find(http::field::expect);
    if (expect != request.end() && beast::iequals(expect->value(), "100-continue")) {
      auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                     request.version());
      stream.expires_after(server.limits.bodyGrace);
      http::async_write(stream, *goOn,
                        [self = shared_from_this(), goOn, length](beast::error_code error, size_t) {
                          if (error) return self->Close();
                          self->ReadBody(length);
                        });
      return;
    }
    ReadBody(length);
  }

  void ReadBody(uint64_t length) {
    stream.expires_after(TimeFor(server.limits, length));
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code failed, size_t) {
                       if (failed == http::error::body_limit)
                         return self->Refuse(413, "the replay is larger than the board takes");
                       if (IsParseError(failed))
                         return self->Refuse(400, "the request is not one the board reads");
                       if (failed) return self->Close();
                       self->Dispatch();
                     });
  }

  // Moves the body out of the parser, so it can run once per request; the method, version and
  // fields stay there for Send.
  HttpRequest Request() {
    auto& message = parser->get();
    HttpRequest request;
    request.method = std::string(message.method_string());
    const std::string target(message.target());
    const size_t question = target.find('?');
    // Without a '?', question is npos and substr takes the whole target. "/runs?limit=5" gives the
    // path "/runs" and the query "limit=5".
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    request.body = std::move(message.body());
    net::ip::address client = peer;
    if (fromProxy) {
      const auto forwarded = message.find("X-Forwarded-For");
      if (forwarded != message.end()) {
        if (auto named = ForwardedFor(std::string(forwarded->value()))) client = *named;
      }
    }
    if (client.is_v6() && client.to_v6().is_v4_mapped())
      client = net::ip::make_address_v4(net::ip::v4_mapped, client.to_v6());
    request.address = client.to_string();
    request.addressKey = KeyOf(client);
    return request;
  }

  void Dispatch() {
    stream.expires_never();
    auto request = std::make_shared<HttpRequest>(Request());
    if (auto answer = server.handlers.answerAtOnce(*request)) return Send(std::move(*answer));
    net::post(server.pool, [self = shared_from_this(), request] {
      HttpResponse answer;
      // An exception leaving a pool task would end the process, so a std::exception becomes a 500
      // for this one client.
      try {
        answer = self->server.handlers.answer(*request);
      } catch (const std::exception& failed) {
        std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
        answer = {500, "application/json", R"({"error":"the board failed on this request"})", {}};
      }
      // The stream and the response are used on the loop's thread, so the pool posts its answer
      // there instead of sending it.
      net::post(self->stream.get_executor(),
                [self, answer = std::move(answer)]() mutable { self->Send(std::move(answer)); });
    });
  }

  // The reason goes into the JSON unescaped, so it must contain no quotes or backslashes.
  void Refuse(int status, const char* reason, bool comeAgain = false) {
    // The rest of the request is never read, so the connection ends here.
    unread = true;
    HttpResponse answer{status,
                        "application/json",
                        std::string(R"({"error":")") + reason + "\"}",
                        {{"Access-Control-Allow-Origin", "*"}}};
    if (comeAgain) answer.headers.emplace_back("Retry-After", "5");
    Send(std::move(answer), true);
  }

  void Send(HttpResponse answer, bool close = false) {
    // The reservation ends once the answer is ready, not once it is written, so a slow reader does
    // not hold back other clients' uploads.
    GiveBodyBytes();
    if (server.handlers.sent) server.handlers.sent(answer.status);
    const auto& request = parser->get();
    const bool head = request.method() == http::verb::head;
    // The response object is reused on a kept connection; without this reset, headers of the
    // previous answer would go out again.
    response = {};
    response.version(request.version() == 10 ? 10 : 11);
    response.result(static_cast<unsigned>(answer.status));
    response.set(http::field::server, "ferrow-board");
    if (!answer.body.empty() || answer.status != 204)
      response.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers) response.set(name, value);
    response.keep_alive(!close && request.keep_alive());
    response.body() = std::move(answer.body);
    response.prepare_payload();
    // Must follow prepare_payload: a HEAD answer states the Content-Length of the body it leaves
    // out.
    if (head) response.body().clear();
    stream.expires_after(TimeFor(server.limits, response.body().size()));
    http::async_write(stream, response,
                      [self = shared_from_this()](beast::error_code failed, size_t) {
                        if (failed || !self->response.keep_alive()) return self->Close();
                        self->first = false;
                        self->ReadHeader();
                      });
  }

  void Close() {
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (unread) {
      // As nginx's lingering close: what the client still sends is read and
      // dropped for a while, so its answer is not lost to a reset.
      unread = false;
      stream.expires_after(std::chrono::seconds(5));
      return Drain();
    }
    stream.close();
  }

  // Sets no new deadline, so the five seconds from Close bound the whole drain however often the
  // client sends. Their end, or the client's, arrives as an error and closes the stream.
  void Drain() {
    buffer.clear();
    stream.async_read_some(buffer.prepare(buffer.max_size()),
                           [self = shared_from_this()](beast::error_code failed, size_t) {
                             if (failed) return self->stream.close();
                             self->Drain();
                           });
  }
};

// Handles one accept, then starts the next, directly or after the pause. A socket not handed to a
// Connection is closed when the handler returns.
void Accept(Server& server, tcp::acceptor& acceptor) {
  acceptor.async_accept([&server, &acceptor](beast::error_code failed, tcp::socket socket) {
    if (failed) {
      // Out of descriptors, most likely: wait a moment rather than spin.
      auto pause = std::make_shared<net::steady_timer>(server.loop, std::chrono::milliseconds(50));
      pause->async_wait(
          [&server, &acceptor, pause](beast::error_code) { Accept(server, acceptor); });
      return;
    }
    beast::error_code noPeer;
    const auto peer = socket.remote_endpoint(noPeer).address();
    if (!noPeer) {
      const bool proxy = server.trustedProxy && *server.trustedProxy == peer;
      const std::string key = KeyOf(peer);
      if (server.counts.Take(key, server.limits, proxy)) {
        socket.set_option(tcp::no_delay(true), noPeer);
        std::make_shared<Connection>(server, std::move(socket), peer, key, proxy)->ReadHeader();
      }
    }
    Accept(server, acceptor);
  });
}

// Raises the soft descriptor limit to the hard one, since each connection uses a descriptor. If
// that fails, the old limit stays and serving goes on.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

// Text that does not parse as an address comes back unchanged, as its own key.
std::string AddressKey(const std::string& address) {
  beast::error_code failed;
  const auto parsed = net::ip::make_address(address, failed);
  return failed ? address : KeyOf(parsed);
}

bool ServeHttp(const std::string& host, int port, const HttpLimits& limits,
               const HttpHandlers& handlers, const std::function<void(int port)>& ready) {
  RaiseDescriptorLimit();
  Server server(limits, handlers);
  if (!limits.trustedProxy.empty()) {
    beast::error_code failed;
    server.trustedProxy = net::ip::make_address(limits.trustedProxy, failed);
    if (failed) {
      std::fprintf(stderr, "ferrow-board: --trusted-proxy %s is not an address\n",
                   limits.trustedProxy.c_str());
      return false;
    }
  }
  tcp::acceptor acceptor(server.loop);
  beast::error_code failed;
  const auto address = net::ip::make_address(host, failed);
  if (failed) return false;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), failed);
  // Each step runs only if those before it succeeded, so failed keeps the first error. Address
  // reuse has to be set before bind to have an effect.
  if (!failed) acceptor.set_option(net::socket_base::reuse_address(true), failed);
  if (!failed) acceptor.bind(endpoint, failed);
  if (!failed) acceptor.listen(net::socket_base::max_listen_connections, failed);
  if (failed) return false;
  // The port is read back from the socket because the system picks one when 0 is asked for.
  // Clients connecting while ready runs wait in the backlog until the loop starts.
  ready(acceptor.local_endpoint().port());
  Accept(server, acceptor);
  server.loop.run();
  return true;
}
