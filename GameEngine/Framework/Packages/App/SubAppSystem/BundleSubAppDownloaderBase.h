// The batch of the per-entry package downloaders: the module's out-of-date entries ("base", "code",
// the current language) one at a time: download the entry's archive (the per-file step of a
// subclass), unpack it into the module folder, record its hash in the module's "app.version.json".
//
// Invariants:
//  - The record follows the batch: the entry under way has an empty hash and the record reads not done;
//    an entry whose archive is unpacked has the server's hash; the last one marks the record done. So
//    nothing half-installed reads as complete, and the next batch fetches exactly what is missing.
//  - A batch with "base" out of date deletes the module folder first and then takes every entry.
//  - An error escaping the batch is reported like any failure (one completion).
//  - The running batch co-owns the downloader (see BundleSubAppDownloaderCore).
//  - Main thread only; archives are checked and unpacked on a worker and the batch resumes on the main
//    loop.
#pragma once

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderCore.h"

namespace Lumeko::App {

class BundleSubAppDownloaderBase : public BundleSubAppDownloaderCore {
 public:
  BundleSubAppDownloaderBase(std::string subAppId, std::string resRoot);

  void SetSetpCallbacks(StepCallback startStep, StepCallback completeStep) override;
  // Stop, then onProgress, onComplete and onCompleteStep are dropped (onStartStep stays).
  void Dispose() override;
  // Cancel, then the failure Cancelled "下载被主动取消".
  void Stop() override;

  // The per-file step: puts the entry's archive into zipFiles; false ends the batch (the step has
  // reported). The base answers true at once.
  virtual Engine::Async::Task<bool> DownFileAsync(std::string subAppId, std::string resRoot, KeyResourceModel entry);
  virtual bool IsCancel() const { return false; }
  virtual void Cancel() {}

  // Writes one entry's hash into the record of `resRoot` ("base" also takes the server's versions);
  // false (logged, the error kept for the report) when the write fails.
  bool SaveMD5(const std::string& resRoot, const std::string& key, const std::string& hash, bool isDownloadDone = false);
  // Unpacks one archive into `dir` and deletes it; false after reporting the failure (the archive stays).
  Engine::Async::Task<bool> UnzipFile(std::string filePath, std::string dir);

  void UpdateIntertStatus() { LastIntertStatus = GetIntertStatus(); }
  // Wi-Fi at batch start and mobile now.
  bool IsChangeInternet() const { return LastIntertStatus == 2 && GetIntertStatus() == 1; }

  std::int32_t TimeStep = 100;  // ms between polls of the per-file step
  float PercentStep = 0.01f;    // smallest rise of Progress that is reported
  std::int32_t LastIntertStatus = 0;

 protected:
  StepCallback onStartStep;
  StepCallback onCompleteStep;

 private:
  Engine::Async::Task<> RunBatch() override;
  void RefillEntries();

  Failure lastSaveError_;
};

}  // namespace Lumeko::App
