// The lazy start of a packaged module: run its bootstrapper on first use, again after a failure.
#pragma once

#include <memory>
#include <string_view>

namespace Lumeko::App::Util {

class InitUtil {
 public:
  // True at once when `initialized` is set; otherwise runs the module's bootstrapper and stores its
  // result in the flag.
  static bool CheckInit(bool& initialized, std::string_view moduleName);

  // Logs "{module}模块虽已经初始化完毕，但是{field}的值依然是Null，请检查!" when `present` is false.
  static void CheckNull(bool present, std::string_view moduleName, std::string_view fieldName);
  template <typename P>
  static void CheckNull(const P& value, std::string_view moduleName, std::string_view fieldName) {
    CheckNull(static_cast<bool>(value), moduleName, fieldName);
  }
};

}  // namespace Lumeko::App::Util
