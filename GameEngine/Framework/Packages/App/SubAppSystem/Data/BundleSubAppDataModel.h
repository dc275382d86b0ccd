// The sub-package server list in memory: one SubAppModel per downloadable sub-app, in the reply's order,
// and the JSON text it is stored as in the host preference "LK_SUB_APP_PACKAGE_DATA".
//
// Texts are nullable (null stays null through a store and a load); arrays are empty by default.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::App {

using OptText = std::optional<std::string>;

class ResourceModel {
 public:
  OptText FileHash;
  std::int64_t FileSize = 0;
  std::vector<std::string> DownloadUrls;
};

class KeyResourceModel : public ResourceModel {
 public:
  OptText Key;
};

struct SubPackageFunInfo {
  std::int32_t configID = 0;
  OptText funData;  // a JSON object of integer options, such as "banner"
};

class SubAppModel {
 public:
  OptText Id;
  OptText DimensionID;
  OptText Scene;
  OptText Name;
  OptText CoverImageUrl;
  OptText VersionCode;
  OptText LowestMainVersion;
  ResourceModel DefaultResource;
  ResourceModel CodeResource;
  std::optional<SubPackageFunInfo> funInfo;  // "SubPackageFunInfo"
  std::vector<KeyResourceModel> LangResources;
  std::vector<KeyResourceModel> SegmentResources;

  // "base" and "code" when they have an address, the files of `lang`, then every segment when asked.
  std::vector<KeyResourceModel> GetDownloadFiles(const std::string& lang, bool includeAllSegments) const;
  // Every segment resource, whatever the arguments.
  std::vector<KeyResourceModel> GetSegmentFiles(const std::string& segmentName, const std::string& cacheInfo) const;
  static KeyResourceModel ResourceModel2KeyResourceModel(const ResourceModel& resourceModel, const std::string& key);
};

class BundleSubAppDataModel {
 public:
  std::vector<SubAppModel> SubApps;

  LKJsonObject ToJson() const;
  // The stored form read back; std::invalid_argument for a tree of another shape.
  static BundleSubAppDataModel FromJson(const LKJsonObject& json);
};

// Scripts reach the records (the download queue's snapshots) through general access; null texts read
// as nil.
LUMEKO_REFLECTABLE(ResourceModel);
LUMEKO_REFLECTABLE(KeyResourceModel);
LUMEKO_REFLECTABLE(SubPackageFunInfo);
LUMEKO_REFLECTABLE(SubAppModel);

}  // namespace Lumeko::App
