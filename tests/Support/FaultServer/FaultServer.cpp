// Starting the fault server and talking to it over its standard input and output.
#include "tests/Support/FaultServer/FaultServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Platform/Crypto/Base64.h"

#ifndef LUMEKO_FAULT_SERVER_DIR
#define LUMEKO_FAULT_SERVER_DIR "."
#endif

extern char** environ;

namespace Lumeko::Tests {

namespace {

// Builds a JSON string literal by putting a backslash before quotes and backslashes, so a"b
// becomes "a\"b". Other characters pass through unchanged, so the text must hold no control
// characters such as line breaks.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A pipe may take just part of the text in one write, so `at` moves on by what was accepted until
// nothing is left.
void WriteAll(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) throw std::runtime_error("the fault server is gone");
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

FaultServer::FaultServer() {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  const char* src = std::getenv("LUMEKO_SOURCE_DIR");
  // The environment variable wins over the directory compiled in.
  const std::string script = src ? std::string(src) + "/tests/Support/FaultServer/fault_server.py"
                                 : std::string(LUMEKO_FAULT_SERVER_DIR) + "/fault_server.py";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The child keeps just descriptors 0 and 1. If it inherited in[1], it would hold its own input
  // open and never see the end of it when the test closes toServer_.
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::string python = "python3";
  char* argv[] = {python.data(), const_cast<char*>(script.c_str()), nullptr};
  const int rc = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  toServer_ = in[1];
  fromServer_ = out[0];
  // A dead server must not end the test process with SIGPIPE: the write fails and the test fails.
  ::signal(SIGPIPE, SIG_IGN);
  // The first line is the port. Reading it byte by byte leaves what follows in the pipe for
  // Command. A server that dies first gives an empty line, which atoi turns into 0.
  std::string line;
  char c = 0;
  while (rc == 0 && ::read(fromServer_, &c, 1) == 1 && c != '\n') line += c;
  port_ = std::atoi(line.c_str());
  if (rc != 0 || port_ <= 0) {
    // The destructor does not run when a constructor throws, so the pipes and the child are
    // released here.
    Stop();
    throw std::runtime_error("the fault server did not start (python3 " + script + ")");
  }
}

FaultServer::~FaultServer() {
  Stop();
}

// Resetting the descriptors and the pid to -1 makes a second call do nothing. waitpid blocks until
// the child has ended and leaves no zombie.
void FaultServer::Stop() {
  if (toServer_ >= 0) ::close(toServer_);  // the server ends when its input does
  if (fromServer_ >= 0) ::close(fromServer_);
  toServer_ = fromServer_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

std::string FaultServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

// One command is one line, and its answer runs to a closing "ok" or "end", which is not returned.
// The calls share the pipes and pending_, so they must not overlap.
std::vector<std::string> FaultServer::Command(const std::string& json) {
  WriteAll(toServer_, json + "\n");
  std::vector<std::string> lines;
  char buffer[4096];
  for (;;) {
    std::size_t eol;
    // Complete lines are used up before the next read, which would block if the closing line were
    // already buffered. A partial line waits in pending_: after "a\nen" arrives, "a" is taken and
    // "en" stays until "d\n" completes it.
    while ((eol = pending_.find('\n')) != std::string::npos) {
      std::string line = pending_.substr(0, eol);
      pending_.erase(0, eol + 1);
      if (line == "ok" || line == "end") return lines;
      if (line == "unknown command") throw std::runtime_error("fault server: unknown command " + json);
      lines.push_back(line);
    }
    ssize_t n = ::read(fromServer_, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("the fault server is gone");
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void FaultServer::Put(const std::string& name, const std::string& content, std::optional<std::string> etag) {
  // Base64 lets content with any bytes, line breaks included, travel inside a one-line JSON
  // command.
  std::string json = "{\"cmd\":\"put\",\"name\":" + Quoted(name) + ",\"data\":\"" +
                     Engine::Crypto::Base64::Encode(Engine::Crypto::AsBytes(content)) + "\"";
  // Three cases reach the server: no key at all for nullopt, a JSON null for "", and a quoted
  // string for the rest. Quotes that belong to the tag must be in the argument.
  if (etag) json += ",\"etag\":" + (etag->empty() ? std::string("null") : Quoted(*etag));
  Command(json + "}");
}

// faultsJson goes in as it is, without quoting, so it must be valid JSON on a single line.
void FaultServer::Plan(const std::string& name, const std::string& faultsJson) {
  Command("{\"cmd\":\"plan\",\"name\":" + Quoted(name) + ",\"faults\":" + faultsJson + "}");
}

std::vector<std::string> FaultServer::Requests(const std::string& name) {
  return Command("{\"cmd\":\"log\",\"name\":" + Quoted(name) + "}");
}

}  // namespace Lumeko::Tests
