// Numbers, colours and sprites from scene documents' component values.
#include "GameEngine/Framework/Scripts/App/DocumentValues.h"

#include <cmath>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::App {

std::optional<double> DocumentNumber(const LKJsonObject* v) {
  if (!v) return std::nullopt;
  // The integer form is tried first; a value that is neither an integer nor a finite float falls
  // through to null.
  if (auto i = v->IntegerValue()) return static_cast<double>(*i);
  if (auto f = v->FloatValue(); f && std::isfinite(*f)) return *f;
  return std::nullopt;
}

std::optional<std::vector<float>> DocumentNumbers(const LKJsonObject* v, std::size_t count) {
  const LKJsonList* list = v ? v->AsList() : nullptr;
  // With a count of 0 the length test is skipped, so an empty list gives an empty vector rather
  // than null.
  if (!list || (count && list->size() != count)) return std::nullopt;
  std::vector<float> out;
  for (const auto& n : *list) {
    auto f = DocumentNumber(&n);
    // One bad element voids the whole list: [1, "x", 3] gives null, not two numbers.
    if (!f) return std::nullopt;
    out.push_back(static_cast<float>(*f));
  }
  return out;
}

std::optional<Engine::Color> DocumentColor(const LKJsonObject* v) {
  auto c = DocumentNumbers(v, 4);
  if (!c) return std::nullopt;
  return Engine::Color((*c)[0], (*c)[1], (*c)[2], (*c)[3]);
}

std::shared_ptr<Engine::Sprite> DocumentSprite(const LKJsonObject& o, const std::string& owner) {
  const LKJsonObject* s = o.Find("sprite");
  std::string address = s ? s->AsString().value_or("") : "";
  // Having no address is normal and stays silent; only an address that yields no sprite is warned
  // of below.
  if (address.empty()) return nullptr;
  auto sprite = Modules::Addressable::AddressablesManager::GetSprite(address);
  if (!sprite) Engine::Debug::LogWarning("no sprite at \"" + address + "\" for " + owner);
  return sprite;
}

}  // namespace Lumeko::Framework::App
