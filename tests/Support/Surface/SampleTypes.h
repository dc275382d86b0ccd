// A reflected host type with every member kind the by-name access and the object lister read.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "Platform/Core/Vector2.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Reflection/Reflect.h"

namespace SurfaceSamples {

// Describes the sample types twice: the LUMEKO_REFLECT blocks list members for by-name access, and
// RegisterSampleBindings gives Lua a smaller set. Both use the same type names, so a name leads to
// the same class either way. The Lua side exists just after RegisterSampleBindings has been
// called.
enum class Mood { Calm = 0, Busy = 3 };
LUMEKO_REFLECTABLE(Mood);
// Busy is the second constant but has the value 3, so code that mistakes position for value gets 1
// and shows up.
LUMEKO_REFLECT(Mood) { r.Constant("Calm", Mood::Calm).Constant("Busy", Mood::Busy); }

class SampleBase {
 public:
  virtual ~SampleBase() = default;
  int BaseOnly() const { return 42; }
};
LUMEKO_REFLECTABLE(SampleBase);
LUMEKO_REFLECT(SampleBase) {
  r.Name("Lumeko.Test.SampleBase");
  r.Method("BaseOnly", &SampleBase::BaseOnly);
}

class Sample : public SampleBase {
 public:
  Sample() = default;
  explicit Sample(int c) : count(c) {}
  int count = 3;
  std::shared_ptr<Sample> child;  // empty
  std::string Label() const { return label_; }
  void SetLabel(std::string l) { label_ = std::move(l); }
  // Always throws, so reading the property by name exercises a failing getter; Fail does the same
  // for a method call.
  int Broken() const { throw std::runtime_error("getter broke"); }
  Mood GetMood() const { return Mood::Busy; }
  Engine::Vector2 Where() const { return {1, 2}; }
  int Add(int a, int b) const { return a + b; }
  std::string Kind(int) const { return "int"; }
  std::string Kind(const std::string&) const { return "text"; }
  void Fail() const { throw std::runtime_error("invoked member broke"); }
  std::string ToString() const { return "Sample(" + std::to_string(count) + ")"; }

 private:
  std::string label_ = "sample";
};
LUMEKO_REFLECTABLE(Sample);
LUMEKO_REFLECT(Sample) {
  r.Name("Lumeko.Test.Sample");
  // BaseOnly is registered on SampleBase alone, so finding it by name from a Sample depends on
  // this link.
  r.Base<SampleBase>();
  r.Constructor<>();
  r.Constructor<int>();
  r.Property("Label", &Sample::Label, &Sample::SetLabel);
  r.Property("Broken", &Sample::Broken);
  r.Property("Mood", &Sample::GetMood);
  r.Property("Where", &Sample::Where);
  r.Field("count", &Sample::count);
  r.Field("child", &Sample::child);
  r.Method("Add", &Sample::Add);
  // The cast picks one overload, as a bare &Sample::Kind is ambiguous. Both go under one name, so
  // the argument decides: an int gives "int", a string "text".
  r.Method("Kind", static_cast<std::string (Sample::*)(int) const>(&Sample::Kind));
  r.Method("Kind", static_cast<std::string (Sample::*)(const std::string&) const>(&Sample::Kind));
  r.Method("Fail", &Sample::Fail);
}

inline void RegisterSampleBindings() {
  static std::once_flag once;
  // Runs once per process, so each test may call this freely.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Bind<SampleBase>("Lumeko.Test.SampleBase");
    Bind<Sample>("Lumeko.Test.Sample")
        .Base<SampleBase>()
        .Constructor<>()
        .Field("count", &Sample::count)
        .ToString([](const Sample& s) { return s.ToString(); });
  });
}

}  // namespace SurfaceSamples
