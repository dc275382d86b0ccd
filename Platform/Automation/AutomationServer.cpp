/*
 * Answers JSON-RPC requests that arrive over TCP, using two threads. The I/O thread accepts
 * connections, reads frames and writes replies; the main loop parses each payload and runs its
 * method. A session goes round from ReadHeader to Dispatch, through Handle on the main loop, to
 * Write and back to ReadHeader. Pending operations and queued jobs hold the session by shared
 * pointer, and the session holds the Core, whose `stopped` flag cuts the round short after Stop.
 */
#include "Platform/Automation/AutomationServer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"

namespace Engine::Automation {

using asio::ip::tcp;
using nlohmann::json;

namespace {

// Covers only the payload, from its header on; a connection with no frame under way may stay quiet
// for longer.
constexpr std::chrono::seconds ReadIdleTimeout{30};

json ErrorReply(const json& id, int code, const char* message) {
  return json{{"jsonrpc", "2.0"}, {"error", {{"code", code}, {"message", message}}}, {"id", id}};
}

bool IsValidId(const json& id) { return id.is_string() || id.is_number() || id.is_null(); }

// One request object of a frame; nothing for a notification.
std::optional<json> HandleOne(const json& request, const std::map<std::string, AutomationServer::Method>& methods) {
  if (!request.is_object()) return ErrorReply(nullptr, -32600, "Invalid Request");
  auto version = request.find("jsonrpc");
  auto method = request.find("method");
  auto id = request.find("id");
  auto params = request.find("params");
  // The order matters: each iterator is compared with end() before it is dereferenced.
  const bool valid = version != request.end() && *version == "2.0" && method != request.end() && method->is_string() &&
                     (id == request.end() || IsValidId(*id)) &&
                     (params == request.end() || params->is_array() || params->is_object());
  // The id is echoed when it is usable, so the client can match the error: {"id": 7} alone is
  // answered with -32600 and id 7, while an id that is an object is answered with null.
  if (!valid) return ErrorReply(id != request.end() && IsValidId(*id) ? *id : json(nullptr), -32600, "Invalid Request");
  // Only a missing id makes a notification; an explicit null id is still answered, with id null.
  const bool notification = id == request.end();
  auto found = methods.find(method->get<std::string>());
  if (found == methods.end()) {
    if (notification) return std::nullopt;
    return ErrorReply(*id, -32601, "Method not found");
  }
  json result;
  try {
    result = found->second(params == request.end() ? json(nullptr) : *params);
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the client sees just the generic message.
    Debug::LogException(e);
    if (notification) return std::nullopt;
    return ErrorReply(*id, -32603, "Internal error");
  }
  if (notification) return std::nullopt;
  return json{{"jsonrpc", "2.0"}, {"result", std::move(result)}, {"id", *id}};
}

}  // namespace

std::string AutomationServer::Handle(const std::string& payload, const std::map<std::string, Method>& methods) {
  // With exceptions turned off, bad text gives a discarded value instead of a throw.
  json request = json::parse(payload, nullptr, false);
  if (request.is_discarded()) return ErrorReply(nullptr, -32700, "Parse error").dump();
  if (request.is_array()) {
    if (request.empty()) return ErrorReply(nullptr, -32600, "Invalid Request").dump();
    json replies = json::array();
    for (const auto& one : request)
      if (auto reply = HandleOne(one, methods)) replies.push_back(std::move(*reply));
    // A batch of notifications alone yields an empty string rather than "[]", so Write sends
    // nothing.
    return replies.empty() ? std::string() : replies.dump();
  }
  auto reply = HandleOne(request, methods);
  return reply ? reply->dump() : std::string();
}

namespace {

// Declared ahead so that Core can list sessions before the class is defined.
class Session;

}  // namespace

// Shared by the server and its sessions, so the I/O context outlives every socket, also a session that a
// main-loop job still holds after Stop. `stopped` and the jobs both live on the main thread: once it is
// set, no job calls a method or posts to the (finished) I/O thread.
struct AutomationServer::Core : std::enable_shared_from_this<Core> {
  // Declared before the acceptor, which is built on it and so must be destroyed first.
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  std::map<std::string, Method> methods;  // never changed after start
  std::mutex mutex;
  // Weak, so the list keeps no session alive: one ends when its last handler or job lets go of it.
  std::vector<std::weak_ptr<Session>> sessions;  // guarded by mutex
  std::atomic<bool> stopped{false};

  void Accept();
};

namespace {

// One connection: read a frame, hand it to the main loop, write the reply, read the next.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<AutomationServer::Core> core)
      : core_(std::move(core)), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

  void Start() { ReadHeader(); }
  // Closing the socket makes a pending read or write finish with an error, and its handler then
  // drops its hold on the session.
  void Close() {
    asio::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
  }

 private:
  void Arm() {
    timer_.expires_after(ReadIdleTimeout);
    // Held weakly, so a waiting timer does not prolong the session's life. A cancelled wait
    // arrives with an error and closes nothing.
    timer_.async_wait([weak = weak_from_this()](const asio::error_code& ec) {
      if (ec) return;
      if (auto self = weak.lock()) self->Close();  // a client stuck mid-frame
    });
  }

