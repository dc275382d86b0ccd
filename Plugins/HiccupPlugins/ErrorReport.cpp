/*
 * Keeps one process-wide list of text pieces and tells whether a log line contains one, which
 * makes HiccupAgent drop that line before parsing it.
 */
#include "Plugins/HiccupPlugins/ErrorReport.h"

#include <algorithm>

std::vector<std::string>& ErrorReport::errors() {
  static std::vector<std::string> list{"[HiccupAgent] <Log>", "[EGL] Unable to acquire context: EGL_BAD_",
                                       "[EGL] Failed to create window surface: EGL_BAD_"};
  return list;
}

bool ErrorReport::IsFilter(const std::string& text) {
  return std::any_of(errors().begin(), errors().end(),
                     [&](const std::string& e) { return text.find(e) != std::string::npos; });
}

// A text already listed is not added twice. An empty text would match every line.
void ErrorReport::SetErrorRegularFilter(const std::string& text) {
  if (std::find(errors().begin(), errors().end(), text) == errors().end()) errors().push_back(text);
}
