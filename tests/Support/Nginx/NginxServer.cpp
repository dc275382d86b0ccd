// Starting and stopping the loopback peers of the HTTP tests.
#include "tests/Support/Nginx/NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef LUMEKO_TEST_SUPPORT_NGINX_DIR
#define LUMEKO_TEST_SUPPORT_NGINX_DIR "."
#endif

namespace fs = std::filesystem;

namespace Lumeko::Tests {

namespace {

// Binding to port 0 makes the kernel choose an unused port, and getsockname tells which. The
// socket is closed before the return, so the port is free for the server but not reserved for it.
int FreeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (s >= 0) ::close(s);
    throw std::runtime_error("cannot find a free loopback port");
  }
  ::close(s);
  return ntohs(a.sin_port);
}

// A completed TCP connection counts as an answer. No request is sent, so this shows that something
// listens on the port, not that it serves files.
bool PortAnswers(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) ::close(s);
  return ok;
}

// Forks and execs argv; the child dies with the test process (PR_SET_PDEATHSIG). Output goes to
// `outFile` unless `stdoutPipe` is given.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& outFile, int* stdoutPipe = nullptr) {
  int fds[2] = {-1, -1};
  if (stdoutPipe && ::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Taken before the fork for the getppid check in the child. If the parent dies before prctl
  // takes effect, no death signal follows; the child then sees a different parent and exits by
  // itself.
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    // Appending keeps the output of earlier start attempts. Standard error goes to this file even
    // when standard output goes to the pipe.
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      ::dup2(out, 2);
      ::dup2(stdoutPipe ? fds[1] : out, 1);
    }
    if (stdoutPipe) {
      ::close(fds[0]);
      ::close(fds[1]);
    }
    // The peer reads an empty input rather than the test's terminal.
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    // execvp needs a null-terminated array of pointers. They point into argv, which stays alive
    // until the exec replaces the process.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  // The parent must drop its copy of the write end, or a child that dies without printing would
  // leave the reader waiting for an end of file that never comes. The read end now belongs to the
  // caller, who closes it.
  if (stdoutPipe) {
    ::close(fds[1]);
    *stdoutPipe = fds[0];
  }
  return pid;
}

// Asks with SIGTERM, polls for up to 100 × 20 ms = 2 s, then uses SIGKILL, which cannot be
// ignored. On return the child is reaped and pid is -1, so a repeated call does nothing.
void StopProcess(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

fs::path WriteUnder(const fs::path& root, const std::string& rel, const std::string& content) {
  fs::path p = root / rel;
  fs::create_directories(p.parent_path());
  // Opens each folder between the file and root whatever the umask: for "a/b/f.txt" that is a/b
  // and then a. The walk ends on meeting root, so rel must be a relative path.
  for (fs::path d = p.parent_path(); d != root && !d.empty(); d = d.parent_path()) ::chmod(d.c_str(), 0755);
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(content.data(), static_cast<std::streamsize>(content.size()));
  ::chmod(p.c_str(), 0644);
  return p;
}

}  // namespace

NginxServer::NginxServer(const std::string& locations, const std::string& http, const std::string& main)
    : locations_(locations), http_(http), main_(main) {
  // Both folders must exist before the start: www is the document root, and nginx creates the temp
  // folders named in its configuration but not their parent.
  fs::create_directories(Dir() / "www");
  fs::create_directories(Dir() / "tmp");
  ::chmod((Dir() / "www").c_str(), 0755);
  ::chmod((Dir() / "tmp").c_str(), 0755);
  std::string failure;
  // Another process may take the port between probing and binding: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Each attempt picks a new port and rewrites the configuration. `failure` keeps the text of
    // the last one for the exception.
    if (TryStart(failure)) return;
  }
  throw std::runtime_error("nginx did not start: " + failure);
}

