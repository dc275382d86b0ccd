// Fuzz target: any text as the host's reply to a protocol request. The envelope maps or its failure
// reaches the caller as the JSON reader's LKJsonDeserializeException or the mapping's argument and range
// errors (InvokeProtocol: the record mapping's std::invalid_argument), never another exception; the
// facades that read a reply's data answer or fail the same way; `data` re-read is stable (the value it
// gives, written and re-read, gives itself again).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"
#include "Platform/Android/HostBridge.h"
#include "Platform/Log/Debug.h"

namespace {

namespace J = Lumeko::Modules::Native::HostJson;
using Lumeko::Modules::Native::NativeAndroid;
using Lumeko::Modules::Native::NativeProtocol;
using Lumeko::Modules::Native::OpenProtocol;
using Engine::Android::HostValue;
using Engine::Android::ResultKind;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Every class is present and every protocol request gets the one reply; text results of direct calls
// get it too.
class ReplyHost : public Engine::Android::IHostBridge {
 public:
  std::string reply;
  bool HasClass(const std::string&) override { return true; }
  HostValue CallStatic(const std::string&, const std::string&, const std::vector<HostValue>&, ResultKind result) override {
    if (result == ResultKind::String) return reply;
    return std::monostate{};
  }
  std::optional<std::map<std::string, HostValue>> ManifestMetaData() override { return std::nullopt; }
};

ReplyHost& Host() {
  static const std::shared_ptr<ReplyHost> host = [] {
    auto h = std::make_shared<ReplyHost>();
    Engine::Android::HostBridge::SetHost(h);
    NativeAndroid::LookUpHostClasses();
    NativeAndroid::SupportEngineProtocol = false;
    // Failures log with a stack trace: most of a run's time, and no reading.
    Lumeko::Log::LogManager::Default().SetLevel(Lumeko::Log::Level::OFF);
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return h;
  }();
  return *host;
}

// A mapping failure of the envelope: what reaches Invoke's callers.
template <class F>
void Maps(F call) {
  try {
    call();
  } catch (const Lumeko::LKJsonDeserializeException&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReplyHost& host = Host();
  host.reply.assign(reinterpret_cast<const char*>(data), size);

  Maps([] {
    auto [ok, value] = OpenProtocol::Invoke("fuzz/reply");
    Check(ok || value == nullptr);
  });
  try {
    auto [ok, text] = OpenProtocol::InvokeProtocol("fuzz/reply");
    Check(ok || !text);
  } catch (const std::invalid_argument&) {
  }

  // The reply as an envelope's `data`.
  Maps([&] {
    auto value = OpenProtocol::ReadData(host.reply);
    Check(value != nullptr);
    const std::string once = J::Write(value);
    if (J::IsString(value)) return;  // a text stands for itself; re-reading it would read it as JSON
    Check(J::Write(OpenProtocol::ReadData(once)) == once);
  });
  Maps([] { (void)NativeProtocol::CheckDownloadMarket(); });
  Maps([] { (void)NativeProtocol::GetDownloadProcess("k"); });
  Maps([] { (void)NativeProtocol::IsAppInstalled("a"); });
  Maps([] { (void)NativeProtocol::IsAppsInstalled({"a", "b"}); });
  Maps([] { (void)NativeProtocol::IsApkExists("a"); });
  Maps([] { (void)NativeProtocol::GetSDCardAvailableSizeMB(); });
  Maps([] { (void)NativeProtocol::GetSDCardPath(); });
  Maps([] { (void)NativeProtocol::IsExistInSDCard("f"); });
  Maps([] { (void)NativeProtocol::IsInternationalApp(); });
  Maps([] { (void)NativeProtocol::IsInterstitialLoad(std::string("p")); });
  Maps([] { (void)NativeProtocol::GetDebug(); });
  Maps([] { (void)NativeProtocol::GetAppConfig(); });
  Maps([] { (void)NativeProtocol::GetSharedPreferences("k", std::string("d")); });
  Maps([] { (void)NativeProtocol::GetAppAge(); });
  return 0;
}
