// Language choice: allowed list against host language, the bundle check, and the two code forms.
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"

#include "GameEngine/Modules/Internal/Localization/Runtime/SystemLanguageConverter.h"
#include "Platform/Text/ArgumentException.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using Lumeko::App::Info;
using Lumeko::Modules::Localization::LocalizationHelper;
using Lumeko::Modules::Localization::SystemLanguageConverter;

namespace {

// Feeds InitGameLanguage from two sides, an allowed list written into a package's LANG_ALLOWS and
// a language answered by the fake host, and reads the choice back from the statics Info::Lang and
// LocalizationHelper::Code. Both sides must be set before the call. With a bundle-supporting host
// the choice is checked again against a folder listing, which can change it. The last test sets
// the selection directly and follows the event it raises.
class LocalizationHelperTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // HostFixture resets Info but not this static, so a code chosen in one test would otherwise
    // still be there in the next.
    LocalizationHelper::Code.clear();
  }
  // The caller owns the fixture and holds it across InitGameLanguage. An absent value leaves the
  // LANG_ALLOWS line out, which selects the fallback; "[]" is a different case and makes the call
  // throw.
  std::unique_ptr<PackageFixture> Package(const std::optional<std::string>& allows) {
    std::string text = "application.moduleName=Main\n";
    if (allows) text += "LANG_ALLOWS=" + *allows + "\n";
    return std::make_unique<PackageFixture>(std::map<std::string, std::string>{
        {"Kv2App/Config/application.properties.txt", text}});
  }
};

