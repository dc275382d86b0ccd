/*
 * Implements the download facade and the bootstrapper that fills it. Each operation first goes
 * through CheckInit, which may run Bootstrapper::Execute, and then forwards to the manager held in
 * a static slot, answering an empty value if the slot is null. The slots are shared by the whole
 * process and can also be set through SetInstance.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"

#include "GameEngine/Framework/Packages/App/Util/InitUtil.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifiers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloadDetail.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadQueue.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadStatistics.h"

namespace Lumeko::DownLoad {

using Lumeko::App::Util::InitUtil;

bool DL::CheckInit() {
  // The null checks run on each call after a successful start, so a slot later set to null keeps
  // being logged. _simpleDownloader is left out because Execute does not install one.
  if (InitUtil::CheckInit(_initialized, "DL")) {
    InitUtil::CheckNull(_statistics, "DL", "_statistics");
    InitUtil::CheckNull(_complexDownloader, "DL", "_complexDownloader");
    InitUtil::CheckNull(_queueDownloader, "DL", "_queueDownloader");
  }
  return _initialized;
}

std::shared_ptr<IDownloadDetail> DL::DownloadFile(const std::string& url, const std::string& destPath,
                                                  std::shared_ptr<ComplexDownloadOptions> options) {
  // The second test covers a slot emptied after the start; CheckInit merely logs that and still
  // returns true.
  if (!CheckInit() || !_complexDownloader) return nullptr;
  return _complexDownloader->DownloadComplex(url, destPath, std::move(options));
}

std::shared_ptr<IDownloadQueue> DL::QueueFiles(std::vector<QueueItem> items, const std::string& defaultDirectory,
                                               std::shared_ptr<ComplexDownloadOptions> defaultOptions) {
  if (!CheckInit() || !_queueDownloader) return nullptr;
  return _queueDownloader->Queue(std::move(items), defaultDirectory, std::move(defaultOptions));
}

std::int64_t DL::GetSize(const std::string& url) {
  if (!CheckInit() || !_simpleDownloader) return 0;
  return _simpleDownloader->GetSize(url);
}

std::optional<std::vector<std::uint8_t>> DL::GetBytes(const std::string& url) {
  if (!CheckInit() || !_simpleDownloader) return std::nullopt;
  return _simpleDownloader->DownloadBytes(url);
}

// The bytes are taken over unchanged, without any character set conversion. An empty body gives an
// empty string, whereas a missing result gives nullopt.
std::optional<std::string> DL::GetString(const std::string& url) {
  auto bytes = GetBytes(url);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::shared_ptr<IDownloadDetailResult> DL::GetUrlDetail(const std::string& url) {
  if (!CheckInit() || !_simpleDownloader) return nullptr;
  return _simpleDownloader->DownloadBytesDetail(url);
}

// Clearing the flag makes the next operation run the bootstrapper again. The numbers repeat the
// initialisers in DL.h and must be changed together with them. The checksum registry is not
// touched.
void DL::ResetForTests() {
  _statistics.reset();
  _complexDownloader.reset();
  _simpleDownloader.reset();
  _queueDownloader.reset();
  _initialized = false;
  defaultRequestTimeout = 30.0f;
  downloadBufferSize = 100000;
  lowSpeedLimit = 1024;
  lowSpeedTime = 60.0f;
}

// Overwrites three slots, so a statistics, complex or queue instance set before the first use is
// lost; call CheckInit first, then SetInstance. A simple manager set early survives.
void Bootstrapper::Execute() {
  using namespace Lumeko::DownLoad::Default;
  DL::_statistics = DownloadStatistics::Ins();
  DL::_complexDownloader = std::make_shared<DownloadManagerComplex>();
  DL::_queueDownloader = std::make_shared<DownloadManagerQueue>();
  ChecksumVerifyRegistry::Register<ChecksumVerifierMD5>("md5");
  ChecksumVerifyRegistry::Register<ChecksumVerifierSHA1>("sha1");
  ChecksumVerifyRegistry::Register<ChecksumVerifierCRC32>("crc32");
}

}  // namespace Lumeko::DownLoad