// Returns true once the port accepts connections. On false no child is left running and `failure`
// says why, so the constructor can simply call again.
bool NginxServer::TryStart(std::string& failure) {
  port_ = FreeLoopbackPort();
  const std::string d = dir_.Str();
  std::ostringstream conf;
  // With "daemon off" nginx stays the process that was forked, so pid_ is the one to signal and
  // wait for. The user line is written just for root, where the workers would otherwise switch to
  // an unprivileged account.
  conf << "daemon off;\n"
       << (::geteuid() == 0 ? "user root;\n" : "")
       << "worker_processes 2;\n"
       << "pid " << d << "/nginx.pid;\n"
       << "error_log " << d << "/error.log warn;\n"
       << main_ << "\n"
       << "events { worker_connections 512; }\n"
       << "http {\n"
       << "  types { text/plain txt; application/zip zip; } default_type application/octet-stream;\n"
       << "  log_format lumeko '$status $body_bytes_sent \"$request\" \"$http_range\" \"$http_if_range\"';\n"
       << "  access_log " << d << "/access.log lumeko;\n"
       << "  client_body_temp_path " << d << "/tmp/body;\n"
       << "  proxy_temp_path " << d << "/tmp/proxy;\n"
       << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n"
       << "  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
       << "  scgi_temp_path " << d << "/tmp/scgi;\n"
       << "  sendfile on; tcp_nopush on; keepalive_timeout 30;\n"
       << http_ << "\n"
       << "  server {\n"
       << "    listen 127.0.0.1:" << port_ << ";\n"
       << "    root " << d << "/www;\n"
       << locations_ << "\n"
       << "  }\n"
       << "}\n";
  std::ofstream(Dir() / "nginx.conf", std::ios::trunc) << conf.str();
  pid_ = Spawn({"nginx", "-c", d + "/nginx.conf", "-p", d, "-e", d + "/error.log"}, Dir() / "nginx.out");
  // Waits up to 250 × 20 ms = 5 s. The waitpid check ends the wait early when nginx exits, for
  // example over a bad directive or a port already taken.
  for (int i = 0; i < 250; ++i) {
    if (PortAnswers(port_)) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its pid must not be signalled again.
      pid_ = -1;
      // Errors met before the log file is open appear only in the captured output, so both are
      // joined.
      failure = ErrorLog() + ReadFileText(Dir() / "nginx.out");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // This nginx is alive but silent, and has to end before another attempt overwrites pid_.
  StopProcess(pid_);
  failure = "port " + std::to_string(port_) + " never answered; " + ErrorLog();
  return false;
}

// The destructor's body runs before the members are destroyed, so nginx has stopped before dir_
// removes the folder it writes to.
NginxServer::~NginxServer() {
  Stop();
}

void NginxServer::Stop() {
  StopProcess(pid_);
}

std::string NginxServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

fs::path NginxServer::WriteFile(const std::string& relativePath, const std::string& content) const {
  return WriteUnder(Root(), relativePath, content);
}

std::string NginxServer::AccessLog() const {
  return ReadFileText(AccessLogPath());
}

std::string NginxServer::ErrorLog() const {
  return ReadFileText(Dir() / "error.log");
}

// The script chooses its own port and prints it as its first line, so unlike nginx it needs no
// probing for a free port and no second attempt.
PythonHttpServer::PythonHttpServer() {
  fs::create_directories(Dir() / "www");
  const char* src = std::getenv("LUMEKO_SOURCE_DIR");
  fs::path script = src ? fs::path(src) / "tests/Support/Nginx/test_server.py"
                        : fs::path(LUMEKO_TEST_SUPPORT_NGINX_DIR) / "test_server.py";
  int out = -1;
  pid_ = Spawn({"python3", script.string(), (Dir() / "www").string()}, Dir() / "server.log", &out);
  // Only the port line is read and the pipe is then closed, so later messages of the script have
  // to go to standard error, which lands in server.log. An early exit leaves the line empty and
  // the port 0.
  std::string line;
  char c = 0;
  while (::read(out, &c, 1) == 1 && c != '\n') line += c;
  ::close(out);
  port_ = std::atoi(line.c_str());
  // Printing the port may come before accepting connections, so this polls for up to 5 s. With
  // port 0 the loop is skipped.
  for (int i = 0; port_ > 0 && i < 250 && !PortAnswers(port_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (port_ <= 0 || !PortAnswers(port_)) {
    StopProcess(pid_);
    // Read before the throw, because unwinding destroys dir_ and the log with it.
    std::string log = ReadFileText(Dir() / "server.log");
    throw std::runtime_error("python3 http.server did not start: " + log);
  }
}

PythonHttpServer::~PythonHttpServer() {
  StopProcess(pid_);
}

std::string PythonHttpServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

fs::path PythonHttpServer::WriteFile(const std::string& relativePath, const std::string& content) const {
  return WriteUnder(Root(), relativePath, content);
}

}  // namespace Lumeko::Tests
