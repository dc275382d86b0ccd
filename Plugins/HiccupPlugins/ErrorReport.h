// Texts whose log lines are never reported (ordinal substring test). The list only grows.
#pragma once

#include <string>
#include <vector>

class ErrorReport {
 public:
  static std::vector<std::string>& errors();
  static bool IsFilter(const std::string& text);
  static void SetErrorRegularFilter(const std::string& text);
};
