// The desktop host's download jobs: engine downloads into the host's folder, renamed when complete.
#include "Player/Host/HostDownloads.h"

#include <cerrno>
#include <climits>
#include <filesystem>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Log/Debug.h"

namespace fs = std::filesystem;

namespace Player::Host {

namespace J = Lumeko::Modules::Native::HostJson;
using Lumeko::DownLoad::DL;
using Lumeko::DownLoad::ErrorType;

// One download, kept in jobs_ under its URL. The bytes collect in `part` and move to `filePath`
// only on success, so a file at the target path is never a half-written one from a running job.
struct HostDownloads::Job {
  std::string id;
  std::string url;
  std::string filePath;
  std::string part;
  std::shared_ptr<Lumeko::DownLoad::IDownloadDetail> detail;
  int state = 1;  // 1 running, 4 failed, 5 complete
  int errorCode = 0;
  std::string errorMessage;
  int progress = 0;
  std::int64_t soFarBytes = 0;
  std::int64_t totalBytes = 0;
  std::optional<int> forcedError;  // a failure the host decided (a planned loss of connection)
  // A server without byte ranges cannot resume: the job then fetches the whole file as one stream.
  bool wholeStream = false;
  std::shared_ptr<Lumeko::DownLoad::IDownloadDetail> refused;  // kept alive past its own callback
};

namespace {

std::string Text(const J::Data& args, const char* name) { return J::AsText(J::Member(args, name)).value_or(""); }

// A file that is missing or cannot be queried counts as 0 bytes, which suits a job that has not
// written anything yet.
std::int64_t SizeOf(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

// Caps large sizes instead of letting the cast wrap: 3,000,000,000 bytes are reported as
// 2,147,483,647.
std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); }

// The engine's failure as the phone's host reports it.
int HostErrorCode(const Lumeko::DownLoad::IDownloadDetail& detail) {
  auto e = detail.Exception();
  if (!e) return -1;
  switch (e->GetErrorType()) {
    case ErrorType::Timeout: return 408;
    // The host cancels only through Cancel, which forgets the job: an engine cancel it did not ask for
    // is the idle time-out of a one-stream download.
    case ErrorType::Cancelled: return 408;
    case ErrorType::NetworkError: return -999;
    // The server's own status is passed on, such as 404; when no status was recorded the code is
    // -1.
    case ErrorType::HttpError: return detail.HttpCode() ? detail.HttpCode() : -1;
    default: return -1;
  }
}

}  // namespace

HostDownloads::HostDownloads(std::string folder, std::optional<NetChange> netChange)
    : folder_(std::move(folder)), netChange_(std::move(netChange)) {}

std::shared_ptr<HostDownloads> HostDownloads::Create(std::string folder, std::optional<NetChange> netChange) {
  return std::shared_ptr<HostDownloads>(new HostDownloads(std::move(folder), std::move(netChange)));
}

std::shared_ptr<HostDownloads> HostDownloads::Install(DesktopHost& host, std::string folder,
                                                      std::optional<NetChange> netChange) {
  auto s = Create(std::move(folder), std::move(netChange));
  std::weak_ptr<HostDownloads> weak = s;
  // Wraps a handler so that it first takes a strong reference to the service. The service then
  // lives through the call, and a route left behind after its end answers with a failure.
  auto route = [weak](std::function<std::string(HostDownloads&, const std::string&)> f) {
    return [weak, f](const std::string& q) {
      auto self = weak.lock();
      return self ? f(*self, q) : DesktopHost::Failure("the download service has stopped");
    };
  };
  host.AddRoute("download/startDownload", route([](HostDownloads& d, const std::string& q) { return d.Start(q); }));
  host.AddRoute("download/cancelByUrl", route([](HostDownloads& d, const std::string& q) { return d.Cancel(q, true); }));
  host.AddRoute("download/cancelByFilePath",
                route([](HostDownloads& d, const std::string& q) { return d.Cancel(q, false); }));
  host.AddRoute("download/getDownloadInfoByUrl",
                route([](HostDownloads& d, const std::string& q) { return d.Info(q, true); }));
  host.AddRoute("download/getDownloadInfoByFilePath",
                route([](HostDownloads& d, const std::string& q) { return d.Info(q, false); }));
  // Holds the host by reference, so the host must outlive any progress callback that can still
  // report a network change.
  s->onNetworkChange = [&host](const std::string& type) { host.SetNetworkType(type); };
  return s;
}

