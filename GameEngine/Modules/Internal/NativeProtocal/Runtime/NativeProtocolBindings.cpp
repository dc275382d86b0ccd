// Script registration of the host services facade. Calls that take a host JSON object also take the
// JSON text, which is read into one first.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocolBindings.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostValues.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::Native {

namespace {

using NP = NativeProtocol;
using Text = Engine::Delegate<void(std::string)>;

// The test sits inside the lambda because wrapping an empty delegate still produces a non-empty
// std::function. The handler checks in OnVerifyCallback and OnPlayMovieCallback therefore pass
// even when script gave no function, and this test is what stops the call.
NP::TextCallback FromScript(Text f) {
  return [f](const std::string& s) { if (f) f(s); };
}

// Unlike ParsedArgs in the facade, nothing is caught here, so an exception from Deserialize leaves
// the call before the facade method runs.
NP::Data Read(const std::string& json) { return LKJson::Deserialize(json); }


// Both forms of a call taking a host JSON object: the object, or its JSON text.
template <class R>
void DataCall(Engine::Lua::ClassBinder<NP>& b, const char* name, R (*fn)(const NP::Data&)) {
  // Both forms share one script name and differ only in argument type. The function pointer is
  // captured by value, since the binder's lambdas are used after this helper has returned.
  b.StaticMethod(name, [fn](NP::Data d) { return fn(d); });
  b.StaticMethod(name, [fn](const std::string& json) { return fn(Read(json)); });
}

}  // namespace

