// The desktop host's download service ("download/..." routes) over the download engine, as the phone's
// host offers it to the runtime's package downloaders.
//
//   auto downloads = HostDownloads::Install(host, dataFolder + "/host_downloads");
//
// Invariants:
//  - One job per address: "download/startDownload" runs a resumable single-stream engine job (no
//    checksum: the caller checks) into the host's own folder, under a name made of the address, so a
//    start after a killed run (restart false) resumes its bytes; a start while the job runs keeps it; a
//    start after it ended starts anew; restart true drops the kept bytes first.
//  - The caller's filePath only ever holds a whole file: the job's file is renamed to it when complete.
//  - Status ({"id","filePath","url","soFarBytes","totalBytes","progress","downloadState","errorCode",
//    "errorMessage"}): 1 with the percent while running, 5 with 100 once filePath is complete, 4 with
//    errorCode -999 (connection), 408 (idle time-out) or the HTTP status. Found by address or by
//    filePath ("download/getDownloadInfoByFilePath" also takes an address: the runtime sends one there
//    when its address test refuses it); an unknown one is a failed request.
//  - Main thread only (the protocol is answered on the caller's thread, the jobs run on the main loop).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadDetail.h"
#include "Player/Host/DesktopHost.h"

namespace Player::Host {

class HostDownloads : public std::enable_shared_from_this<HostDownloads> {
 public:
  using NetChange = HostProfile::NetChange;

  // Installs the routes on `host`; the service must outlive the host's use of them.
  static std::shared_ptr<HostDownloads> Install(DesktopHost& host, std::string folder,
                                                std::optional<NetChange> netChange = std::nullopt);
  // The service alone, for another host (the tests' fake host) to answer its routes with.
  static std::shared_ptr<HostDownloads> Create(std::string folder, std::optional<NetChange> netChange = std::nullopt);

  // The route handlers, query (JSON arguments) to envelope.
  std::string Start(const std::string& query);
  std::string Cancel(const std::string& query, bool byUrl);
  std::string Info(const std::string& query, bool byUrl);

  // Called with the new network type when the planned change happens.
  std::function<void(const std::string& networkType)> onNetworkChange;

  // The file a job for `url` keeps its bytes in.
  std::string PartPath(const std::string& url) const;

 private:
  struct Job;
  HostDownloads(std::string folder, std::optional<NetChange> netChange);
  std::shared_ptr<Job> Find(const std::string& key, bool byUrl);
  void Begin(const std::shared_ptr<Job>& job);
  void OnProgress(const std::shared_ptr<Job>& job);
  void OnComplete(const std::shared_ptr<Job>& job, bool ok);
  static std::string StatusJson(const Job& job);

  std::string folder_;
  std::optional<NetChange> netChange_;
  bool netChanged_ = false;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;  // by address
  int nextId_ = 0;
};

}  // namespace Player::Host
