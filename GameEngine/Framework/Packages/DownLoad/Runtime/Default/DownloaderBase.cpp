/*
 * Records the first failure of a transfer and turns caught exceptions into an error type and
 * message. A caught exception goes through KindOf to Error, which stores it in the shared Failure
 * and then marks the transfer done. Progress is worked out from the byte counts that the derived
 * downloader supplies.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloaderBase.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::DownLoad::Default {

bool DownloaderBase::Failure::Record(ErrorType type, std::string message, int code, bool entityChanged) {
  std::lock_guard lock(lock_);
  // Keeps type, status and entityChanged from one and the same failure: after an HttpError with
  // 404, a later time-out changes none of them.
  if (exception_) return false;
  exception_ = std::make_shared<DownloadErrorException>(type, std::move(message));
  if (type == ErrorType::HttpError) httpCode_ = code;
  entityChanged_ = entityChanged;
  return true;
}

DownloadError DownloaderBase::Failure::Exception() const {
  std::lock_guard lock(lock_);
  return exception_;
}

int DownloaderBase::Failure::HttpCode() const {
  std::lock_guard lock(lock_);
  return httpCode_;
}

bool DownloaderBase::Failure::EntityChanged() const {
  std::lock_guard lock(lock_);
  return exception_ && entityChanged_;
}

DownloaderBase::DownloaderBase() : bufferSize_(DL::downloadBufferSize) {}

float DownloaderBase::Progress() const {
  // Tested before the size, so a finishing transfer of unknown size also shows 1 instead of 0.
  if (finishing_) return 1.0f;
  const std::int64_t size = EntitySize();
  if (size <= 0) return 0.0f;
  // Divided as doubles because a float cannot hold large byte counts exactly; 300 of 1200 bytes
  // gives 0.25.
  return static_cast<float>(static_cast<double>(HeldBytes()) / static_cast<double>(size));
}

void DownloaderBase::Error(ErrorType type, std::string message, int code) {
  failure_->Record(type, std::move(message), code);
  // Set after recording, so whoever sees the transfer done also finds its failure. It is set even
  // when an earlier failure won.
  isDone_ = true;
}

void DownloaderBase::Error(std::exception_ptr caught, const DownloadTokens* tokens) {
  auto [type, message] = KindOf(caught, tokens);
  Error(type, std::move(message));
}

std::pair<ErrorType, std::string> DownloaderBase::KindOf(std::exception_ptr caught, const DownloadTokens* tokens) {
  try {
    // Rethrown so that the catch clauses can sort it by type; the general std::exception clause
    // has to stay behind the specific ones.
    std::rethrow_exception(caught);
  } catch (const Engine::Async::OperationCanceledException& e) {
    if (tokens && tokens->IsActivelyCancelled(e.Token())) return {ErrorType::Cancelled, "下载被取消"};
    return {ErrorType::Timeout, "请求超时"};
  } catch (const ObjectDisposedException& e) {
    return {ErrorType::Cancelled, "当前下载任务被主动或被动取消 :" + Engine::DemangledName(typeid(e)) + ": " + e.what()};
  } catch (const IOException& e) {
    return {ErrorType::StorageIOError, e.what()};
  } catch (const std::exception& e) {
    return {ErrorType::InternalError, e.what()};
  } catch (...) {
    return {ErrorType::InternalError, Engine::ExceptionText(caught)};
  }
}

}  // namespace Lumeko::DownLoad::Default
