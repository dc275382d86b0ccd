// Test fixture: a python3 peer script of the source tree, started with arguments, that prints the port
// it listens on as its first line; killed (SIGKILL on request, SIGTERM otherwise) on destruction.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Lumeko::Tests {

class ScriptPeer {
 public:
  // `script`: a path relative to the source tree. Throws std::runtime_error when the peer prints no
  // port: a test whose peer cannot start fails, it never skips.
  // `python`: the interpreter (the system's, where a peer needs a Debian python3-* package).
  ScriptPeer(const std::string& script, const std::vector<std::string>& args = {},
             const std::string& python = "python3");
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  int Port() const { return port_; }
  // "<scheme>://127.0.0.1:<port>" + path
  std::string Url(const std::string& path, const std::string& scheme = "http") const;
  // Kills the peer at once, as a server that dies mid-transfer.
  void Kill();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The pyftpdlib server of ftp_peer.py on a free loopback port, serving `root` (read-only for the
// anonymous user, read-write for "tester"/"secret"), its data channel throttled to `bytesPerSecond`
// (0: unthrottled).
class FtpPeer : public ScriptPeer {
 public:
  explicit FtpPeer(const std::string& root, long bytesPerSecond = 0);
  std::string Url(const std::string& path) const { return ScriptPeer::Url(path, "ftp"); }
};

}  // namespace Lumeko::Tests