void RegisterNativeProtocolBindings() {
  static std::once_flag once;
  // Repeated calls register nothing more. If the lambda throws, call_once leaves the flag unset,
  // and the next call starts the registration again from the top.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // The binding adds only a text form, so script can print a reply object such as the one from
    // IsAppsInstalled, or pass it on to calls that take one, but gets no member access from here.
    Bind<LKJsonObject>("Lumeko.LKJsonObject").ToString([](const LKJsonObject& o) { return LKJson::Serialize(o); });
    // Script uses these names for AddAd, which sends the enumerator's integer to the host, so the
    // numeric values matter on the host side as well.
    Bind<ADLayout>("Lumeko.Modules.Native.ADLayout")
        .Value("NONE", ADLayout::NONE)
        .Value("TOP_LEFT", ADLayout::TOP_LEFT)
        .Value("TOP_CENTER", ADLayout::TOP_CENTER)
        .Value("TOP_RIGHT", ADLayout::TOP_RIGHT)
        .Value("BOTTOM_LEFT", ADLayout::BOTTOM_LEFT)
        .Value("BOTTOM_CENTER", ADLayout::BOTTOM_CENTER)
        .Value("BOTTOM_RIGHT", ADLayout::BOTTOM_RIGHT);
    // The binder is kept in a variable because the DataCall lines below add to it. Overloaded
    // methods need a static_cast or a lambda to pick one overload, as with ShowVerify and
    // ShowNativeAd. SupportEngineProtocol is bound with a setter and a null getter.
    auto b = Bind<NP>("Lumeko.Modules.Native.NativeProtocol");
    // Script values have to be converted to host values first, which is why this is a lambda and
    // not a method pointer. The trailing empty vector is the default for the argument list. Only
    // the form without a result is bound; the typed template is not offered to script.
    b.StaticMethod("CallStatic", [](const std::string& m, std::vector<Engine::Reflection::Value> args) {
       NP::CallStatic(m, ToHostValues(args));
     }, std::vector<Engine::Reflection::Value>())
        .StaticMethod("OpenProtocol", &NP::OpenProtocol)
        .StaticMethod("StartSplash", &NP::StartSplash)
        .StaticMethod("RemoveWelcomeUI", &NP::RemoveWelcomeUI)
        .StaticMethod("FirstEnterWelcomeScene", &NP::FirstEnterWelcomeScene)
        .StaticMethod("AddWelcomeUI", &NP::AddWelcomeUI)
        .StaticMethod("AddAd", &NP::AddAd, std::string())
        .StaticMethod("RemoveAd", &NP::RemoveAd)
        .StaticMethod("AddLumekoWebView", &NP::AddLumekoWebView)
        .StaticMethod("ShowClosingAdvertisement", &NP::ShowClosingAdvertisement)
        .StaticMethod("ShowRest", &NP::ShowRest)
        .StaticMethod("ShowParentCenter", &NP::ShowParentCenter)
        .StaticMethod("GetDeviceModel", &NP::GetDeviceModel)
        .StaticMethod("GetAppAge", &NP::GetAppAge)
        .StaticMethod("PlayVideoList", [](const std::string& json, Text cb) { NP::PlayVideoList(json, FromScript(cb)); })
        .StaticMethod("OnPlayMovieCallback", &NP::OnPlayMovieCallback)
        .StaticMethod("ShowVerify", static_cast<void (*)(int, const std::string&)>(&NP::ShowVerify))
        .StaticMethod("ShowVerify", [](const std::string& json, Text cb) { NP::ShowVerify(json, FromScript(cb)); })
        .StaticMethod("ShowVerify", [](int kind, Text cb) { NP::ShowVerify(kind, FromScript(cb)); })
        .StaticMethod("OnVerifyCallback", &NP::OnVerifyCallback)
        .StaticMethod("GetBoxChannelData", &NP::GetBoxChannelData)
        .StaticMethod("CheckDownloadMarket", &NP::CheckDownloadMarket)
        .StaticMethod("GetSDCardPath", &NP::GetSDCardPath)
        .StaticMethod("IsExistInSDCard", &NP::IsExistInSDCard)
        .StaticMethod("PauseDownloadFile", &NP::PauseDownloadFile)
        .StaticMethod("GetDownloadProcess", &NP::GetDownloadProcess)
        .StaticMethod("IsAppsInstalled", &NP::IsAppsInstalled)
        .StaticMethod("IsAppInstalled", &NP::IsAppInstalled)
        .StaticMethod("IsApksExists", &NP::IsApksExists)
        .StaticMethod("IsApkExists", &NP::IsApkExists)
        .StaticMethod("GetAppID", &NP::GetAppID)
        .StaticMethod("LaunchApp", &NP::LaunchApp)
        .StaticMethod("OpenOtherMarket", &NP::OpenOtherMarket)
        .StaticMethod("SendMessage", &NP::SendMessage)
        .StaticMethod("PageBeginQuelin", &NP::PageBeginQuelin)
        .StaticMethod("PageEndQuelin", &NP::PageEndQuelin)
        .StaticMethod("GetSDCardAvailableSizeMB", &NP::GetSDCardAvailableSizeMB)
        .StaticMethod("IsInternationalApp", &NP::IsInternationalApp)
        .StaticMethod("ShowNativeAd", static_cast<void (*)()>(&NP::ShowNativeAd))
        .StaticMethod("ShowNativeAd", static_cast<void (*)(bool)>(&NP::ShowNativeAd))
        .StaticMethod("IsInterstitialLoad", &NP::IsInterstitialLoad)
        .StaticMethod("GetDebug", &NP::GetDebug)
        .StaticMethod("ShowToast", &NP::ShowToast)
        .StaticMethod("GetAppConfig", &NP::GetAppConfig)
        .StaticMethod("GetLanguage", &NP::GetLanguage)
        .StaticMethod("IsLKPackage", &NP::IsLKPackage)
        .StaticMethod("SetSharedPreferences", &NP::SetSharedPreferences)
        .StaticMethod("GetSharedPreferences", &NP::GetSharedPreferences, std::optional<std::string>())
        .StaticProperty("SupportEngineProtocol", nullptr, &NP::SupportEngineProtocol);
    // These go through DataCall instead of the chain above so that script can pass either a parsed
    // object or plain JSON text under the same name.
    DataCall(b, "UpdateBlackListWithPelloran", &NP::UpdateBlackListWithPelloran);
    DataCall(b, "OpenMarketOrTip", &NP::OpenMarketOrTip);
    DataCall(b, "OpenLink", &NP::OpenLink);
    DataCall(b, "DownloadFromServer", &NP::DownloadFromServer);
    // A further call taking a single Data argument belongs in this group; bound directly in the
    // chain, it would lack the form that takes JSON text.
    DataCall(b, "InstallApkWithInfo", &NP::InstallApkWithInfo);
  });
}

}  // namespace Lumeko::Modules::Native