TEST_F(LocalizationHelperTest, ChoosesFromAllowedListAndHostLanguage) {
  struct Case {
    std::optional<std::string> allows;
    std::optional<std::string> hostLanguage;
    std::string fallback;
    std::string lang, code;
  };
  // With a list, the fallback plays no part: "fr" is not in en, zh, zht, so zht is taken and its
  // code becomes zh-Hant, though the fallback is "en". In the last row the fallback "zh-hant"
  // still maps to zht, but Code keeps the lower-case spelling it was given.
  const std::vector<Case> cases = {
      {R"(["en","zh","zht"])", "fr", "en", "zht", "zh-Hant"},  // not listed: the last
      {R"(["en","zh","zht"])", "zh", "en", "zh", "zh"},
      {R"([ "en" , "zh" ])", "zh", "en", "zh", "zh"},          // spaces ignored
      {R"(["en","zh"])", std::nullopt, "en", "zh", "zh"},      // no host language: the last
      {R"(["en","Zh"])", "zh", "en", "Zh", "Zh"},              // exact comparison
      {std::nullopt, "fr", "zht", "zht", "zh-Hant"},            // no list: the fallback
      {std::nullopt, "fr", "zh-Hant", "zht", "zh-Hant"},
      {std::nullopt, "fr", "zh-hant", "zht", "zh-hant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allows.value_or("<absent>") + " / " + c.hostLanguage.value_or("<null>") + " / " + c.fallback);
    auto pkg = Package(c.allows);
    if (c.hostLanguage) {
      host->SetResult(FakeHost::kPlatformSystem, "getLanguage", *c.hostLanguage);
    } else {
      // The host is shared by the rows, so a missing language has to be set explicitly or the
      // previous row's answer would stay in force.
      host->SetResult(FakeHost::kPlatformSystem, "getLanguage", std::monostate{});
    }
    LocalizationHelper::InitGameLanguage(c.fallback);
    EXPECT_EQ(Info::Lang, c.lang);
    EXPECT_EQ(LocalizationHelper::Code, c.code);
  }
}

TEST_F(LocalizationHelperTest, MalformedListsFailBeforeSelecting) {
  // "[]" is well-formed JSON but has no entry to choose; the others are an unclosed list, a
  // trailing comma and an unquoted item.
  for (std::string allows : {"[]", "[", R"(["en",])", R"(["en",x])"}) {
    SCOPED_TRACE(allows);
    auto pkg = Package(allows);
    Info::Lang = "en";
    // A marker no selection would produce: finding it unchanged after the throw shows that the
    // list is rejected before Code is written.
    LocalizationHelper::Code = "before";
    EXPECT_THROW(LocalizationHelper::InitGameLanguage("en"), Engine::ArgumentException);
    EXPECT_EQ(LocalizationHelper::Code, "before");
  }
}

TEST_F(LocalizationHelperTest, BundleCheck) {
  struct Case {
    std::string hostLanguage;
    std::string listing;  // data of "file/assetsPathFiles"; "" for no reply
    std::string lang;
  };
  // Folder names follow GetLanguageRootPath: en is "res", id is "res#lang_in", zht is
  // "res#lang_zh". Row one chooses fr, finds no "res#lang_fr" and ends at en through "res". Row
  // four offers de and id, and de wins although id stands earlier in the allowed list. A listing
  // with no usable folder, a reply that is not a list, and no reply leave fr as chosen.
  const std::vector<Case> cases = {
      {"fr", R"(["res","res#lang_zh"])", "en"},     // the chosen folder is missing, "res" is there
      {"id", R"(["res#lang_in"])", "id"},
      {"zht", R"(["res#lang_zh","other"])", "zht"},  // satisfied by the shared Chinese folder
      {"fr", R"(["res#lang_de","res#lang_in"])", "de"},
      {"fr", R"(["other"])", "fr"},
      {"fr", R"({"not":"a list"})", "fr"},
      {"fr", "", "fr"},
  };
  // Each host language below is in this list, so the first choice equals the host's and a
  // different result comes from the bundle check.
  auto pkg = Package(R"(["en","fr","id","zht","de"])");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostLanguage + " " + c.listing);
    // A new host per row drops earlier replies, which the no-reply row depends on, and starts the
    // request count again. The handles must then be looked up on it.
    host = FakeHost::Install();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    host->SetResult(FakeHost::kPlatformSystem, "getLanguage", c.hostLanguage);
    host->ReplyData("util/supportBundle", "true");
    if (!c.listing.empty()) host->ReplyData("file/assetsPathFiles", c.listing);
    LocalizationHelper::InitGameLanguage("en");
    EXPECT_EQ(Info::Lang, c.lang);
    auto listing = host->RequestsTo("file/assetsPathFiles");
    ASSERT_EQ(listing.size(), 1u);
    // "Main" comes from application.moduleName in the package text.
    EXPECT_EQ(listing[0].query, R"({"dirPath":"Kv2App/Main"})");
  }
  // Without bundle support the folder listing is not even requested.
  host->ReplyData("util/supportBundle", "false");
  host->ClearRecords();
  LocalizationHelper::InitGameLanguage("en");
  EXPECT_TRUE(host->RequestsTo("file/assetsPathFiles").empty());
}

TEST_F(LocalizationHelperTest, CodesAndSelectionEvent) {
  std::vector<std::string> events;
  auto handler = Lumeko::Modules::EventListener::EventHandler::Make(
      [&](const Lumeko::Modules::EventListener::EventArg& a) { events.push_back(a.value_or("")); });
  LocalizationHelper::AddSelectedLocaleChanged(handler);
  LocalizationHelper::SetSelectedCode("zht");
  EXPECT_EQ(Info::Lang, "zht");
  EXPECT_EQ(LocalizationHelper::GetSelectedCode(), "zh-Hant");
  // Selecting by number: 41 is zht, already selected, and still raises a second zh-Hant event. 43
  // has no language, so both statics become empty and the event carries "".
  LocalizationHelper::SetSelectedCode(41);
  LocalizationHelper::SetSelectedCode(43);
  EXPECT_EQ(Info::Lang, "");
  EXPECT_EQ(LocalizationHelper::Code, "");
  LocalizationHelper::RemoveSelectedLocaleChanged(handler);
  // Sent after the handler's removal, so "en" must be missing from the three recorded events.
  LocalizationHelper::SetSelectedCode("en");
  EXPECT_EQ(events, (std::vector<std::string>{"zh-Hant", "zh-Hant", ""}));

  // 41 is the highest number here with a code; 42 and -1 on either side of the range give an empty
  // text instead of failing.
  const std::vector<std::pair<int, std::string>> numbers = {{0, "af"}, {10, "en"}, {20, "id"}, {31, "hr"},
                                                            {40, "zh"}, {41, "zht"}, {42, ""}, {-1, ""}};
  for (const auto& [n, code] : numbers) EXPECT_EQ(SystemLanguageConverter::GetSystemLanguageCultureCode(n), code) << n;
  EXPECT_EQ(SystemLanguageConverter::GetLocaleName("zht"), "Chinese (Traditional) (zh-Hant)");
  EXPECT_EQ(LocalizationHelper::GetLanguageRootPath("id"), "res#lang_in");
  EXPECT_EQ(LocalizationHelper::GetLanguageRootPath("zht"), "res#lang_zh");
  EXPECT_EQ(LocalizationHelper::GetLanguageRootPath("en"), "res");
}

}  // namespace
