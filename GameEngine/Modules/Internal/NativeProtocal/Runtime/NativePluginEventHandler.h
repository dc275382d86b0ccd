// The host-callback object: the host calls its methods by name, with one text, on the object
// "NativePluginEventHandler" under "Boot".
//
// Invariants:
//  - Each call-in runs inside a catch at this boundary: a failure is logged and the callback returns;
//    the next call-in is handled normally. Nothing else in this file catches.
//  - END_SPLASH, VERIFY_CALLBACK and SERVER_DATA_EXCHANGE_CALLBACK are handled in place; U3D_NCI is
//    routed by its actionType/action; every other callback is dispatched unchanged on the event bus
//    under its own name ("Local", then "Global").
//  - Main thread only (call-ins arrive through the main loop, one at a time).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "Platform/Android/CallIns.h"

class NativePluginEventHandler : public Lumeko::Framework::Base::Singleton::MonoSingleton<NativePluginEventHandler> {
 public:
  // Set when the host ends the splash on the old path (without the engine protocol).
  static inline bool isRemoveSplash = false;
  // The first scene's controller installs its splash-closing step here (BeginingScene.CloseSplash).
  static inline std::function<void()> closeSplashAction;

  // Entry of every call-in: runs the named callback inside the catch; false for an unknown name.
  bool Receive(const std::string& method, const std::optional<std::string>& text);

  void END_SPLASH();
  void VERIFY_CALLBACK(const std::string& text);
  void SERVER_DATA_EXCHANGE_CALLBACK(const std::string& text);
  void U3D_NCI(const std::string& text);
  void FOLD_SCREEN_CHANGE(const std::string& text);
  void ON_FROM_COCOS_TO_UNITY();
  // Callbacks relayed on the bus under their own name.
  void PLAY_MOVIE_CALLBACK(const std::string& text);
  void REQUEST_PERMISSIONS_CALLBACK(const std::string& text);
  void BANNER_SHOW_STATE(const std::string& text);
  void WELCOME_AUDIO_PLAY_EXIT_CALLBACK(const std::string& text);
  void REWARD_INCENTIVE_VIDEO_BACK(const std::string& text);
  void PARENT_CENTER_CALLBACK(const std::string& text);
  void LoginStateChange(const std::string& text);
  void CUSTOM_AUDIO_PLAY_EXIT_CALLBACK(const std::string& text);
  void CUSTOM_VIDEO_EXIT_CALLBACK(const std::string& text);
  void WELCOME_ACTIVITY_CALLBACK(const std::string& text);
  void PLAY_LOCAL_VIDEO_RESULT(const std::string& text);

  // The FOLD_SCREEN_CHANGE argument for "w|h": {"x":w,"y":h}, {"x":0,"y":0} unless there are two
  // parts, nullopt when a part is no number.
  static std::optional<std::string> FoldScreenArgument(const std::string& text);

 protected:
  void Init() override;

 private:
  Engine::Android::CallIns::Registration callIns_;
};
