// Setting assets: a registered record filled from JSON, and the damaged texts it refuses.
#include <gtest/gtest.h>

#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/PhysicsMaterial2D.h"
#include "Platform/Assets/SettingsAsset.h"
#include "Platform/Reflection/Reflect.h"

namespace {

using Engine::Assets::SettingsAsset;

// Runs SettingsAsset::FromJson on both kinds of text. When $type names a registered record, the
// asset hands that record out through As<T>(). A text that fails to parse or to name such a record
// ends in AssetFormatError.
TEST(SettingsAssetTest, FillsItsRegisteredRecord) {
  // The returned type is dropped; the call is here to have the record registered before FromJson
  // looks up its $type.
  Engine::Reflection::TypeOf<Engine::PhysicsMaterial2D>();
  auto a = SettingsAsset::FromJson("Bouncy", R"({"$type":"Engine.PhysicsMaterial2D","bounciness":0.8,"extra":1})");
  auto m = a->As<Engine::PhysicsMaterial2D>();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->bounciness, 0.8f);
  EXPECT_FLOAT_EQ(m->friction, 0.4f);  // missing members keep the record's defaults
  // Asking for a type other than the stored record gives null, not a wrong cast.
  EXPECT_FALSE(a->As<SettingsAsset>());
}

TEST(SettingsAssetTest, RefusesDamagedTexts) {
  struct Case {
    const char* why;
    const char* text;
  };
  const Case cases[] = {
      {"not JSON", "{"},
      {"not an object", "[1,2]"},
      {"no type", R"({"bounciness":1})"},
      {"unknown type", R"({"$type":"No.Such.Type"})"},
      {"a type of no record", R"({"$type":"System.Int32"})"},
  };
  for (const Case& c : cases) EXPECT_THROW(SettingsAsset::FromJson("x", c.text), Engine::Assets::AssetFormatError) << c.why;
}

}  // namespace
