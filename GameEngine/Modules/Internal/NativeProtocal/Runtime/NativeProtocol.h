// Script-visible facade over the host's services: direct platform calls and protocol routes.
//
// Every operation reports failure through a fixed default (false, 0, -1, "", null) and never throws for
// a missing host; only a JSON reader failure on a reply reaches the caller.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/ADLayout.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/GameStatus.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace Lumeko::Modules::Native {

class NativeProtocol {
 public:
  using TextCallback = NativeAndroid::TextCallback;
  using Data = std::shared_ptr<LKJsonObject>;

  // Transport forwards.
  static void SupportEngineProtocol(bool value) { NativeAndroid::SupportEngineProtocol = value; }
  static std::optional<std::string> OpenProtocol(const std::string& url) { return NativeAndroid::OpenProtocol(url); }
  static std::optional<std::string> SendMessage(const std::string& key, const std::string& value) {
    return NativeAndroid::SendMessage(key, value);
  }
  static void CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args = {}) {
    NativeAndroid::CallStatic(method, args);
  }
  // The host method's result as T (bool, int, float, double, std::string), or T's default when skipped.
  template <typename T>
  static auto CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args = {}) {
    return NativeAndroid::CallStatic<T>(method, args);
  }
  // Sends the value as "gameStatus" (its integer in decimal); the host's reply text.
  static std::optional<std::string> GameStatus(GameEngine::Framework::GameStatus status);

  // Direct calls on the platform class.
  static void StartSplash();
  static void RemoveWelcomeUI();
  static void FirstEnterWelcomeScene();
  static void AddWelcomeUI();
  static void AddAd(ADLayout layout, const std::string& code = "");
  static void RemoveAd();
  static void AddLumekoWebView();
  static void ShowClosingAdvertisement();
  static void ShowRest();
  static void ShowParentCenter();
  static std::string GetDeviceModel();
  static int GetAppAge();
  static void ShowVerify(int type, const std::string& place);
  static std::optional<std::string> GetBoxChannelData();
  static std::string GetAppID();
  static void LaunchApp(const std::string& appKey, bool isCleanup);
  static std::optional<std::string> GetLanguage();
  static void ShowNativeAd();

  // Protocol routes.
  static void PlayVideoList(const std::string& json, TextCallback callback);
  static void ShowVerify(const std::string& json, TextCallback callback);
  static void ShowVerify(int kind, TextCallback callback);  // does nothing
  static void UpdateBlackListWithPelloran(const Data& obj);
  static bool CheckDownloadMarket();
  static void OpenMarketOrTip(const Data& obj);
  static void OpenLink(const Data& obj);
  static std::string GetSDCardPath();
  static bool IsExistInSDCard(const std::string& filePath);
  static void DownloadFromServer(const Data& obj);
  static void PauseDownloadFile(const std::string& filePath);
  static double GetDownloadProcess(const std::string& key);
  static Data IsAppsInstalled(const std::vector<std::string>& appKeys);
  static bool IsAppInstalled(const std::string& appKey);
  static Data IsApksExists(const std::vector<std::string>& appKeys);
  static bool IsApkExists(const std::string& appKey);
  static void InstallApkWithInfo(const Data& obj);
  static void OpenOtherMarket(const std::string& appKey);
  static int GetSDCardAvailableSizeMB();
  static bool IsInternationalApp();
  static void ShowNativeAd(bool isLoading);
  static bool IsInterstitialLoad(const std::optional<std::string>& packageName);
  static bool GetDebug();
  static void ShowToast(const std::string& text);
  // The reply data written back as JSON text; null on failure.
  static std::optional<std::string> GetAppConfig();
  static void SetSharedPreferences(const std::string& key, const std::string& value);
  static std::optional<std::string> GetSharedPreferences(const std::string& key,
                                                         const std::optional<std::string>& defaultValue);

  static void OnVerifyCallback(const std::string& text);
  static void OnPlayMovieCallback(const std::string& text);
  static bool IsLKPackage() { return true; }
  static void PageBeginQuelin(const std::string&, const std::string&, const std::string&) {}
  static void PageEndQuelin(const std::string&) {}
};

}  // namespace Lumeko::Modules::Native
