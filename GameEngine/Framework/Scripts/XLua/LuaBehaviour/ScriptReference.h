// Which script a scripted component runs: a module name for `require`, or a text asset's source.
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/TextAsset.h"

namespace Lumeko::Framework::XLuas {

enum class ScriptReferenceType { TextAsset = 0, Filename = 1 };

class ScriptReference {
 public:
  ScriptReference() = default;
  explicit ScriptReference(std::string filename, std::string path = {})
      : filename(std::move(filename)), path(std::move(path)) {}
  explicit ScriptReference(std::shared_ptr<Engine::Assets::TextAsset> text, std::string path = {})
      : text(std::move(text)), path(std::move(path)), type(ScriptReferenceType::TextAsset) {}

  ScriptReferenceType Type() const { return type; }
  const std::shared_ptr<Engine::Assets::TextAsset>& Text() const { return text; }
  const std::string& Filename() const { return filename; }
  void SetFilename(std::string value) { filename = std::move(value); }
  const std::string& Path() const { return path; }
  void SetPath(std::string value) { path = std::move(value); }
  // Drops the half the type does not use; runs around serialisation.
  void Clear() {
    if (type == ScriptReferenceType::Filename) text.reset();
    else filename.clear();
  }
  void OnBeforeSerialize() { Clear(); }
  void OnAfterDeserialize() { Clear(); }

  std::shared_ptr<Engine::Assets::TextAsset> text;
  std::string filename;
  std::string path;
  ScriptReferenceType type = ScriptReferenceType::Filename;
};

}  // namespace Lumeko::Framework::XLuas
