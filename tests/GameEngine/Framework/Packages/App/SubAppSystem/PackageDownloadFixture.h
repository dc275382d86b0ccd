// Package downloads against real peers: the demo's package server (tools/package_server.py, misbehaving
// where a case asks) on a loopback nginx, the fake host answering the network, free-space, verify, toast
// and preference routes, its download routes served by the desktop host's download service, the
// sub-package list relayed over HTTP, the module store installed, and a fresh engine per test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleServerInfo.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppManager.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerDataRequest.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativePluginEventHandler.h"
#include "Platform/Net/HttpClient.h"
#include "Player/Host/HostDownloads.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"
#include "tests/Support/FakeHost/FakeHost.h"
#include "tests/Support/FakeHost/FakeHostPrefs.h"
#include "tests/Support/Nginx/NginxServer.h"

namespace Lumeko::Testing {

// A test normally calls Serve to start nginx and build the packages, then LoadList to fetch the
// sub-package list through the relay, and then drives its own work with Pump. The host's answers
// live in private fields that the routes read on each call, so a test may change them with the
// setters while a download is running.
class PackageDownloadFixture : public AssetFixture {
 public:
  using FakeHost = Engine::Android::Testing::FakeHost;
  using HostDownloads = Player::Host::HostDownloads;

  static constexpr const char* kModule = "DemoForest";

  // Leaves the fixture ready for Serve, but starts no server itself. The fake host goes in right
  // after the base fixture because the later steps register routes on it. Each static registry is
  // cleared before it is filled again, so nothing registered by an earlier test remains.
  void SetUp() override {
    AssetFixture::SetUp();
    host_ = FakeHost::Install();
    Modules::Native::NativeAndroid::LookUpHostClasses();
    NativePluginEventHandler::Instance();
    Net::Request::ResetForTests();
    Net::Default::LKServerDataRequest::ClearForTests();
    App::Util::Bootstrapper::ClearForTests();
    App::Util::Bootstrapper::AddBootstrapper("Request", std::make_shared<Net::Bootstrapper>());
    DownLoad::DL::ResetForTests();
    DownLoad::Default::ChecksumVerifyRegistry::Purge();  // the bootstrapper registers the verifiers again
    App::Util::Bootstrapper::AddBootstrapper("DL", std::make_shared<DownLoad::Bootstrapper>());
    prefs_ = std::make_unique<Engine::Android::Testing::FakeHostPrefs>(*host_);
    data_ = tmp.Path() / "data";
    cache_ = tmp.Path() / "cache";
    // A table case calls SetUp again: every case starts from empty folders and a quiet host.
    for (const fs::path& dir : {data_ / "Kv2App", data_ / "subapp_kv2", cache_}) fs::remove_all(dir);
    {
      // The host routes read these four fields under the same mutex.
      std::lock_guard lock(mutex_);
      network_ = "WIFI";
      // 8589934592 bytes is 8 * 1024^3, that is 8 GiB.
      freeSpace_ = std::string("8589934592");
      verify_ = "1";
      toasts_.clear();
    }
    // A hook from an earlier case may hold references to that case's locals, so it must not
    // survive into the next one.
    each_ = nullptr;
    // Archives() looks for dl_temp below this folder, so the two must stay in step; the same holds
    // for ModuleRoot() and the data path set next.
    Engine::Application::SetTemporaryCachePath(cache_.string());
    SubAppSys::SubAppManageUtil::PersistantDataPath = data_.string();
    App::BundleSubAppData::ResetForTests();
    App::BuildInModulesCtrl::ResetForTests();
    App::CacheModulesCtrl::ResetForTests();
    App::BundleServerInfo::SetDefaultServer("");
    App::Info::Lang = "en";
    App::Info::NetState.clear();
    Modules::Localization::LocalizationHelper::Code = "en";
    App::SubAppSystem::ResetForTests();
    App::SubAppSystem::Configure(
        [](App::SubAppSystem::IOCShell& s) { s.subAppManager = std::make_shared<App::BundleSubAppManager>(); });
    AnswerHostRoutes();
    RelayLikeTheDesktopHost();
    UseDownloadService();
  }
  // Takes things down roughly in reverse: the download service first, then the engine's static
  // state, then the host, and the server after the code that could still ask it for something. The
  // base fixture comes last, as it was set up first.
  void TearDown() override {
    // This drops the fixture's only lasting reference; the download routes hold weak ones and
    // return no answer once the service is gone.
    downloads_.reset();
    App::SubAppSystem::ResetForTests();
    App::BundleSubAppData::ResetForTests();
    App::CacheModulesCtrl::ResetForTests();
    Net::Default::LKServerDataRequest::ClearForTests();
    Net::Request::ResetForTests();
    App::Util::Bootstrapper::ClearForTests();
    DownLoad::DL::ResetForTests();
    DownLoad::Default::ChecksumVerifyRegistry::Purge();
    App::Info::NetState.clear();
    FakeHost::Uninstall();
    server_.reset();
    AssetFixture::TearDown();
  }

