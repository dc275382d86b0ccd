/*
 * Runs a Python script as a child process and learns its port from the first line it prints, so
 * the constructor blocks until that line or the end of the output arrives. The port then serves to
 * build URLs, and pid_ tells the destructor and Kill whether a child is still to be stopped and
 * reaped.
 */
#include "tests/Support/ScriptPeer/ScriptPeer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/Support/Files/Files.h"

namespace Lumeko::Tests {

ScriptPeer::ScriptPeer(const std::string& script, const std::vector<std::string>& args, const std::string& python) {
  std::string path = SourcePath(script).string();
  std::vector<std::string> argv{python, path};
  argv.insert(argv.end(), args.begin(), args.end());
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The kernel kills the peer when its parent dies. The getppid check covers a parent that died
    // before this call.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execvp(argv[0].c_str(), cargs.data());
    _exit(127);
  }
  // Without this the read below would never see the end of the output of a peer that died
  // silently.
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(fds[0]);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) {
    // A throwing constructor skips the destructor, so the child is reaped here.
    Kill();
    throw std::runtime_error("the peer did not start: " + path);
  }
}

ScriptPeer::~ScriptPeer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void ScriptPeer::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Keeps the destructor from signalling a reaped pid, which the system may have given to
    // another process.
    pid_ = -1;
  }
}

std::string ScriptPeer::Url(const std::string& path, const std::string& scheme) const {
  return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}

FtpPeer::FtpPeer(const std::string& root, long bytesPerSecond)
    // tools/deps installs pyftpdlib for Debian's interpreter, which may not be the first python3 on PATH.
    : ScriptPeer("tests/Support/ScriptPeer/ftp_peer.py", {root, std::to_string(bytesPerSecond)}, "/usr/bin/python3") {}

}  // namespace Lumeko::Tests