  void ReadHeader() {
    auto self = shared_from_this();
    asio::async_read(socket_, asio::buffer(header_), [self](const asio::error_code& ec, std::size_t) {
      if (ec) return self->Close();
      // The bytes 2C 01 00 00 give 44 + 1 * 256 = 300. Each is widened before its shift, so the
      // top byte cannot run into a sign bit.
      const std::uint32_t length = static_cast<std::uint32_t>(self->header_[0]) |
                                   static_cast<std::uint32_t>(self->header_[1]) << 8 |
                                   static_cast<std::uint32_t>(self->header_[2]) << 16 |
                                   static_cast<std::uint32_t>(self->header_[3]) << 24;
      // Checked before the payload is allocated, so a header alone cannot claim more memory than
      // the limit; a frame of exactly MaxFrameBytes passes.
      if (length > AutomationServer::MaxFrameBytes) return self->Close();
      self->payload_.assign(length, '\0');
      self->Arm();
      asio::async_read(self->socket_, asio::buffer(self->payload_), [self](const asio::error_code& ec2, std::size_t) {
        self->timer_.cancel();
        if (ec2) return self->Close();
        self->Dispatch();
      });
    });
  }

  void Dispatch() {
    Async::MainLoop::Instance().Post([self = shared_from_this(), payload = std::move(payload_)] {
      if (self->core_->stopped) return;
      std::string reply = AutomationServer::Handle(payload, self->core_->methods);
      if (self->core_->stopped) return;  // a method may have stopped the server
      // The write is posted back because the socket is used on the I/O thread, not on the main
      // loop.
      asio::post(self->core_->io, [self, reply = std::move(reply)]() mutable { self->Write(std::move(reply)); });
    });
  }

  void Write(std::string reply) {
    if (reply.empty()) return ReadHeader();  // a notification: nothing to send
    const auto n = static_cast<std::uint32_t>(reply.size());
    // Cuts off the previous reply and leaves room for the length; a reply of 300 bytes starts with
    // 2C 01 00 00. The buffer is a member because it must outlive the asynchronous write.
    out_.resize(4);
    for (int i = 0; i < 4; ++i) out_[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    out_ += reply;
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(out_), [self](const asio::error_code& ec, std::size_t) {
      if (ec) return self->Close();
      self->ReadHeader();
    });
  }

  std::shared_ptr<AutomationServer::Core> core_;  // declared first: destroyed after the socket
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::array<unsigned char, 4> header_{};
  std::string payload_;
  std::string out_;
};

}  // namespace

void AutomationServer::Core::Accept() {
  // A plain `this` is enough here: Stop joins the I/O thread before the server lets go of the
  // Core.
  acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
    if (ec) {
      // Once the acceptor is closed no new accept is started, which lets run() finish. Other
      // errors concern a single attempt, so accepting goes on.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      Accept();
      return;
    }
    std::lock_guard lock(mutex);
    // Ended sessions are dropped only here, just before the count, so they take no place among
    // MaxConnections.
    std::erase_if(sessions, [](const auto& s) { return s.expired(); });
    if (sessions.size() >= MaxConnections) {
      asio::error_code ignored;
      socket.close(ignored);  // too many at once: refuse this one
    } else {
      auto session = std::make_shared<Session>(std::move(socket), shared_from_this());
      sessions.push_back(session);
      session->Start();
    }
    Accept();
  });
}

AutomationServer::AutomationServer(const std::string& address, std::uint16_t port, std::map<std::string, Method> methods)
    : core_(std::make_shared<Core>()) {
  asio::error_code ec;
  auto ip = asio::ip::make_address(address, ec);
  if (ec) throw std::invalid_argument("the automation agent's address is no numeric IP address: " + address);
  tcp::endpoint endpoint(ip, port);
  // These calls throw on failure. The thread does not exist yet at that point, so there is nothing
  // to join.
  core_->acceptor.open(endpoint.protocol());
  core_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  core_->acceptor.bind(endpoint);
  core_->acceptor.listen();
  core_->methods = std::move(methods);
  // The first accept is queued before the thread starts, because run() returns at once when the
  // context has no work.
  core_->Accept();
  core_->thread = std::thread([core = core_.get()] { core->io.run(); });
}

AutomationServer::~AutomationServer() { Stop(); }

std::uint16_t AutomationServer::Port() const {
  asio::error_code ec;
  auto endpoint = core_->acceptor.local_endpoint(ec);
  // A closed acceptor has no local endpoint, so the port reads as 0 after Stop.
  return ec ? 0 : endpoint.port();
}

void AutomationServer::Stop() {
  // The exchange lets only the first call through; the destructor after an explicit Stop returns
  // here instead of joining the thread twice.
  if (!core_ || core_->stopped.exchange(true)) return;
  // Closing is posted so that it happens on the I/O thread, between handlers and not beside one
  // that uses the same socket.
  asio::post(core_->io, [core = core_.get()] {
    asio::error_code ignored;
    core->acceptor.close(ignored);
    std::lock_guard lock(core->mutex);
    for (auto& weak : core->sessions)
      if (auto s = weak.lock()) s->Close();
  });
  // With the port and every socket closed, run() returns once the aborted handlers have run.
  core_->thread.join();
}

}  // namespace Engine::Automation