  // The desktop host's download service behind the fake host's download routes, with the planned
  // network change, when there is one.
  void UseDownloadService(std::optional<HostDownloads::NetChange> change = std::nullopt) {
    // Calling this again in a test replaces the service that SetUp made. The routes below are then
    // registered anew, because the old ones point at the old service.
    downloads_ = HostDownloads::Create((cache_ / "host_downloads").string(), std::move(change));
    // A strong pointer captured in the routes would let the host keep the service alive after
    // TearDown has reset it.
    std::weak_ptr<HostDownloads> weak = downloads_;
    // Wraps a service call as a host route. The service is locked for the length of each call, so
    // it cannot be destroyed halfway through, and the raw query is handed on unparsed.
    auto route = [weak](std::function<std::string(HostDownloads&, const std::string&)> f) {
      return [weak, f](const FakeHost::Request& r) -> std::optional<std::string> {
        auto d = weak.lock();
        if (!d) return std::nullopt;
        return f(*d, r.query);
      };
    };
    host_->OnRoute("download/startDownload", route([](HostDownloads& d, const std::string& q) { return d.Start(q); }));
    // The flag says how the query names the download: true for its address, false for its file
    // path. The two info routes below use it the same way.
    host_->OnRoute("download/cancelByUrl", route([](HostDownloads& d, const std::string& q) { return d.Cancel(q, true); }));
    host_->OnRoute("download/cancelByFilePath", route([](HostDownloads& d, const std::string& q) { return d.Cancel(q, false); }));
    host_->OnRoute("download/getDownloadInfoByUrl", route([](HostDownloads& d, const std::string& q) { return d.Info(q, true); }));
    host_->OnRoute("download/getDownloadInfoByFilePath",
                   route([](HostDownloads& d, const std::string& q) { return d.Info(q, false); }));
    // A planned change goes through SetNetwork, so the polled network type and the event agree.
    downloads_->onNetworkChange = [this](const std::string& type) { SetNetwork(type, true); };
  }

  // What the fake host answers about the network; `callIn` also reports it as the "NetState" event.
  void SetNetwork(const std::string& type, bool callIn = false) {
    {
      // The lock covers only the assignment and is released before the event is sent. The new type
      // is stored first, so a listener that asks the host again on the event reads the new value.
      std::lock_guard lock(mutex_);
      network_ = type;
    }
    if (callIn) {
      namespace J = Modules::Native::HostJson;
      // For "WIFI" the message is
      // {"actionType":"CommonCallback","action":"NetState","params":"WIFI"}.
      FakeHost::SendCallIn("U3D_NCI", J::Write(J::Object({{"actionType", J::String("CommonCallback")},
                                                         {"action", J::String("NetState")},
                                                         {"params", J::String(type)}})));
    }
  }
  // The host's free-space answer: a number text, or none for a failed request.
  void SetFreeSpace(std::optional<std::string> bytes) {
    std::lock_guard lock(mutex_);
    freeSpace_ = std::move(bytes);
  }
  // Takes effect at the next showVerify call, which sends this text as the VERIFY_CALLBACK event.
  void SetVerifyAnswer(const std::string& answer) {
    std::lock_guard lock(mutex_);
    verify_ = answer;
  }
  // Returns a copy, in the order shown, so a test can examine it while the host goes on recording.
  std::vector<std::string> Toasts() {
    std::lock_guard lock(mutex_);
    return toasts_;
  }

