// The demo launched against the fake host with extra scenes and prefabs in "DemoGarden"'s catalog, the
// host's shared preferences kept, and the sub-app host's scene state reset around each test.
#pragma once

#include <map>
#include <string>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/Preferences.h"
#include "GameEngine/Framework/Scripts/App/SceneInit.h"
#include "GameEngine/Framework/Scripts/App/SceneManager.h"
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Scripts/App/LaunchFixture.h"
#include "tests/Support/FakeHost/FakeHostPrefs.h"

namespace Lumeko::Testing {

class ScenesFixture : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    prefs_ = std::make_unique<Engine::Android::Testing::FakeHostPrefs>(*host_);
    // A host that gives its configuration: the engine protocol is on.
    host_->ReplyData("base/getAppConfig", R"({"isDebug":false})");
  }
  void ResetStatics() override {
    LaunchFixture::ResetStatics();
    SubAppSys::SubAppInfo::ResetForTests();
    Framework::App::SceneInit::ResetForTests();
    Modules::Interstitial::SceneInfo::ResetForTests();
    App::BundleSubAppData::ResetForTests();
    Prefs::Preferences::ResetForTests();
    Framework::App::SceneManager::onEnterTransitionFinish.Clear();
    Framework::App::SceneManager::onExitTransitionStart.Clear();
  }
  // Demo files with `extra` (address below "Assets/DemoGarden/" -> document) in DemoGarden's catalog
  // beside its entry scene "Garden.scene" (which `extra` may replace); ".scene" files are scenes,
  // ".prefab" files prefabs.
  static PackageFixture::Files WithAssets(PackageFixture::Files files, std::map<std::string, std::string> extra) {
    extra.try_emplace("Garden.scene", files["Kv2App/DemoGarden/scenes.bundle/Assets/DemoGarden/Garden.scene"]);
    std::string locations =
        R"({"keys":["#DemoGarden#/scenes.bundle"],"id":"#DemoGarden#/scenes.bundle","provider":"AssetBundleProvider","type":"Object","data":"AssetBundleRequestOptions"})";
    for (const auto& [name, doc] : extra) {
      std::string address = "Assets/DemoGarden/" + name;
      bool scene = name.size() > 6 && name.substr(name.size() - 6) == ".scene";
      locations += R"(,{"keys":[")" + address + R"("],"id":")" + address + R"(","provider":")" +
                   (scene ? "SceneProvider" : "BundledAssetProvider") + R"(","type":")" + (scene ? "Scene" : "Prefab") +
                   R"(","deps":["#DemoGarden#/scenes.bundle"]})";
      files["Kv2App/DemoGarden/scenes.bundle/" + address] = doc;
    }
    files["Kv2App/DemoGarden/catalog_ab.json"] =
        R"({"locatorId":"DemoGarden","providers":["AssetBundleProvider","BundledAssetProvider","SceneProvider"],"locations":[)" +
        locations + "]}";
    return files;
  }
  // Launches and waits for the entry scene "Garden".
  void LaunchDemo(const PackageFixture::Files& files) {
    Open(files);
    Framework::App::InitializationScene::CreateNow();
    Action("LoadGame");
    Action("StartGame");
    RunLaunchToItsEnd();
    for (int i = 0; i < 20 && Active() != "Garden"; ++i) Frames(1);
    ASSERT_EQ(Active(), "Garden");
    Frames(1);  // its components start
  }
  static std::string Active() { return Engine::SceneManagement::SceneManager::GetActiveScene().name(); }
  // Loads a scene of the catalog by address and runs frames until it is active.
  void Go(const std::string& address, const std::string& name) {
    Modules::Addressable::AddressablesManager::LoadSceneAsync(address);
    for (int i = 0; i < 20 && Active() != name; ++i) Frames(1);
    ASSERT_EQ(Active(), name);
    Frames(1);
  }
  std::vector<std::string> HostCalls(const std::string& method) {
    std::vector<std::string> out;
    for (const auto& c : host_->Calls())
      if (c.method == method) out.push_back(c.method);
    return out;
  }
  // Game statuses sent to the host, in order.
  std::string Statuses() {
    std::string out;
    for (const auto& c : host_->Calls())
      if (c.method == "sendMessage" && c.args.size() >= 2 && std::get<std::string>(c.args[0]) == "gameStatus")
        out += std::get<std::string>(c.args[1]);
    return out;
  }
  static std::string CacheValue(const std::string& key) {
    return Prefs::Preferences::GetPreferences("_CACHE_/_CACHE_")->GetString(key, "<unset>");
  }

  std::unique_ptr<Engine::Android::Testing::FakeHostPrefs> prefs_;
};

}  // namespace Lumeko::Testing