// The name is derived from the URL alone, as 32 hex digits plus ".part". The same URL finds its
// partial file again in a later run, even with another target path, and characters a file name
// cannot hold do not matter.
std::string HostDownloads::PartPath(const std::string& url) const {
  auto digest = Engine::Crypto::Digest::Md5(Engine::Crypto::AsBytes(url));
  return (fs::path(folder_) / (Engine::Crypto::Digest::ToHex(digest) + ".part")).string();
}

std::string HostDownloads::Start(const std::string& query) {
  J::Data args = query.empty() ? nullptr : J::Parse(query);
  std::string url = Text(args, "url"), filePath = Text(args, "filePath");
  bool restart = J::AsBool(J::Member(args, "restart"));
  if (url.empty() || filePath.empty()) return DesktopHost::Failure("startDownload needs url and filePath");
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(url);
    if (it != jobs_.end()) {
      // A second start of a running URL does not download twice; it only redirects the finished
      // file to the newest path.
      if (it->second->state == 1 && !restart) {
        it->second->filePath = filePath;
        return DesktopHost::Success("");
      }
      // Reached for a finished or failed job, or on restart. The old transfer is disposed before a
      // new job takes its place under the same URL; the part file stays unless restart is set.
      if (it->second->detail) it->second->detail->Dispose();
      jobs_.erase(it);
    }
    job = std::make_shared<Job>();
    job->id = std::to_string(++nextId_);
    job->url = url;
    job->filePath = filePath;
    job->part = PartPath(url);
    jobs_[url] = job;
  }
  if (restart) {
    std::error_code ec;
    // The part and its ".head" companion go together, so that a restart does not pick up from old
    // bytes.
    fs::remove(job->part, ec);
    fs::remove(job->part + ".head", ec);
  }
  Begin(job);
  // Success means the job was registered. If Begin could not start it, the caller learns so from
  // Info, as state 4.
  return DesktopHost::Success("");
}

// Starts the transfer of a job; OnComplete calls it a second time, with wholeStream set, when the
// server refuses ranges.
void HostDownloads::Begin(const std::shared_ptr<Job>& job) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // Resumable, one stream, no checksum: the runtime checks the archive itself.
  auto options = std::make_shared<Lumeko::DownLoad::ComplexDownloadOptions>(!job->wholeStream);
  job->detail = DL::DownloadFile(job->url, job->part, options);
  if (!job->detail) {
    job->state = 4;
    job->errorCode = -1;
    job->errorMessage = "the download module did not start";
    return;
  }
  // The job owns the detail and the detail holds these callbacks, so a strong capture of the job
  // would make a cycle that is never freed. Callbacks that come after the job or the service is
  // gone do nothing.
  std::weak_ptr<HostDownloads> weak = weak_from_this();
  std::weak_ptr<Job> weakJob = job;
  job->detail->SetCallbacks(
      [weak, weakJob](float) {
        auto self = weak.lock();
        auto j = weakJob.lock();
        if (self && j) self->OnProgress(j);
      },
      [weak, weakJob](bool ok) {
        auto self = weak.lock();
        auto j = weakJob.lock();
        if (self && j) self->OnComplete(j, ok);
      });
}

void HostDownloads::OnProgress(const std::shared_ptr<Job>& job) {
  if (job->state != 1 || !job->detail) return;
  job->progress = static_cast<int>(job->detail->Progress() * 100);
  // Counted from the part file on disk, so bytes kept from an earlier attempt are included.
  job->soFarBytes = SizeOf(job->part);
  // The planned network change needs a matching URL and enough bytes on disk: with atBytes 1000,
  // it happens at the first progress report that finds 1000 or more.
  if (!netChange_ || netChanged_ || netChange_->url != job->url || job->soFarBytes < netChange_->atBytes) return;
  // Set before the callback, so the change happens once even if the callback leads to another
  // progress report.
  netChanged_ = true;
  if (onNetworkChange) onNetworkChange(netChange_->networkType);
  if (netChange_->failTransfer) {
    // Recorded before Stop, so that a completion raised by stopping is already reported as the
    // lost connection.
    job->forcedError = -999;
    job->detail->Stop();
  }
}

