// Base of the custom script loaders: the bytes of a module, or nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Lua/LuaEnv.h"

namespace Lumeko::Framework::XLuas {

using Engine::Lua::Bytes;

class LoaderBase {
 public:
  virtual ~LoaderBase() = default;
  // May replace `name` with the path it resolved; that name then names the chunk.
  std::optional<Bytes> Load(std::string& name) { return OnLoad(name); }

  // The binding layer's loader callback over a shared loader.
  static Engine::Lua::Loader AsLoader(std::shared_ptr<LoaderBase> loader) {
    return [loader = std::move(loader)](std::string& name) { return loader->Load(name); };
  }

 protected:
  virtual std::optional<Bytes> OnLoad(std::string& name) = 0;
};

}  // namespace Lumeko::Framework::XLuas
