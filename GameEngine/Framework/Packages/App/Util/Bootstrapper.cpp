// Bootstrap registry and the lazy-start check.
#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"

#include <exception>

#include "GameEngine/Framework/Packages/App/Util/InitUtil.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::App::Util {

namespace {
// Built on first call, so registration works even during static initialisation. std::less<> lets
// Execute search by string_view without building a string.
std::map<std::string, std::shared_ptr<IBootstrapper>, std::less<>>& Dict() {
  static std::map<std::string, std::shared_ptr<IBootstrapper>, std::less<>> dict;
  return dict;
}
}  // namespace

void Bootstrapper::AddBootstrapper(std::string_view moduleName, std::shared_ptr<IBootstrapper> bootstrapper) {
  Dict()[std::string(moduleName)] = std::move(bootstrapper);
}

bool Bootstrapper::Execute(std::string_view moduleName) {
  auto it = Dict().find(moduleName);
  // A null routine stored under the name is treated like an unknown name.
  if (it == Dict().end() || !it->second) {
    Engine::Debug::LogError("无法找到名为" + std::string(moduleName) + "的bootstrapper!");
    return false;
  }
  auto routine = it->second;  // the routine may replace its own registration
  try {
    routine->Execute();
    return true;
  } catch (...) {
    Engine::Debug::LogException(std::current_exception());
    return false;
  }
}

void Bootstrapper::ClearForTests() { Dict().clear(); }

// The caller owns the flag. After a failure it stays false, so the next call runs the routine
// again; once true, the registry is no longer consulted.
bool InitUtil::CheckInit(bool& initialized, std::string_view moduleName) {
  if (initialized) return true;
  initialized = Bootstrapper::Execute(moduleName);
  return initialized;
}

// Only logs: nothing is thrown, so the caller carries on with the missing field and has to cope
// with it.
void InitUtil::CheckNull(bool present, std::string_view moduleName, std::string_view fieldName) {
  if (present) return;
  Engine::Debug::LogError(std::string(moduleName) + "模块虽已经初始化完毕，但是" + std::string(fieldName) +
                          "的值依然是Null，请检查!");
}

}  // namespace Lumeko::App::Util