void HostDownloads::OnComplete(const std::shared_ptr<Job>& job, bool ok) {
  if (job->state != 1) return;
  auto e0 = ok ? nullptr : job->detail->Exception();
  // Falls back to one stream when the engine says the option is not supported. Since wholeStream
  // is then set, this happens at most once per job, and a planned loss of connection does not
  // trigger it.
  if (!job->forcedError && !job->wholeStream && e0 && e0->GetErrorType() == ErrorType::OptionNotSupported) {
    job->wholeStream = true;
    // Begin overwrites job->detail while that object's own callback is still running; this second
    // reference keeps it from being destroyed under it.
    job->refused = job->detail;
    std::error_code ec;
    fs::remove(job->part, ec);
    fs::remove(job->part + ".head", ec);
    // The state stays 1 throughout, so a caller asking for status sees one running job and not the
    // refusal.
    Begin(job);
    return;
  }
  // A forced error wins even when the engine finished the file before the stop took effect.
  if (!ok || job->forcedError) {
    job->state = 4;
    job->errorCode = job->forcedError.value_or(HostErrorCode(*job->detail));
    auto e = job->detail->Exception();
    job->errorMessage = job->forcedError ? "connection lost" : (e ? e->Message() : "download failed");
    return;
  }
  try {
    fs::create_directories(fs::path(job->filePath).parent_path());
    std::error_code ec;
    // The error_code form lets a failed rename go on to the copy below; the other file calls in
    // this block throw and end in the catch.
    fs::rename(job->part, job->filePath, ec);
    if (ec) {
      // Another file system (the cache on tmpfs, say): copied whole, then the part goes.
      Engine::Files::ReplaceFileWithCopy(job->filePath, job->part);
      fs::remove(job->part);
    }
    // Set only once the file is at its final path, so state 5 tells the caller it can be opened.
    job->state = 5;
    job->progress = 100;
    job->totalBytes = job->soFarBytes = SizeOf(job->filePath);
  } catch (const std::exception& e) {
    job->state = 4;
    job->errorCode = -1;
    job->errorMessage = e.what();
    Engine::Debug::LogWarning(std::string("host download: ") + e.what());
  }
}

// The map is keyed by URL, so a path needs a scan; if two jobs share a path, the first in map
// order is returned. The shared pointer keeps the job alive after the lock is released.
std::shared_ptr<HostDownloads::Job> HostDownloads::Find(const std::string& key, bool byUrl) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(key);
  if (it != jobs_.end()) return it->second;
  if (byUrl) return nullptr;
  for (auto& [url, job] : jobs_)
    if (job->filePath == key) return job;
  return nullptr;
}

std::string HostDownloads::Cancel(const std::string& query, bool byUrl) {
  J::Data args = query.empty() ? nullptr : J::Parse(query);
  std::string key = Text(args, byUrl ? "url" : "filePath");
  auto job = Find(key, byUrl);
  if (!job) return DesktopHost::Failure("no download of " + key);
  // The transfer is disposed before the job is forgotten. A later Info finds no download, rather
  // than a cancelled one.
  if (job->detail) job->detail->Dispose();
  {
    std::lock_guard lock(mutex_);
    // Erased by the job's own URL, since the key given may have been a file path.
    jobs_.erase(job->url);
  }
  // Covers the partial data only; a file already moved to filePath stays. Without the flag the
  // part is kept for a later start of the same URL.
  if (J::AsBool(J::Member(args, "deleteFile"))) {
    std::error_code ec;
    fs::remove(job->part, ec);
    fs::remove(job->part + ".head", ec);
  }
  return DesktopHost::Success("");
}

std::string HostDownloads::Info(const std::string& query, bool byUrl) {
  J::Data args = query.empty() ? nullptr : J::Parse(query);
  std::string key = Text(args, byUrl ? "url" : "filePath");
  auto job = Find(key, byUrl);
  if (!job) return DesktopHost::Failure("no download of " + key);
  // A running job is measured at the moment of asking, not at its last callback; a finished one
  // reports its stored figures.
  if (job->state == 1 && job->detail) {
    job->progress = static_cast<int>(job->detail->Progress() * 100);
    job->soFarBytes = SizeOf(job->part);
    // The total is estimated from the share done: 500 bytes at 25 percent give 500 * 100 / 25 =
    // 2000. At 0 percent the division is skipped and the earlier total stays.
    if (job->progress > 0) job->totalBytes = job->soFarBytes * 100 / job->progress;
    // A running job reads 100 only once its file is in place.
    if (job->progress >= 100) job->progress = 99;
  }
  return DesktopHost::Success(StatusJson(*job));
}

// Info puts this text into the envelope's data as a string, so the reader parses twice: first the
// envelope, then the status.
std::string HostDownloads::StatusJson(const Job& job) {
  return J::Write(J::Object({{"id", J::String(job.id)},
                             {"filePath", J::String(job.filePath)},
                             {"url", J::String(job.url)},
                             {"soFarBytes", J::Int(Clamp32(job.soFarBytes))},
                             {"totalBytes", J::Int(Clamp32(job.totalBytes))},
                             {"progress", J::Int(job.progress)},
                             {"downloadState", J::Int(job.state)},
                             {"errorCode", J::Int(job.errorCode)},
                             {"errorMessage", J::String(job.errorMessage)}}));
}

}  // namespace Player::Host
