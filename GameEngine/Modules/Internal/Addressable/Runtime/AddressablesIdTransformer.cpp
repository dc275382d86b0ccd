/*
 * Routes the catalog system's id lookups through one process-wide list of transformers. Each
 * registration puts the static hook in place again and extends the list, which the hook then walks
 * from the oldest entry on. The list has no lock, so registration and lookups must not overlap.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesIdTransformer.h"

#include <algorithm>
#include <cstdio>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "Platform/Addressables/Addressables.h"

namespace Lumeko::Modules::Addressable {

namespace {
struct State {
  bool inited = false;
  std::vector<std::shared_ptr<ICustomIdTransormer>> transformers;
};
State& S() {
  static State s;
  return s;
}
const std::shared_ptr<Log::ILog>& L() {
  static auto log = Log::LogManager::GetTypeLogger("Lumeko.Modules.Addressable.AddressablesIdTransformer");
  return log;
}
}  // namespace

void AddressablesIdTransformer::AddTransformer(std::shared_ptr<ICustomIdTransormer> transformer) {
  auto current = Engine::Addressables::Addressables::InternalIdTransformFunc();
  // On the first registration a foreign or absent hook is expected, so only a mismatch after that
  // is logged; either way the hook is taken back below.
  if (current != &AddressablesIdTransformer::Transform && S().inited) {
    char name[32];
    std::snprintf(name, sizeof name, "%p", reinterpret_cast<void*>(current));
    L()->Error("");
    L()->Error(std::string("Addressables.InternalIdTransformFunc 内部ID转换函数已被其他代码覆盖，请检查代码！当前函数: ") + name);
  }
  S().inited = true;
  Engine::Addressables::Addressables::SetInternalIdTransformFunc(&AddressablesIdTransformer::Transform);
  S().transformers.push_back(std::move(transformer));
}

void AddressablesIdTransformer::RemoveTransformer(const std::shared_ptr<ICustomIdTransormer>& transformer) {
  auto& v = S().transformers;
  // Drops the first match only, so a transformer added twice stays listed once.
  if (auto it = std::find(v.begin(), v.end(), transformer); it != v.end()) v.erase(it);
}

std::string AddressablesIdTransformer::Transform(const Engine::Addressables::ResourceLocation& location) {
  // A transformer must not add or remove transformers from inside its Transform, as that would
  // invalidate this loop.
  for (auto& t : S().transformers) {
    std::string id = t->Transform(location);
    if (!id.empty()) return id;
  }
  return location.internalId;
}

std::size_t AddressablesIdTransformer::Count() { return S().transformers.size(); }

void AddressablesIdTransformer::ResetForTests() {
  S().inited = false;
  S().transformers.clear();
}

}  // namespace Lumeko::Modules::Addressable
