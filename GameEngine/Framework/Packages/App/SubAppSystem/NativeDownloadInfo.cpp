/*
 * Turns the host's JSON status text into a typed record, or null when that fails. Both Read
 * methods go through one template that hands the text to the engine's JSON mapper; the reflection
 * blocks at the end tell that mapper which key fills which member.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/NativeDownloadInfo.h"

#include <exception>

#include "Platform/Reflection/JsonUtility.h"

namespace Lumeko::App {

namespace {

template <class T>
std::shared_ptr<T> ReadRecord(const std::string& json) {
  if (json.empty()) return nullptr;
  try {
    return std::make_shared<T>(Engine::Reflection::JsonUtility::FromJson<T>(json));
  } catch (const std::exception&) {
    // A mapping error gives the same null as empty text, so callers test one case and see no
    // std::exception.
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<NativeDownloadInfo> NativeDownloadInfo::Read(const std::string& json) {
  return ReadRecord<NativeDownloadInfo>(json);
}

std::shared_ptr<NativeDownloadInfo_ios> NativeDownloadInfo_ios::Read(const std::string& json) {
  return ReadRecord<NativeDownloadInfo_ios>(json);
}

LUMEKO_REFLECT(NativeDownloadInfo) {
  using R = NativeDownloadInfo;
  r.Name("Lumeko.App.NativeDownloadInfo");
  r.Field("id", &R::id);
  r.Field("filePath", &R::filePath);
  r.Field("url", &R::url);
  r.Field("soFarBytes", &R::soFarBytes);
  r.Field("totalBytes", &R::totalBytes);
  r.Field("progress", &R::progress);
  r.Field("downloadState", &R::downloadState);
  r.Field("errorCode", &R::errorCode);
  r.Field("errorMessage", &R::errorMessage);
}

LUMEKO_REFLECT(NativeDownloadInfo_ios) {
  using R = NativeDownloadInfo_ios;
  r.Name("Lumeko.App.NativeDownloadInfo_ios");
  // progress and errorCode live in the shared base, yet each record has to list them itself.
  r.Field("progress", &R::progress);
  r.Field("state", &R::state);
  r.Field("errorCode", &R::errorCode);
}

}  // namespace Lumeko::App
