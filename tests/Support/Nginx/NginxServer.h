// Test fixture: a private nginx on a free loopback port, with the caller's locations, stopped on destruction.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

#include "tests/Support/Files/Files.h"

namespace Lumeko::Tests {

class NginxServer {
 public:
  // `locations`: server-block directives (usually location blocks) placed after "root <Root()>;".
  // `http`: extra directives for the http block. Throws std::runtime_error (with nginx's error log)
  // when nginx cannot start; a test whose peer cannot start fails, it never skips. `main`: directives
  // for the main context, before the events block (load_module lines).
  explicit NginxServer(const std::string& locations = "", const std::string& http = "",
                       const std::string& main = "");
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;
  // The fixture's own folder (config, pid, logs, temp paths); removed on destruction.
  const std::filesystem::path& Dir() const { return dir_.Path(); }
  // The document root, "<Dir()>/www". Files written here are served (keep them world-readable:
  // WriteFile does).
  std::filesystem::path Root() const { return dir_.Path() / "www"; }
  // Writes a file below Root() (folders created), readable by the worker user.
  std::filesystem::path WriteFile(const std::string& relativePath, const std::string& content) const;

  // Access log lines: "<status> <body_bytes_sent> <request line> <Range> <If-Range>", one per request.
  std::filesystem::path AccessLogPath() const { return dir_.Path() / "access.log"; }
  std::string AccessLog() const;
  std::string ErrorLog() const;

 private:
  bool TryStart(std::string& failure);
  void Stop();

  TempDir dir_{"lumeko-nginx"};
  std::string locations_, http_, main_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// Test fixture: python3's http.server (no ranges, no entity tags) on a free loopback port, serving
// Root(), with a few misbehaving routes of its own:
//   /nolength/<file>   body without Content-Length, ended by closing the connection (HEAD alike)
//   /broken/<file>     chunked body cut off half-way (the transport sees an incomplete body)
//   /short/<file>      announces the full Content-Length, sends half, closes
//   /stall-head/<x>    answers nothing for 30 s
//   /stall-body/<file> headers and the first 1000 bytes, then nothing for 30 s
class PythonHttpServer {
 public:
  PythonHttpServer();
  ~PythonHttpServer();
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const;
  const std::filesystem::path& Dir() const { return dir_.Path(); }
  std::filesystem::path Root() const { return dir_.Path() / "www"; }
  std::filesystem::path WriteFile(const std::string& relativePath, const std::string& content) const;

 private:
  TempDir dir_{"lumeko-pyhttp"};
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace Lumeko::Tests
