// Statistics events sent to the host as "analysis/..." routes; replies are ignored.
#pragma once

#include <memory>
#include <string>

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Framework::Utilities {

class DataStatisticsUtilities {
 public:
  static constexpr bool ENABLE_ADB_LOG = false;
  static constexpr bool ENABLED_DS_UMENG = true;
  static constexpr bool ENABLED_EI_EXPERIENCE = false;
  static constexpr int MAX_EXPERICE_TIP_COUNT = 20;

  // Nothing when `first` is empty and `second` is not; the description is first[,second].
  static void SendDataStatistics(const std::string& eventId, const std::string& eventName, const std::string& first,
                                 const std::string& second);
  static void SendEventWithAge(const std::string& name, const std::string& description, const std::string& explanation);
  // Members var1..var3 up to the first empty text; nothing when the first is empty.
  static void RecordEvent(const std::string& first, const std::string& second, const std::string& third);
  // Nothing when either text is empty; `json` is the object's JSON text, when one is given.
  static void StartTrackMap(const std::string& first, const std::string& second,
                            const std::shared_ptr<LKJsonObject>& object = nullptr);
};

}  // namespace Lumeko::Framework::Utilities
