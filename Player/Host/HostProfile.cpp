// The host profile file: a JSON object whose members override the defaults.
#include "Player/Host/HostProfile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"

namespace Player::Host {

namespace J = Lumeko::Modules::Native::HostJson;

namespace {

// Builds a HostProfile from JSON by starting with the struct's defaults and overwriting a field
// only where the text has that member. Load reads the whole file and passes its text to FromJson,
// which checks whole numbers with Integer and turns the open-ended tables into maps through
// ValueMap and ToHostValue. A failed check throws, so a caller gets a finished profile or none.
// AppConfigJson goes the other way and writes some of the fields back as JSON.
Engine::Android::HostValue ToHostValue(const J::Data& v) {
  if (!v) return std::monostate{};
  std::string text = J::Write(v);
  // Strings leave first, so the quoted text "1.5" stays a string and does not reach the number
  // tests below.
  if (J::IsString(v)) return *J::AsText(v);
  // Must come before the exponent test: both words contain an "e" and would otherwise be taken for
  // doubles.
  if (text == "true" || text == "false") return text == "true";
  if (text.find_first_of(".eE") != std::string::npos) return J::AsDouble(v);
  if (auto i = J::AsLong(v, INT32_MIN, INT32_MAX)) return static_cast<int>(*i);
  return J::AsDouble(v);  // beyond 32 bits: the number as it is
}

// Throws rather than keeping the default, unlike the text fields; the key serves only the message.
std::int64_t Integer(const J::Data& v, const char* key, std::int64_t min, std::int64_t max) {
  if (auto i = J::AsLong(v, min, max)) return *i;
  throw std::runtime_error(std::string("the host profile's \"") + key + "\" is no integer in range: " + J::Write(v));
}

std::map<std::string, Engine::Android::HostValue> ValueMap(const J::Data& obj) {
  std::map<std::string, Engine::Android::HostValue> out;
  for (auto& [k, v] : J::MembersOf(obj)) out[k] = ToHostValue(v);
  return out;
}

}  // namespace

HostProfile HostProfile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the host profile " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return FromJson(ss.str());
}

HostProfile HostProfile::FromJson(const std::string& text) {
  auto obj = J::Parse(text);
  if (!J::IsObject(obj)) throw std::runtime_error("the host profile is no JSON object");
  HostProfile p;
  // Keeps the default both when the member is absent and when AsText yields no text for it.
  auto str = [&](const char* k, std::string& f) {
    if (auto v = J::Member(obj, k)) f = J::AsText(v).value_or(f);
  };
  str("language", p.language);
  str("country", p.country);
  str("channel", p.channel);
  str("versionName", p.versionName);
  str("networkType", p.networkType);
  str("verifyAnswer", p.verifyAnswer);
  str("deviceModel", p.deviceModel);
  str("appId", p.appId);
  str("baseUrl", p.baseUrl);
  if (auto v = J::Member(obj, "isDebug")) p.isDebug = J::AsBool(v);
  if (auto v = J::Member(obj, "supportBundle")) p.supportBundle = J::AsBool(v);
  if (auto v = J::Member(obj, "ram")) p.ram = static_cast<int>(Integer(v, "ram", INT32_MIN, INT32_MAX));
  if (auto v = J::Member(obj, "age")) p.age = static_cast<int>(Integer(v, "age", INT32_MIN, INT32_MAX));
  if (auto v = J::Member(obj, "freeSpaceBytes")) p.freeSpaceBytes = Integer(v, "freeSpaceBytes", INT64_MIN, INT64_MAX);
  if (auto v = J::Member(obj, "freeSpaceFails")) p.freeSpaceFails = J::AsBool(v);
  if (auto v = J::Member(obj, "netChange")) {
    if (!J::IsObject(v)) throw std::runtime_error("the host profile's \"netChange\" is no object");
    NetChange c;
    c.url = J::AsText(J::Member(v, "url")).value_or("");
    // A negative count throws; an absent one leaves 0.
    if (auto b = J::Member(v, "atBytes")) c.atBytes = Integer(b, "netChange.atBytes", 0, INT64_MAX);
    c.networkType = J::AsText(J::Member(v, "networkType")).value_or("");
    if (auto f = J::Member(v, "failTransfer")) c.failTransfer = J::AsBool(f);
    p.netChange = c;
  }
  if (auto v = J::Member(obj, "persist")) p.persist = ValueMap(v);
  if (auto v = J::Member(obj, "metaData")) p.metaData = ValueMap(v);
  if (auto v = J::Member(obj, "permissions")) {
    // The file's list replaces the default one and is not merged with it: {"2": true} alone drops
    // mode "1", which HostSession then answers as not granted.
    p.permissions.clear();
    for (auto& [k, granted] : J::MembersOf(v)) p.permissions[k] = J::AsBool(granted);
  }
  if (auto v = J::Member(obj, "cameras")) {
    // Replaced as a whole too, so an empty list means a device without cameras.
    p.cameras.clear();
    for (const auto& c : J::Items(v)) {
      Camera cam;
      if (auto n = J::Member(c, "name")) cam.name = J::AsText(n).value_or("");
      if (auto f = J::Member(c, "isFrontFacing")) cam.isFrontFacing = J::AsBool(f);
      p.cameras.push_back(cam);
    }
  }
  return p;
}

std::string HostProfile::AppConfigJson() const {
  return J::Write(J::Object({{"channel", J::String(channel)},
                             {"country", J::String(country)},
                             {"isDebug", J::Bool(isDebug)},
                             {"language", J::String(language)},
                             {"ram", J::Int(ram)},
                             {"versionName", J::String(versionName)}}));
}

}  // namespace Player::Host
