// The host's list of installed and opened modules ("child_package_list") in memory, with the merge rules
// for folding a newer record into it.
//
// Invariants: a merge never clears a field (an empty field of the newer record changes nothing), never
// changes an id, and never removes a record; a record keeps its place in the list once it is there.
#pragma once

#include <string>
#include <vector>

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::SubAppSys {

// One module record; every field is a text, empty by default. Written in this member order.
struct StorageInfo {
  std::string id;
  std::string name;
  std::string timestamp;  // whole seconds since 1970 UTC of the last entry
  std::string iconPath;
  std::string subpkgPath;    // "|"-joined
  std::string subsoundPath;  // "|"-joined
  std::string parent;
  std::string isOpen;  // "1" or "0"

  // Folds a newer record into this one.
  void Merge(const StorageInfo& info);

  LKJsonObject ToJson() const;
  // Members by name, missing ones empty; a scalar member becomes its text. std::invalid_argument for a
  // value that is no JSON object or a member that is an array or object.
  static StorageInfo FromJson(const LKJsonObject& json);
};

class StorageData {
 public:
  std::vector<StorageInfo> storageInfos;

  // The first record with that id, or null.
  StorageInfo* GetStorageInfo(const std::string& id);
  // Replaces the first record with the same id, or appends.
  void AddStorageInfo(const StorageInfo& info);
  // str1 when str2 is already one of its separator-split parts, else str1 + separator + str2.
  static std::string JionPath(const std::string& str1, const std::string& str2, const std::string& separator);

  // The list as the host keeps it: a JSON array of records.
  std::string ToJsonText() const;
  // An absent, empty or blank text is the empty list. std::invalid_argument (or the JSON library's
  // error) for a text that is not a JSON array of records.
  static StorageData FromJsonText(const std::string& text);
};

}  // namespace Lumeko::SubAppSys
