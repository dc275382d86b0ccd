// App state: the once-only start-up read of the host's app configuration.
#include "GameEngine/Framework/Packages/App/Info/Info.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "Platform/Core/Screen.h"

namespace Lumeko::App {

namespace J = Modules::Native::HostJson;

void Info::Initialize() {
  if (_isInitialize) return;
  // Set before the work, not after it: if InitAppConfig throws, a later call returns at once and
  // the fields below keep their start values.
  _isInitialize = true;
  InitAppConfig();
  SupportEngineProtocol = true;
  DeviceRamSize = 2048;
  auto record = Union::UnionUtils::GetAppConfig();
  DeviceRamSize = record->RAM();
  IsDebug = record->IsDebug();
}

void Info::InitAppConfig() {
  // A default record goes in before the host is asked, so readers of UnionUtils find one even when
  // a throw below ends the read.
  Union::UnionUtils::SetAppConfig(std::make_shared<const Union::AppConfig>());
  auto text = Modules::Native::NativeProtocol::GetAppConfig();
  if (!text) throw std::runtime_error("the host gave no app configuration");
  // The host sends the object, or a JSON string holding its text (possibly more than once): read the
  // JSON, and again while it is a string. Stripping escapes instead would corrupt non-ASCII values.
  J::Data value = J::Parse(*text);
  // A text holding the quoted form of {"ram":4096} parses to a string first, and one pass here
  // turns it into the object. After three passes a value that is still a string fails the next
  // check.
  for (int i = 0; i < 3 && J::IsString(value); ++i) value = J::Parse(*J::AsText(value));
  if (!J::IsObject(value)) throw std::runtime_error("the host's app configuration is no JSON object: " + *text);

  auto record = std::make_shared<Union::AppConfig>();
  auto text_of = [&](const char* key, std::string& field) {
    // A missing key, or a value with no text form, leaves the record's default in the field.
    if (auto v = J::Member(value, key)) field = J::AsText(v).value_or(field);
  };
  text_of("channel", record->channel);
  text_of("country", record->country);
  text_of("language", record->language);
  text_of("versionName", record->versionName);
  if (auto v = J::Member(value, "isDebug")) record->isDebug = J::AsBool(v);
  if (auto v = J::Member(value, "ram")) {
    auto ram = J::AsLong(v, INT32_MIN, INT32_MAX);
    if (!ram) throw std::runtime_error("the host's app configuration holds a ram that is no 32-bit integer: " + *text);
    record->ram = static_cast<std::int32_t>(*ram);
  }
  // The record is published only once it is filled, so a bad ram leaves the default record in
  // place and not a half-read one.
  Union::UnionUtils::SetAppConfig(std::move(record));
}

Engine::Vector2 Info::ScreenSize() {
  // A stored (1080, 0) counts as unset and both components are replaced. Once both are non-zero
  // the screen is not asked again.
  if (m_screenSize.x == 0 || m_screenSize.y == 0)
    m_screenSize = {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
  return m_screenSize;
}

// Clearing the flag lets Initialize run again; the record held by UnionUtils is not touched here.
void Info::ResetForTests() {
  Lang = "en";
  IsDebug = false;
  m_screenSize = {0, 0};
  LuaHotFixPath.clear();
  DeviceRamSize = 0;
  SupportEngineProtocol = false;
  NetState.clear();
  _isInitialize = false;
}

}  // namespace Lumeko::App
