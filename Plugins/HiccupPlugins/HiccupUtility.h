// The crash-report routes of the host protocol ("hiccup/..."); replies are ignored.
#pragma once

#include <string>

class HiccupUtility {
 public:
  static void SetUserId(const std::string& userId);
  static void PrintLog(int logType, const std::string& message);
  static void ReportException(const std::string& name, const std::string& reason, const std::string& stacktrace,
                              int type);
  static void PutUserData(const std::string& key, const std::string& value);
};