  // A demo folder for tools/package_server.py: DemoForest (and copies of it under other ids).
  fs::path DemoSource(const std::vector<std::string>& modules) {
    fs::path demo = tmp.Path() / "demo";
    // Modules of an earlier build must go, or they would be packed again although the new list
    // leaves them out.
    fs::remove_all(demo);
    for (const auto& id : modules) {
      fs::path dir = demo / "package-server" / id;
      // Only the parent is made here; the recursive copy creates the module folder itself. An id
      // listed twice makes the second copy throw, since its files already exist.
      fs::create_directories(dir.parent_path());
      fs::copy(Tests::SourcePath("Demo/package-server/DemoForest"), dir, fs::copy_options::recursive);
    }
    return demo;
  }
  // Starts nginx (a "/slow/" location limited to `slowRate` a second) and builds the package server into
  // it with `flags` (tools/package_server.py's options).
  void Serve(const std::string& flags = "", const std::vector<std::string>& modules = {kModule},
             const std::string& slowRate = "200k") {
    // The old server is shut down before the new one is constructed; plain assignment would have
    // both running for a moment.
    server_.reset();
    // /slow/DemoForest/base.zip is rewritten to /DemoForest/base.zip, so the slow address serves
    // the very same file. "break" keeps the request in this location, where limit_rate applies.
    server_ = std::make_unique<Tests::NginxServer>("location /slow/ { rewrite ^/slow/(.*)$ /$1 break; limit_rate " +
                                                   slowRate + "; }\n");
    Rebuild(flags, modules);
  }
  // Builds the package server anew into the running nginx.
  void Rebuild(const std::string& flags, const std::vector<std::string>& modules = {kModule}) {
    // Needs a running server_, so Serve must have come first. The tool gets the demo folder, the
    // folder nginx serves and the base address, in that order.
    std::string cmd = "python3 '" + Tests::SourcePath("tools/package_server.py").string() + "' " + flags + " '" +
                      DemoSource(modules).string() + "' '" + server_->Root().string() + "' '" + server_->BaseUrl() + "'";
    // A failed build leaves only this function, so the base address stays unset and the caller
    // carries on with the failure recorded.
    ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0) << cmd;
    // Set after every build, because a newly started server can have another address.
    host_->ReplyData("base/getBaseUrl", server_->BaseUrl());
  }
  // Fetches the list through the relay; true when it came.
  bool LoadList() {
    auto task = App::BundleSubAppData::RequestForSuccess("", "X2", "");
    // The reply arrives as a later host event, so frames must run for the task to finish.
    EXPECT_TRUE(Pump([&] { return task.IsDone(); }));
    // Checking IsDone and IsFaulted first means that a time-out or a fault gives false and Result
    // is not read.
    return task.IsDone() && !task.IsFaulted() && task.Result();
  }
  // The access-log lines of one path.
  std::vector<std::string> Requests(const std::string& path) {
    // The path must stand between spaces, as in "GET /DemoForest/base.zip HTTP/1.1". A request
    // with a query string after the path, or one under /slow/, is therefore not counted for the
    // plain path.
    std::vector<std::string> out;
    std::istringstream lines(server_->AccessLog());
    for (std::string l; std::getline(lines, l);)
      if (l.find(" " + path + " ") != std::string::npos) out.push_back(l);
    return out;
  }

