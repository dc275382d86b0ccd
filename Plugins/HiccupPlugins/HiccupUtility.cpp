/*
 * Packs each call's values into a JSON object and hands it to OpenProtocol::Invoke under a fixed
 * route name. It holds no state and checks nothing, so conditions belong to the caller:
 * HiccupAgent sends user ids and reports only once initialised, but log lines at any time. The
 * route and key strings are what the host receives, so a change here has to be matched there.
 */
#include "Plugins/HiccupPlugins/HiccupUtility.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace J = Lumeko::Modules::Native::HostJson;
using Lumeko::Modules::Native::OpenProtocol;

void HiccupUtility::SetUserId(const std::string& userId) {
  OpenProtocol::Invoke("hiccup/setUserId", J::Object({{"userId", J::String(userId)}}));
}

void HiccupUtility::PrintLog(int logType, const std::string& message) {
  OpenProtocol::Invoke("hiccup/printLog", J::Object({{"logType", J::Int(logType)}, {"message", J::String(message)}}));
}

void HiccupUtility::ReportException(const std::string& name, const std::string& reason, const std::string& stacktrace,
                                    int type) {
  OpenProtocol::Invoke("hiccup/reportException", J::Object({{"type", J::Int(type)},
                                                             {"name", J::String(name)},
                                                             {"reason", J::String(reason)},
                                                             {"stacktrace", J::String(stacktrace)}}));
}

void HiccupUtility::PutUserData(const std::string& key, const std::string& value) {
  OpenProtocol::Invoke("hiccup/putUserData", J::Object({{"key", J::String(key)}, {"value", J::String(value)}}));
}
