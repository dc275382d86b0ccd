// Test fixture: a loopback HTTP server that lies, trickles, cuts and changes its files on request
// (fault_server.py), stopped on destruction.
//
// Files are served from memory with strong ETags, one byte range, If-Range and 416, as a careful
// server would; a plan of faults, consumed request by request, makes the next answers wrong in
// chosen ways. The server reads its commands from a pipe, so it also ends when the test process does.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace Lumeko::Tests {

class FaultServer {
 public:
  FaultServer();  // throws std::runtime_error when the server does not start
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  // "http://127.0.0.1:<port>/<name>"
  std::string Url(const std::string& name) const;
  // Adds a version of /name, served from now on. `etag`: none gives a strong tag of the server's
  // own ("\"v<version>-<size>\""); "" sends no ETag at all.
  void Put(const std::string& name, const std::string& content, std::optional<std::string> etag = std::nullopt);
  // The faults of the next requests of /name: a JSON array of objects, as fault_server.py describes,
  // e.g. R"([{"method":"GET","ignoreIfRange":true,"version":1}])". Replaces any earlier plan.
  void Plan(const std::string& name, const std::string& faultsJson);
  // The requests of /name so far: "<METHOD> <status> <Range> <If-Range> <bytes sent>", "-" for a
  // missing header.
  std::vector<std::string> Requests(const std::string& name);

 private:
  // Sends one command line; the answer's lines up to "ok" or "end".
  std::vector<std::string> Command(const std::string& json);
  void Stop();

  pid_t pid_ = -1;
  int toServer_ = -1;
  int fromServer_ = -1;
  int port_ = 0;
  std::string pending_;
};

}  // namespace Lumeko::Tests