  fs::path ModuleRoot(const std::string& id = kModule) const { return data_ / "Kv2App" / id; }
  fs::path Archives(const std::string& id = kModule) const { return cache_ / "dl_temp" / id; }
  // Gives nullopt when reading throws, so a test can poll it from each_ before the record exists.
  std::optional<App::BundlesSubAppDataCache> Record(const std::string& id = kModule) const {
    try {
      return SubAppSys::SubAppManageUtil::ReadData(ModuleRoot(id).string());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // Frames (with real time passing) until `done`; every frame also calls `each`, when set.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    // The condition is tested before the clock and before any frame: one that already holds
    // returns true at once, even with a zero limit. A condition that never holds turns this into a
    // plain wait of `limit` with frames running, and the false result is then expected.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      // Runs after the frame and before the next test of `done`, so it also sees the state of the
      // frame that completes the work.
      if (each_) each_();
      // Gives nginx and other threads real time to work between frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<Engine::Android::Testing::FakeHostPrefs> prefs_;
  std::shared_ptr<HostDownloads> downloads_;
  std::unique_ptr<Tests::NginxServer> server_;
  Engine::Net::HttpClient client_;
  fs::path data_, cache_;
  std::function<void()> each_;

 private:
  void AnswerHostRoutes() {
    // Builds a successful reply: ok("WIFI") gives {"status":1,"message":"","data":"WIFI"}. The
    // routes capture it by value because it is a local of this function.
    auto ok = [](const std::string& data) { return R"({"status":1,"message":"","data":)" + FakeHost::Quote(data) + "}"; };
    host_->OnRoute("util/getNetworkType", [this, ok](const FakeHost::Request&) -> std::optional<std::string> {
      std::lock_guard lock(mutex_);
      return ok(network_);
    });
    host_->OnRoute("util/getSDAvailableSizeByte", [this, ok](const FakeHost::Request&) -> std::optional<std::string> {
      std::lock_guard lock(mutex_);
      if (!freeSpace_) return std::string(R"({"status":0,"message":"no","data":""})");
      return ok(*freeSpace_);
    });
    host_->OnRoute("business/showVerify", [this, ok](const FakeHost::Request&) -> std::optional<std::string> {
      std::lock_guard lock(mutex_);
      // The verdict goes out as an event; the route's own reply carries no data and only says that
      // the call was accepted.
      FakeHost::SendCallIn("VERIFY_CALLBACK", verify_);
      return ok("");
    });
    host_->OnRoute("util/showToast", [this, ok](const FakeHost::Request& r) -> std::optional<std::string> {
      namespace J = Modules::Native::HostJson;
      std::lock_guard lock(mutex_);
      // A call without toastStr is recorded as an empty text, so the list still has one entry per
      // toast.
      toasts_.push_back(J::AsText(J::Member(J::Parse(r.query), "toastStr")).value_or(""));
      return ok("");
    });
    for (const char* r : {"util/getAge4Umeng", "analysis/sendEventUMengWithAge", "analysis/quelinRecordEvent",
                          "game/openGame"})
      host_->ReplyData(r, "");
  }

  // Relayed GETs over HTTP; the server's body is the reply envelope, as the desktop host relays it.
  void RelayLikeTheDesktopHost() {
    // Replies at once with an empty success; the real answer follows as an event when the HTTP
    // request completes.
    host_->OnRoute("base/getRequest", [this](const FakeHost::Request& req) -> std::optional<std::string> {
      namespace J = Modules::Native::HostJson;
      auto msg = J::Parse(req.query);
      std::string url = J::AsText(J::Member(msg, "url")).value_or("");
      std::string key = J::AsText(J::Member(msg, "callback_key")).value_or("");
      // The key is captured by value because the completion can run after this handler has
      // returned.
      client_.Send(Engine::Net::HttpRequest(Engine::Net::HttpMethod::Get, url), [key](Engine::Net::HttpResponse r) {
        // A 200 body is passed on as the envelope itself. Any other status is put into an envelope
        // of its own, so a 404 becomes {"status":404,"message":"http error"}.
        auto env = r.status == 200 ? J::Parse(r.body)
                                   : J::Object({{"status", J::Int(r.status)}, {"message", J::String("http error")}});
        // The envelope is filed under the request's callback_key, which is how the waiting request
        // can be told from others in flight.
        FakeHost::SendCallIn("SERVER_DATA_EXCHANGE_CALLBACK", J::Write(J::Object({{key, env}})));
      });
      return std::string(R"({"status":1,"message":"","data":""})");
    });
  }

  // Guards the four fields below; the setters, Toasts and the host routes each take it.
  std::mutex mutex_;
  std::string network_ = "WIFI";
  std::optional<std::string> freeSpace_ = std::string("8589934592");
  std::string verify_ = "1";
  std::vector<std::string> toasts_;
};

}  // namespace Lumeko::Testing
