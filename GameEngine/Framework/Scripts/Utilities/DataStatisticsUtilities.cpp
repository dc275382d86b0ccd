/*
 * Turns game events into JSON messages and hands them to the host through OpenProtocol::Invoke.
 * One SendDataStatistics call feeds two routes, the described event with the age request and the
 * plain var1 to var3 record, while map tracking goes out on a route of its own. No state is kept
 * between calls, and empty texts decide what is left out or whether anything is sent.
 */
#include "GameEngine/Framework/Scripts/Utilities/DataStatisticsUtilities.h"

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace Lumeko::Framework::Utilities {

namespace J = Modules::Native::HostJson;
using Modules::Native::OpenProtocol;

void DataStatisticsUtilities::SendDataStatistics(const std::string& eventId, const std::string& eventName,
                                                 const std::string& first, const std::string& second) {
  if (first.empty() && !second.empty()) return;
  // "a" and "b" give "a,b", and "a" alone gives "a". With both empty the event still goes out with
  // an empty description.
  std::string description = second.empty() ? first : first + "," + second;
  SendEventWithAge(eventId, description, eventName);
  // The id becomes var1, so `first` and `second` travel as var2 and var3.
  RecordEvent(eventId, first, second);
}

void DataStatisticsUtilities::SendEventWithAge(const std::string& name, const std::string& description,
                                               const std::string&) {
  // The switch covers this route and the age request only; RecordEvent does not look at it.
  if (!ENABLED_DS_UMENG) return;
  // The age only serves the on-screen tip, which stays off; the host still sees the request.
  SubAppSys::SubAppSysUtility::GetAge4Umeng();
  OpenProtocol::Invoke("analysis/sendEventUMengWithAge",
                       J::Object({{"eventName", J::String(name)}, {"eventDescription", J::String(description)}}));
}

void DataStatisticsUtilities::RecordEvent(const std::string& first, const std::string& second, const std::string& third) {
  if (first.empty()) return;
  J::Members members{{"var1", J::String(first)}};
  // Nested so that there is no gap in the numbering: ("id", "", "x") sends var1 alone.
  if (!second.empty()) {
    members.emplace_back("var2", J::String(second));
    if (!third.empty()) members.emplace_back("var3", J::String(third));
  }
  OpenProtocol::Invoke("analysis/quelinRecordEvent", J::Object(std::move(members)));
}

void DataStatisticsUtilities::StartTrackMap(const std::string& first, const std::string& second,
                                            const std::shared_ptr<LKJsonObject>& object) {
  if (first.empty() || second.empty()) return;
  J::Members members{{"var1", J::String(first)}, {"var2", J::String(second)}};
  // The member is left out altogether when no object is given, not sent as null or empty text.
  if (object) members.emplace_back("json", J::String(J::Write(object)));
  OpenProtocol::Invoke("analysis/quelinStartTrackMap", J::Object(std::move(members)));
}

}  // namespace Lumeko::Framework::Utilities
