// The serializer of preference values: type encoders tried by priority, highest first.
//
// Built in: PrimitiveTypeEncoder (1000: booleans, characters, integers, floats, texts),
// VersionTypeEncoder (999: Engine::Version) and JsonTypeEncoder (-1000: records, through the engine's
// JSON record mapping). Every operation holds the serializer's lock. Numbers are written in invariant
// form (the C++ runtime has no culture), so stored files read back on every device.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "GameEngine/Framework/Packages/Prefs/Runtime/ISerializer.h"

namespace Lumeko::Prefs {

class DefaultSerializer : public ISerializer {
 public:
  DefaultSerializer();
  void AddTypeEncoder(std::shared_ptr<ITypeEncoder> encoder) override;
  void RemoveTypeEncoder(const std::shared_ptr<ITypeEncoder>& encoder) override;
  // Engine::NotSupportedException "This value "{0}" cannot be converted to the type "{1}"" when no
  // encoder decodes the text.
  Engine::Reflection::Value Deserialize(std::string_view text, Engine::Reflection::Type type) override;
  // Engine::NotSupportedException "Unsupported type, this value "{0}" cannot be serialized".
  std::string Serialize(const Engine::Reflection::Value& value) override;

 private:
  std::mutex _lock;
  std::vector<std::shared_ptr<ITypeEncoder>> encoders;
};

// Built-in encoders.
class PrimitiveTypeEncoder : public ITypeEncoder {
 public:
  int Priority() const override { return priority_; }
  void SetPriority(int p) override { priority_ = p; }
  bool IsSupport(Engine::Reflection::Type type) const override;
  std::string Encode(const Engine::Reflection::Value& value) const override;
  Engine::Reflection::Value Decode(Engine::Reflection::Type type, std::string_view text) const override;

 private:
  int priority_ = 1000;
};

class VersionTypeEncoder : public ITypeEncoder {
 public:
  int Priority() const override { return priority_; }
  void SetPriority(int p) override { priority_ = p; }
  bool IsSupport(Engine::Reflection::Type type) const override;
  std::string Encode(const Engine::Reflection::Value& value) const override;
  Engine::Reflection::Value Decode(Engine::Reflection::Type type, std::string_view text) const override;

 private:
  int priority_ = 999;
};

class JsonTypeEncoder : public ITypeEncoder {
 public:
  int Priority() const override { return priority_; }
  void SetPriority(int p) override { priority_ = p; }
  bool IsSupport(Engine::Reflection::Type type) const override;
  // Failures are raised again as Engine::NotSupportedException with an empty message.
  std::string Encode(const Engine::Reflection::Value& value) const override;
  Engine::Reflection::Value Decode(Engine::Reflection::Type type, std::string_view text) const override;

 private:
  int priority_ = -1000;
};

}  // namespace Lumeko::Prefs
