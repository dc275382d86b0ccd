// The download manager as scripts drive it, against the demo's package server on loopback nginx and the
// desktop host's download service behind the fake host: its scenarios as one table (notifications,
// result codes, toasts, voices, statistics and files), then the tips and the script surface.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderAndroid.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderSingle.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "GameEngine/Modules/Internal/Audio/AudioAssets.h"
#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadManager.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/Tween/TweenEngine.h"
#include "tests/GameEngine/Framework/Packages/App/SubAppSystem/PackageDownloadFixture.h"
#include "tests/GameEngine/Modules/Internal/BoundMembers.h"
#include "tests/Support/Audio/AudioTools.h"

namespace {

using Lumeko::Modules::SubAppSys::DownLoadState;
using Lumeko::Modules::SubAppSys::SubAppDownloadManager;
using Lumeko::Modules::SubAppSys::SubAppDownloadTips;
using Lumeko::Tests::ReadFileText;
using Lumeko::Tests::WriteFile;
namespace J = Lumeko::Modules::Native::HostJson;
namespace fs = std::filesystem;

// Part of each voice's address. Clips are stored under it in VoiceFiles, and the tips use the same
// text as the key of a playing sound, so the two must stay equal.
constexpr const char* kVoice = "Assets/GameEngine/Framework/Audio/Voice/";
const char* kPrefixes[] = {"downloading", "downfail", "nowifi", "unenough"};

// Public: the scenario table's checks read it.
class DownloadManagerTest : public Lumeko::Testing::PackageDownloadFixture {
 public:
  // The Framework module with the English voice clips (tones of `seconds`).
  static std::map<std::string, std::string> VoiceFiles(double seconds) {
    // Static, so the clips are made once and reused by every test in the run.
    static Lumeko::Tests::TempDir src{"lumeko-voices"};
    std::map<std::string, std::string> files;
    for (const char* p : kPrefixes) {
      // The length is part of the name, because the directory is shared: 2.0 s gives
      // downloading-200.mp3 and 0.25 s gives downloading-25.mp3, and neither test class picks up
      // the other's clips.
      fs::path mp3 = src.Path() / (std::string(p) + "-" + std::to_string(static_cast<int>(seconds * 100)) + ".mp3");
      if (!fs::exists(mp3)) Lumeko::Testing::MakeTone(mp3, seconds, 440);
      // Only English clips are packed; a voice in another language has no clip to load, which the
      // tips tests use.
      files[std::string("voice.bundle/") + kVoice + p + "-en.mp3"] = Lumeko::Testing::ReadBytes(mp3);
    }
    return files;
  }

  // Also called by hand for each row of the scenario table. The fixture object is then the same
  // one, so its own records are cleared here as well as the static engine state.
  void SetUp() override {
    PackageDownloadFixture::SetUp();
    notes_.clear();
    voices_.clear();
    state_.reset();
    // With a clock that the test drives, a clip ends after a certain number of frames, which the
    // tips tests count on.
    Engine::Audio::AudioOutput::UseManualClock();
    Engine::PlayerPrefs::ResetForTests();
    Engine::Tweening::TweenEngine::Clear();
    Lumeko::Modules::Audio::RegisterAudioAssets();
    Engine::SceneManagement::SceneManager::CreateScene("Entry");
    Lumeko::Modules::Addressable::AddressablesManager::Initialize();
    // The voices must be loaded before a manager can play one. voiceSeconds_ is read here, so a
    // derived fixture has to set it before calling this SetUp.
    ASSERT_TRUE(LoadModule(MakeModule("Framework", VoiceFiles(voiceSeconds_)), "Framework"));
    Engine::Assets::SceneNode node;
    node.name = "Audio";
    // The audio manager is created through a scene node, and the frame after the build lets it
    // wake before anything plays.
    node.components.push_back({"Lumeko.Modules.Audio.AudioManager", "{}"});
    Engine::Assets::SceneDocument::Build(node, nullptr, Engine::SceneManagement::SceneManager::GetActiveScene());
    Frames(1);
    SubAppDownloadManager::Release();
    NewManager();
  }
  void TearDown() override {
    // The callback holds this fixture, so it is taken off first. manager_ is null when SetUp
    // stopped at its assertion.
    if (manager_) manager_->LogoutCallback();
    manager_.reset();
    SubAppDownloadManager::Release();
    Engine::Tweening::TweenEngine::Clear();
    PackageDownloadFixture::TearDown();
  }
  // Replaces the single instance, as a restart would: the old one is released, then InstancePtr
  // yields a new one, which needs its time step and callback again.
  void NewManager() {
    SubAppDownloadManager::Release();
    manager_ = SubAppDownloadManager::InstancePtr();
    manager_->SetTimeStep(10);
    manager_->RegisterCallback([this](const std::string& id, const std::shared_ptr<DownLoadState>& s) {
      // The values are copied at once, because the manager passes the same record each time and
      // changes it later. state_ keeps the record itself, so it shows the latest values only.
      notes_.push_back({s->actionId, id, s->moduleId, s->success, s->errorCode,
                        s->downloadArray ? static_cast<int>(s->downloadArray->size()) : -1});
      state_ = s;
    });
  }

  // One notification as it was when it arrived; the record behind it does not keep earlier values.
  struct Note {
    int action;
    std::string id, moduleId;
    bool success;
    int errorCode;
    int queued;  // downloadArray's length; -1 while null
  };
  // "1 2 3", one "2" for a run of progress notifications, "4:<errorCode>", "8:<success>".
  std::string Summary() const {
    std::string out;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
      const Note& n = notes_[i];
      // A 2 is dropped only when the one before it is also a 2, as the number of progress steps
      // depends on timing. 1 2 2 2 3 1 2 becomes "1 2 3 1 2", so a second module's progress still
      // shows.
      if (n.action == 2 && i > 0 && notes_[i - 1].action == 2) continue;
      out += (out.empty() ? "" : " ") + std::to_string(n.action);
      if (n.action == 4) out += ":" + std::to_string(n.errorCode);
      if (n.action == 8) out += std::string(":") + (n.success ? "1" : "0");
    }
    return out;
  }
  // The statistics events sent: "<step> <kind> <description>".
  std::vector<std::string> Statistics() {
    // The event names are fixed ids. One that is not in this table appears as "?" in the result,
    // so an unexpected event fails a comparison and is not lost.
    static const std::map<std::string, std::string> names = {
        {"1AFC685F-143D-956B-B0FD-2A9824ECDE01", "start base"}, {"12221981-9738-EB5A-2FEF-C5B7B11BCDAD", "start voice"},
        {"015CBAEA-1B28-D06F-703D-97776FA074D6", "done base"},  {"5892BAAC-D4F3-3B2E-2B07-532369AE7B33", "done voice"},
        {"CCF94059-717D-D50F-CD50-A94FA8D1B496", "failed base"}, {"9529EB8E-2D94-F7D9-F735-40DC95CB3946", "failed voice"}};
    std::vector<std::string> out;
    for (const auto& r : host_->RequestsTo("analysis/sendEventUMengWithAge")) {
      auto args = J::Parse(r.query);
      auto it = names.find(J::AsText(J::Member(args, "eventName")).value_or(""));
      out.push_back((it == names.end() ? "?" : it->second) + " " + J::AsText(J::Member(args, "eventDescription")).value_or(""));
    }
    return out;
  }
  // Pumps until the manager has settled after a last notification (and a little longer, for stragglers).
  void Settle(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    // Settled means that the last notification is neither a start (1) nor progress (2), nothing is
    // running or queued, and no dialog is open. An allowed dialog (8 with success) is not an end
    // either, since a download follows it. Without a notification this never holds, so scenarios
    // that expect none must not call Settle.
    auto idle = [&] {
      return !notes_.empty() && notes_.back().action != 1 && notes_.back().action != 2 && !manager_->IsDownloading() &&
             manager_->GetQueueLength() == 0 && !manager_->IsWifiVertify &&
             !(notes_.back().action == 8 && notes_.back().success);
    };
    EXPECT_TRUE(Pump(idle, limit)) << Summary();
    // The condition is never true, so this simply pumps for 300 ms; a late extra notification then
    // shows up in Summary.
    Pump([] { return false; }, std::chrono::milliseconds(300));
  }
  void WatchVoices() {
    // Collects the keys while the test pumps, since a handle disappears when its clip ends and a
    // look at the end would miss it. The function holds this fixture and is reset after the run.
    each_ = [this] {
      for (const auto& [key, player] : manager_->Tips()->SoundHandles()) voices_.insert(key);
    };
  }
  std::set<std::string> Voices(std::initializer_list<const char*> prefixes) {
    std::set<std::string> out;
    for (const char* p : prefixes) out.insert(std::string(kVoice) + p + "-en.mp3");
    return out;
  }
  // The package list must have been loaded and must contain the module, as the record is used
  // without a check. An unknown key gives an empty text.
  std::string ServerHash(const std::string& id, const std::string& key) {
    auto s = Lumeko::App::BundleSubAppData::GetSubAppData(id);
    for (const auto& f : s->GetDownloadFiles("en", false))
      if (f.Key == key) return f.FileHash.value_or("");
    return "";
  }
  // A complete module on disk with the server's current hashes.
  void InstallComplete(const std::string& id) {
    WriteFile(ModuleRoot(id) / "entries.json", "[]");
    WriteFile(ModuleRoot(id) / "catalog_ab.json", "{}");
    // The record must carry the hashes of all three files, base, code and en, for the module to
    // pass as complete. They come from the server's list, so the list must be loaded first.
    WriteFile(ModuleRoot(id) / "app.version.json",
              R"({"IsDownloadDone":1,"VersionCode":"1.0.0","KeyHashs":[{"Key":"base","FileHash":")" +
                  ServerHash(id, "base") + R"("},{"Key":"code","FileHash":")" + ServerHash(id, "code") +
                  R"("},{"Key":"en","FileHash":")" + ServerHash(id, "en") + R"("}]})");
  }
  bool Complete(const std::string& id = kModule) { return Lumeko::App::SubAppSystem::CheckMD5(id, false); }

  // Two seconds by default; read once, by SetUp.
  double voiceSeconds_ = 2.0;
  std::shared_ptr<SubAppDownloadManager> manager_;
  std::vector<Note> notes_;
  std::shared_ptr<DownLoadState> state_;
  // The keys of all voices seen since WatchVoices, including those that have ended.
  std::set<std::string> voices_;
};

// The expected toast texts, written out here so that they are compared with fixed words and not
// with the manager's own table. An unknown name throws from at().
const char* en(const char* which) {
  static const std::map<std::string, const char*> texts = {{"downloading", "Downloading, please wait."},
                                                           {"downfail", "Download failed, please try again later."},
                                                           {"nowifi", "No internet, please ask your dad or mom for help."},
                                                           {"unenough", "Insufficient storage available!"}};
  return texts.at(which);
}

// Each row prepares server, network, dialog answer and free space, runs its act and waits until
// the manager settles. It then compares the notifications, toasts, voices and, where given, the
// statistics, before its own check runs. A row names only what differs from the defaults: Wi-Fi,
// ample space, a dialog that allows, and one module.
TEST_F(DownloadManagerTest, Scenarios) {
  using Self = DownloadManagerTest;
  // Makes the files large and slow enough for an act to catch a certain file while it is still on
  // its way.
  const std::string slow = "--slow slow --pad 400000";
  struct Case {
    const char* name = "";
    std::string server = "";  // tools/package_server.py options
    std::vector<std::string> modules = {kModule};
    std::string network = "WIFI";
    std::string verify = "1";
    // Empty stands for a host that gives no figure, which differs from a figure of 0.
    std::optional<std::string> freeSpace = std::string("8589934592");
    // Silent mode shows no toasts and changes the tag in the statistics from SDXZ to JMXZ.
    bool silent = false;
    std::function<void(Self&)> act = nullptr;  // default: DownloadVertify of the module
    // Empty means that no notification is expected; the run then does not wait, and installed is
    // not compared.
    std::string notes = "";
    std::vector<std::string> toasts = {};
    std::set<std::string> voices = {};
    std::vector<std::string> statistics = {};  // when not empty
    // Concerns the first module, DemoForest, only; rows with more modules look at the others in
    // their check.
    bool installed = false;
    std::function<void(Self&)> check = nullptr;  // further checks after the run
  };
  // The base file has events of its own, while code and en are both reported as voice, hence the
  // two equal pairs at the end.
  const std::vector<std::string> installed = {"start base SDXZ,DemoForest",  "done base SDXZ,DemoForest",
                                              "start voice SDXZ,DemoForest", "done voice SDXZ,DemoForest",
                                              "start voice SDXZ,DemoForest", "done voice SDXZ,DemoForest"};
  std::vector<Case> cases;
  cases.push_back({.name = "Wi-Fi", .notes = "1 2 3", .statistics = installed, .installed = true,
                   .check = [](Self& t) {
                     auto rec = t.Record();
                     EXPECT_EQ(rec->IsDownloadDone, 1);
                     // The list of queued modules is present but empty; a missing one would read
                     // -1.
                     EXPECT_EQ(t.notes_[0].queued, 0);
                     EXPECT_EQ(t.notes_.back().id, kModule);
                     EXPECT_EQ(t.state_->moduleId, kModule);
                     auto list = t.prefs_->Get("child_package_list").value_or("");
                     EXPECT_NE(list.find(R"("name":"DemoForest")"), std::string::npos) << list;
                     EXPECT_NE(list.find(R"("iconPath":")" + (t.ModuleRoot() / "icon.png").string()), std::string::npos);
                     // On Wi-Fi the user is not asked.
                     EXPECT_TRUE(t.host_->RequestsTo("business/showVerify").empty());
                   }});
  // On mobile data the dialog's answer (8) comes before the start (1), and the question is put
  // once for the whole module, not for each file.
  cases.push_back({.name = "4G, allowed", .network = "4G", .notes = "8:1 1 2 3", .installed = true,
                   .check = [](Self& t) {
                     EXPECT_EQ(t.host_->RequestsTo("business/showVerify").size(), 1u);
                     EXPECT_EQ(t.notes_[0].moduleId, kModule);
                   }});
  // A refusal ends the matter before the host is asked to download anything.
  cases.push_back({.name = "4G, refused", .network = "4G", .verify = "0", .notes = "8:0", .installed = false,
                   .check = [](Self& t) { EXPECT_TRUE(t.host_->RequestsTo("download/startDownload").empty()); }});
  // The failure comes before a start, so there is a 4 without a 1, and the module's status is back
  // at 0.
  cases.push_back({.name = "no network", .network = "无网络", .notes = "4:0", .toasts = {en("nowifi")},
                   .voices = {"nowifi"}, .installed = false, .check = [](Self& t) {
                     EXPECT_EQ(t.notes_[0].moduleId, kModule);
                     EXPECT_EQ(t.notes_[0].queued, 0);
                     EXPECT_EQ(t.manager_->GetDownloadStatus(kModule), 0);
                   }});
  // The limit is 300 MiB: 300 * 1024 * 1024 = 314,572,800. One byte less ends in 7 before a file
  // is requested, so there are neither archives nor statistics.
  cases.push_back({.name = "314,572,799 bytes free", .freeSpace = std::string("314572799"), .notes = "1 7",
                   .toasts = {en("unenough")}, .voices = {"unenough"}, .installed = false, .check = [](Self& t) {
                     EXPECT_FALSE(fs::exists(t.Archives()));
                     EXPECT_TRUE(t.Statistics().empty());
                   }});
  // Exactly the limit is enough.
  cases.push_back({.name = "314,572,800 bytes free", .freeSpace = std::string("314572800"), .notes = "1 2 3",
                   .installed = true});
  // A missing figure does not block the download.
  cases.push_back({.name = "free space unknown", .freeSpace = std::nullopt, .notes = "1 2 3", .installed = true});
  cases.push_back({.name = "damaged archive", .server = "--fault truncated", .notes = "1 2 4:1",
                   .toasts = {en("downfail")}, .voices = {"downfail"}, .installed = false, .check = [](Self& t) {
                     auto stats = t.Statistics();
                     ASSERT_EQ(stats.size(), 2u);
                     // Only the start of the text is compared; what follows the comma describes
                     // the error in detail.
                     EXPECT_EQ(stats[1].rfind("failed base DemoForest,", 0), 0u) << stats[1];
                     // The hash is recorded only for a file that was installed, so a later attempt
                     // still sees base as missing.
                     EXPECT_EQ(t.Record()->GetMD5("base"), "");
                   }});
  // The base file arrives and code then fails with 404, which the statistics list as voice. Only
  // the address under /missing is requested.
  cases.push_back({.name = "404, then a good address", .server = "--fault missing", .notes = "1 2 4:1",
                   .toasts = {en("downfail")}, .voices = {"downfail"},
                   .statistics = {"start base SDXZ,DemoForest", "done base SDXZ,DemoForest", "start voice SDXZ,DemoForest",
                                  "failed voice DemoForest,[UnKown] 下载错误:404"},
                   .installed = false, .check = [](Self& t) {
                     EXPECT_FALSE(t.Requests("/missing/DemoForest/code.zip").empty());
                     EXPECT_TRUE(t.Requests("/DemoForest/code.zip").empty());
                   }});
  // The network changes to 4G while code.zip is on its way; the download service for this is set
  // up in the loop below. The failure (4:1) is followed by 6, with nothing left in the queue.
  cases.push_back({.name = "Wi-Fi to mobile during a failure", .server = slow, .notes = "1 2 4:1 6",
                   .toasts = {en("downfail")}, .voices = {"downfail"}, .installed = false, .check = [](Self& t) {
                     auto stats = t.Statistics();
                     EXPECT_EQ(stats.back(), "failed voice DemoForest,[HttpError] 网络异常");
                     EXPECT_EQ(t.notes_.back().queued, 0);
                   }});
  cases.push_back({.name = "StopDownload", .server = slow,
                   .act = [](Self& t) {
                     t.manager_->DownloadVertify(kModule);
                     // Waiting for code means that base is done and a transfer is running, so the
                     // stop has something to cancel at the host.
                     ASSERT_TRUE(t.Pump([&] { return t.manager_->currentResKey == "code"; }));
                     t.manager_->StopDownload();
                   },
                   .notes = "1 2 4:2", .installed = false, .check = [](Self& t) {
                     EXPECT_EQ(t.Statistics().back(), "failed voice DemoForest,取消下载");
                     EXPECT_EQ(t.host_->RequestsTo("download/cancelByFilePath").size(), 1u);
                     EXPECT_FALSE(fs::exists(t.Archives()));
                     EXPECT_FALSE(t.manager_->downloadDetail);
                   }});
  // Unlike StopDownload, this stops one module and goes on with the queue: 1 2 4:2 belongs to
  // DemoForest and 1 2 3 to DemoLake.
  cases.push_back({.name = "StopCurrentDownload with a module queued", .server = slow,
                   .modules = {kModule, "DemoLake"},
                   .act = [](Self& t) {
                     t.manager_->DownloadVertify(kModule);
                     EXPECT_EQ(t.manager_->DownloadDetail("DemoLake"), 2);
                     ASSERT_TRUE(t.Pump([&] { return t.manager_->currentResKey == "code"; }));
                     t.manager_->StopCurrentDownload();
                     // The next module, started inside the stop, is the managed download.
                     EXPECT_EQ(t.manager_->GetDownloadStatus("DemoLake"), 1);
                     ASSERT_TRUE(t.manager_->downloadDetail);
                     EXPECT_EQ(t.manager_->downloadDetail->SubAppId(), "DemoLake");
                     EXPECT_FALSE(fs::exists(t.Archives(kModule)));
                   },
                   .notes = "1 2 4:2 1 2 3", .installed = false,
                   .check = [](Self& t) { EXPECT_TRUE(t.Complete("DemoLake")); }});
  // DownloadDetail answers 1 for the module being downloaded, 2 for one it has queued now and 0
  // for one it does not take. Asking again for the running module gives 1 and changes nothing;
  // asking again for a queued one gives 0, so a module is not queued twice.
  cases.push_back({.name = "queue", .server = slow, .modules = {kModule, "DemoLake", "DemoPond"},
                   .act = [](Self& t) {
                     t.InstallComplete("DemoLake");
                     EXPECT_EQ(t.manager_->DownloadDetail(kModule), 1);
                     EXPECT_EQ(t.manager_->DownloadDetail("DemoLake"), 2);
                     EXPECT_EQ(t.manager_->DownloadDetail("DemoLake"), 0);
                     EXPECT_EQ(t.manager_->DownloadDetail(kModule), 1);
                     EXPECT_EQ(t.manager_->DownloadDetail("DemoPond"), 2);
                     EXPECT_EQ(t.manager_->DownloadDetail("Nowhere"), 0);  // no record: not queued
                     EXPECT_EQ(t.manager_->GetDownloadStatus(kModule), 1);
                     EXPECT_EQ(t.manager_->GetDownloadStatus("DemoPond"), 2);
                     EXPECT_EQ(t.notes_.back().queued, 0);
                   },
                   // DemoForest; DemoLake is complete (1, then at once the next); DemoPond.
                   .notes = "1 2 3 1 1 2 3", .installed = true, .check = [](Self& t) {
                     EXPECT_TRUE(t.Complete("DemoPond"));
                     // Summary drops the ids, so the order of the modules is checked separately.
                     std::vector<std::string> started;
                     for (const auto& n : t.notes_)
                       if (n.action == 1) started.push_back(n.id);
                     EXPECT_EQ(started, (std::vector<std::string>{kModule, "DemoLake", "DemoPond"}));
                     EXPECT_EQ(t.notes_[0].queued, 0);
                   }});
  // Nothing is downloading while the dialog is open (status 3), yet the second module has to wait
  // in the queue. The one answer covers both: the second 1 2 3 has no 8 before it.
  cases.push_back({.name = "queued while another waits for the dialog", .modules = {kModule, "DemoLake"},
                   .network = "4G",
                   .act = [](Self& t) {
                     t.manager_->DownloadVertify(kModule);
                     EXPECT_EQ(t.manager_->GetDownloadStatus(kModule), 3);
                     EXPECT_EQ(t.manager_->DownloadDetail("DemoLake"), 2);
                   },
                   .notes = "8:1 1 2 3 1 2 3", .installed = true,
                   .check = [](Self& t) { EXPECT_TRUE(t.Complete("DemoLake")); }});
  cases.push_back({.name = "Wi-Fi to mobile: a queued module asks again", .server = slow,
                   .modules = {kModule, "DemoLake"}, .verify = "0",
                   .act = [](Self& t) {
                     t.manager_->DownloadVertify(kModule);
                     EXPECT_EQ(t.manager_->DownloadDetail("DemoLake"), 2);
                     // The last file is on its way when the network changes, so DemoForest can
                     // still finish; it is the next module that meets mobile data.
                     ASSERT_TRUE(t.Pump([&] { return t.manager_->currentResKey == "en"; }));
                     t.SetNetwork("4G", true);
                   },
                   .notes = "1 2 3 8:0", .installed = true, .check = [](Self& t) {
                     EXPECT_FALSE(t.Complete("DemoLake"));
                     EXPECT_EQ(t.manager_->GetQueueLength(), 0);
                     EXPECT_EQ(t.notes_.back().queued, 0);
                   }});
  // The toast is left out, but the voice for a missing network is still heard.
  cases.push_back({.name = "silent, no network", .network = "无网络", .silent = true, .notes = "4:0", .toasts = {},
                   .voices = {"nowifi"}});
  // A failed download is quite silent: neither toast nor voice.
  cases.push_back({.name = "silent, damaged archive", .server = "--fault truncated", .silent = true,
                   .notes = "1 2 4:1", .toasts = {}, .voices = {}, .check = [](Self& t) {
                     EXPECT_EQ(t.Statistics()[0], "start base JMXZ,DemoForest");
                   }});
  // The host accepts the download but answers both status requests with an error. No progress (2)
  // arrives, the wait runs out, and 5 is reported with the same tip as a missing network.
  cases.push_back({.name = "a host that forgets the download",
                   .act = [](Self& t) {
                     for (const char* r : {"download/getDownloadInfoByFilePath", "download/getDownloadInfoByUrl"})
                       t.host_->Reply(r, R"({"status":0,"message":"unknown","data":""})");
                     t.manager_->DownloadVertify(kModule);
                   },
                   .notes = "1 5", .toasts = {en("nowifi")}, .voices = {"nowifi"},
                   .statistics = {"start base SDXZ,DemoForest", "failed base DemoForest,下载超时"}, .installed = false});
  cases.push_back({.name = "staged, applied at the next launch",
                   .act = [](Self& t) {
                     t.InstallComplete(kModule);
                     auto rec = *t.Record();
                     // One wrong hash makes the module incomplete, so that just the code has to be
                     // fetched again.
                     rec.SetMD5("code", "old");
                     Lumeko::SubAppSys::SubAppManageUtil::SaveData(t.ModuleRoot().string(), rec);
                     WriteFile(t.ModuleRoot() / "LuaScripts/App/Main.lua", "-- installed");
                     // Listing the module as cached is what sends the new files to the staging
                     // folder in place of the installed one.
                     t.manager_->AddCacheModules({kModule});
                     t.manager_->DownloadVertify(kModule);
                   },
                   .notes = "1 2 3", .installed = true, .check = [](Self& t) {
                     fs::path staged = t.cache_ / "app_temp" / kModule;
                     EXPECT_EQ(ReadFileText(t.ModuleRoot() / "LuaScripts/App/Main.lua"), "-- installed");
                     EXPECT_TRUE(fs::exists(staged / "LuaScripts/App/Main.lua"));
                     Lumeko::App::CacheModulesCtrl::ResetForTests();  // the next launch
                     Lumeko::App::CacheModulesCtrl::CheckCopyFromCacheDirs();
                     EXPECT_EQ(ReadFileText(t.ModuleRoot() / "LuaScripts/App/Main.lua"),
                               ReadFileText(Lumeko::Tests::SourcePath("Demo/package-server/DemoForest/LuaScripts/App/Main.lua")));
                     EXPECT_FALSE(fs::exists(staged));
                     EXPECT_TRUE(t.Complete());
                   }});
  // Old exists only in the former folder and is moved. Kept exists in both, and the copy in the
  // new folder wins. The former folder is then gone, and the stored path of Old points to the new
  // place.
  cases.push_back({.name = "modules of the former folder move on Init",
                   .act = [](Self& t) {
                     fs::path old = t.data_ / "subapp_kv2";
                     WriteFile(old / "Old" / "entries.json", "[]");
                     WriteFile(old / "Kept" / "a.txt", "old copy");
                     WriteFile(t.data_ / "Kv2App" / "Kept" / "a.txt", "new copy");
                     t.prefs_->Set("child_package_list",
                                   R"([{"id":"Old","subpkgPath":")" + (old / "Old").string() + R"(","isOpen":"1"}])");
                     // The folders and the stored list must be ready before this, as the move
                     // happens while the new manager is being set up.
                     t.NewManager();
                   },
                   .notes = "", .check = [](Self& t) {
                     EXPECT_TRUE(fs::exists(t.data_ / "Kv2App" / "Old" / "entries.json"));
                     EXPECT_EQ(ReadFileText(t.data_ / "Kv2App" / "Kept" / "a.txt"), "new copy");
                     EXPECT_FALSE(fs::exists(t.data_ / "subapp_kv2"));
                     EXPECT_NE(t.prefs_->Get("child_package_list")->find((t.data_ / "Kv2App" / "Old").string()),
                               std::string::npos);
                   }});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so every row first ends the previous state and
    // starts anew. The last row is torn down by the framework.
    TearDown();
    SetUp();
    Serve(c.server, c.modules);
    // Chosen by the name of the row, so renaming that row means changing the text here as well. It
    // comes after Serve because it needs the server's address.
    if (c.name == std::string("Wi-Fi to mobile during a failure"))
      UseDownloadService(HostDownloads::NetChange{server_->BaseUrl() + "/slow/DemoForest/code.zip", 1, "4G", true});
    SetNetwork(c.network);
    SetVerifyAnswer(c.verify);
    SetFreeSpace(c.freeSpace);
    manager_->IsSilentMode = c.silent;
    if (c.act) {
      // An act may call DownloadDetail or ServerHash directly, and these need the list; the
      // default path leaves fetching it to DownloadVertify.
      ASSERT_TRUE(LoadList());
      WatchVoices();
      c.act(*this);
    } else {
      WatchVoices();
      manager_->DownloadVertify(kModule);  // the list is fetched first, as it never was
    }
    if (!c.notes.empty()) Settle();
    // Sampling ends before the comparisons, so voices caused by a row's own check are not counted.
    each_ = nullptr;
    EXPECT_EQ(Summary(), c.notes);
    EXPECT_EQ(Toasts(), c.toasts);
    std::set<std::string> voices;
    for (const std::string& v : c.voices) voices.insert(std::string(kVoice) + v + "-en.mp3");
    EXPECT_EQ(voices_, voices);
    if (!c.statistics.empty()) {
      EXPECT_EQ(Statistics(), c.statistics);
    }
    if (!c.notes.empty()) {
      EXPECT_EQ(Complete(), c.installed);
    }
    if (c.check) c.check(*this);
  }
}

// The list request: success marks every incomplete module open; a failure is false to the callback and,
// in the go-on step, notification 4 with the failed tip.
TEST_F(DownloadManagerTest, TheListRequestAndItsFailure) {
  Serve("", {kModule, "DemoLake"});
  std::optional<bool> answer;
  manager_->RequestAsyncForLua("", "X2", "", [&](bool ok) { answer = ok; });
  // The callback writes to a local variable, so the test waits here for the answer before going
  // on.
  ASSERT_TRUE(Pump([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);
  EXPECT_TRUE(manager_->IsRequestAsync);
  auto list = prefs_->Get("child_package_list").value_or("");
  EXPECT_NE(list.find(R"("id":"DemoLake")"), std::string::npos);
  EXPECT_NE(list.find(R"("isOpen":"1")"), std::string::npos);

  // A fresh manager and a reply that does not read as a list.
  Lumeko::App::BundleSubAppData::ResetForTests();
  prefs_->Set("LK_SUB_APP_PACKAGE_DATA", "");  // no stored copy either
  NewManager();
  // The data is an object where a list is expected, although the status reports success.
  server_->WriteFile("VornixPackage/GetVornixSubPackageData", R"({"status":1,"message":"","data":{"packageName":"x"}})");
  answer.reset();
  manager_->RequestAsyncForLua("", "X2", "", [&](bool ok) { answer = ok; });
  ASSERT_TRUE(Pump([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
  // The list is still missing, so this asks for it again, fails on the same reply and ends in 4
  // before any start.
  manager_->DownloadVertify(kModule);
  ASSERT_TRUE(Pump([&] { return !notes_.empty(); }));
  EXPECT_EQ(Summary(), "4:0");
  EXPECT_EQ(notes_[0].moduleId, kModule);
  EXPECT_EQ(Toasts(), std::vector<std::string>{en("downfail")});
  EXPECT_EQ(manager_->GetDownloadStatus(kModule), 0);
}

TEST_F(DownloadManagerTest, StepsAndForwards) {
  Serve();
  ASSERT_TRUE(LoadList());
  manager_->SetPercentStep(0);
  manager_->SetPercentStep(100);
  // Both 0 and 100 are refused and the step stays at 1 percent, which the downloader receives as
  // 0.01. A time step of 0 is refused in the same way and leaves 10.
  EXPECT_EQ(manager_->percentStep(), 1);
  manager_->SetTimeStep(0);
  EXPECT_EQ(manager_->timeStep(), 10);
  // The second argument selects the downloader: true gives the Android one, false the Single one.
  auto d = std::dynamic_pointer_cast<Lumeko::App::BundleSubAppDownloaderBase>(manager_->Download(kModule, true));
  ASSERT_TRUE(d);
  EXPECT_TRUE(std::dynamic_pointer_cast<Lumeko::App::BundleSubAppDownloaderAndroid>(d));
  EXPECT_FLOAT_EQ(d->PercentStep, 0.01f);
  EXPECT_EQ(d->TimeStep, 10);
  EXPECT_TRUE(std::dynamic_pointer_cast<Lumeko::App::BundleSubAppDownloaderSingle>(manager_->Download(kModule, false)));

  manager_->OpenModule(kModule, "Other");
  auto open = host_->RequestsTo("game/openGame");
  ASSERT_EQ(open.size(), 1u);
  // The parameters are JSON text inside a JSON member, so they are parsed twice.
  auto params = J::Parse(*J::AsText(J::Member(J::Parse(open[0].query), "params")));
  EXPECT_EQ(J::AsText(J::Member(params, "subpkgPath")), ModuleRoot().string() + "/" + kModule);
  EXPECT_EQ(J::AsText(J::Member(params, "scene")), "Assets/DemoForest/Forest.scene");
  EXPECT_EQ(J::AsText(J::Member(params, "first")), "1");

  EXPECT_FALSE(manager_->GetCacheModuleData(kModule));
  manager_->AddCacheModules({kModule});
  // Written after the module was listed: the record is read from the disk on request. Before
  // listing and after removal the manager returns null, whatever lies on the disk.
  WriteFile(ModuleRoot() / "app.version.json", R"({"VersionCode":"1.0.0","KeyHashs":[{"Key":"base","FileHash":"a"}]})");
  EXPECT_EQ(manager_->GetCacheModuleData(kModule)->GetMD5("base"), "a");
  manager_->RemoveCacheModules({kModule});
  EXPECT_FALSE(manager_->GetCacheModuleData(kModule));

  fs::create_directories(Archives());
  manager_->DeleteCache(kModule);
  EXPECT_FALSE(fs::exists(Archives()));
  // A module can be in the queue only once, so the second add and the second removal both answer
  // false.
  EXPECT_TRUE(manager_->AddToDownloadQueue(kModule));
  EXPECT_FALSE(manager_->AddToDownloadQueue(kModule));
  EXPECT_TRUE(manager_->RemoveDownloadItem(kModule));
  EXPECT_FALSE(manager_->RemoveDownloadItem(kModule));
}

class DownloadTipsTest : public DownloadManagerTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which builds the clips from it. Short clips let a test wait for
    // their end in a few frames.
    voiceSeconds_ = 0.25;
    DownloadManagerTest::SetUp();
    // A separate object, so these tests do not share handles with the manager's own tips.
    tips_ = std::make_shared<SubAppDownloadTips>();
  }
  int Players() {
    auto* audio = Lumeko::Modules::Audio::AudioManager::Instance();
    // Without an audio manager the answer is -1, which cannot be mistaken for silence.
    return audio ? static_cast<int>(audio->audioSounds()->size()) : -1;
  }
  std::shared_ptr<SubAppDownloadTips> tips_;
};

TEST_F(DownloadTipsTest, TextsAndVoicePathsFollowTheLanguage) {
  // An unknown language falls back to English. A language given as an argument is used as it is;
  // without one the current Code decides.
  EXPECT_EQ(tips_->DownloadFailWord("xx"), "Download failed, please try again later.");
  EXPECT_EQ(tips_->NoNetWorkWord("it"), "Connessione assente, chiedi a tuo papà o a tua mamma di aiutarti.");
  EXPECT_EQ(tips_->DownloadFailWord("it"), "Download fallito, riprova più tarti.");
  EXPECT_EQ(tips_->DownloadingWord("ja"), "ダンロード中です。ちょっと待ってね。");
  EXPECT_EQ(tips_->UnEnoughSndPath("fr"), std::string(kVoice) + "unenough-fr.mp3");
  Lumeko::Modules::Localization::LocalizationHelper::Code = "zh-Hant";
  // The file name uses a short form of the language: zh-Hant becomes zht.
  EXPECT_EQ(tips_->NoNetWorkSndPath(), std::string(kVoice) + "nowifi-zht.mp3");
  EXPECT_EQ(tips_->NoNetWorkWord(), "網路沒有了，讓爸爸媽媽來幫忙吧。");
  // Code is static, and the other tests expect English voices and texts, so it has to be put back.
  Lumeko::Modules::Localization::LocalizationHelper::Code = "en";
  EXPECT_EQ(tips_->DownloadingSndPath(), std::string(kVoice) + "downloading-en.mp3");
}

TEST_F(DownloadTipsTest, AVoicePlaysOnceAtATime) {
  const std::string key = tips_->NoNetWorkSndPath();
  tips_->PlayTipSound(key);
  EXPECT_TRUE(tips_->IsSoundPlaying(key));
  EXPECT_EQ(Players(), 1);
  // A second request for a voice that is still playing starts no second player.
  tips_->PlayTipSound(key);
  EXPECT_EQ(Players(), 1);
  Frames(40);  // the clip (0.25 s) ends
  EXPECT_FALSE(tips_->IsSoundPlaying(key));
  tips_->PlayTipSound(key);
  EXPECT_TRUE(tips_->IsSoundPlaying(key));

  // Forgotten without stopping: the clip plays on to its end.
  tips_->StopTipSound(key, false);
  EXPECT_FALSE(tips_->IsSoundPlaying(key));
  EXPECT_EQ(Players(), 1);
  Frames(40);
  EXPECT_EQ(Players(), 0);

  tips_->PlayTipSound(key);
  tips_->PlayTipSound(tips_->DownloadFailSndPath());
  EXPECT_EQ(Players(), 2);
  // Without the second argument the player is stopped too, and the other voice is left alone.
  tips_->StopTipSound(key);
  EXPECT_EQ(Players(), 1);
  tips_->StopTipAllSound();
  EXPECT_EQ(Players(), 0);
  EXPECT_TRUE(tips_->SoundHandles().empty());

  // Locked keys and missing clips play nothing.
  tips_->SoundLocks[key] = nullptr;
  tips_->PlayTipSound(key);
  EXPECT_TRUE(tips_->IsSoundLock(key));
  EXPECT_FALSE(tips_->IsSoundPlaying(key));
  // There is no Korean clip in the test module, so nothing starts.
  tips_->PlayTipSound(tips_->NoNetWorkSndPath("ko"));
  EXPECT_EQ(Players(), 0);
}

// Dispose forgets the voices without stopping them; the end of such a voice leaves a later play held.
TEST_F(DownloadTipsTest, DisposeForgetsWithoutStopping) {
  const std::string key = tips_->DownloadingSndPath();
  tips_->PlayTipSound(key);
  // The head start separates the two clips of one key: when the first has run for 5 + 12 = 17
  // frames and ended, the second has run for 12 and has not.
  Frames(5);
  tips_->Dispose();
  EXPECT_FALSE(tips_->IsSoundPlaying(key));
  EXPECT_EQ(Players(), 1);
  tips_->PlayTipSound(key);
  EXPECT_EQ(Players(), 2);
  Frames(12);  // the first clip ends; the second is still playing
  EXPECT_EQ(Players(), 1);
  // Both clips have the same key. The end of the first must not remove the handle that now belongs
  // to the second.
  EXPECT_TRUE(tips_->IsSoundPlaying(key));
}

class DownloadSurfaceTest : public DownloadManagerTest {
 protected:
  void SetUp() override {
    DownloadManagerTest::SetUp();
    // The types must be registered before a Lua environment is created, so that scripts can reach
    // them.
    Lumeko::Framework::XLuas::RegisterScriptSurface();
    env_ = std::make_unique<Engine::Lua::LuaEnv>();
  }
  void TearDown() override {
    // A script may have registered a Lua function as the callback, so the manager lets go of it
    // while the environment still exists. The base TearDown would come too late for that.
    if (manager_) manager_->LogoutCallback();
    env_.reset();
    DownloadManagerTest::TearDown();
  }
  // Evaluates one expression. Nothing returned gives an empty value; names refer to the script's
  // globals, so a test can read what an earlier script stored.
  Engine::Lua::LuaValue Eval(const std::string& expr) {
    auto r = env_->DoString("return " + expr);
    return r.empty() ? Engine::Lua::LuaValue() : r[0];
  }
  std::unique_ptr<Engine::Lua::LuaEnv> env_;
};

// The sets are compared as a whole: a member that is added, renamed or no longer bound fails the
// test, and these lists must then change with it.
TEST_F(DownloadSurfaceTest, ScriptsSeeExactlyTheRegisteredMembers) {
  using Lumeko::Testing::BoundMembers;
  EXPECT_EQ(BoundMembers("Lumeko.Modules.SubAppSys.DownLoadState"),
            (std::set<std::string>{"Reset", "actionId", "downloadArray", "errorCode", "message", "moduleId", "progress",
                                   "success"}));
  EXPECT_EQ(BoundMembers("Lumeko.Modules.SubAppSys.SubAppDownloadTips"),
            (std::set<std::string>{"PlayTipSound", "IsSoundPlaying", "IsSoundLock", "StopTipSound", "StopTipAllSound",
                                   "DownloadFailSndPath", "NoNetWorkSndPath", "UnEnoughSndPath", "DownloadingSndPath",
                                   "DownloadFailWord", "NoNetWorkWord", "UnEnoughWord", "DownloadingWord", "Dispose",
                                   "SoundHandle", "SoundHandles", "SoundLocks"}));
  EXPECT_EQ(BoundMembers("Lumeko.Modules.SubAppSys.SubAppDownloadManager"),
            (std::set<std::string>{"Instance", "Init", "RegisterCallback", "LogoutCallback", "RequestAsyncForLua",
                                   "DeleteCache", "CheckMD5", "DownloadVertify", "DownloadDetail", "IsDownloading",
                                   "GetDownloadStatus", "StopCurrentDownload", "StopDownload", "RemoveFileDownload",
                                   "AddToDownloadQueue", "RemoveDownloadItem", "RemoveDownloadQueue", "NoNetWork",
                                   "IsUnEnough", "DownloadingTip", "GetQueueLength", "OpenModule", "AddCacheModules",
                                   "RemoveCacheModules", "GetCacheModuleData", "CheckCopyFromCacheAssetsAsync",
                                   "currentResKey", "downloadDetail", "DownloadQueue", "IsRequestAsync", "IsSilentMode",
                                   "IsWifiVertify", "LastIntertStatus", "PackageName", "ResourceType",
                                   "SubAppDownloadTips", "Version"}));
}

// A script's round: the callback with the one shared record, the queue's records and a staged module's
// record by general access, the tips through the manager.
TEST_F(DownloadSurfaceTest, AScriptInstallsAModule) {
  Serve("", {kModule, "DemoLake"});
  // The fixture's callback is taken off, so this test reads its results from the script's globals
  // and not from notes_.
  manager_->LogoutCallback();
  // The variables are global on purpose, so that Eval can read them later. The request's callback
  // starts DemoForest and queues DemoLake behind it; it reads the queue and the running download
  // at once, before either can finish. queued is overwritten at each start, so it ends with the
  // value from DemoLake's start, when the queue is empty again.
  env_->DoString(R"(
    M = CS.Lumeko.Modules.SubAppSys.SubAppDownloadManager.Instance
    seen, same = {}, true
    M:RegisterCallback(function(id, state)
      if first and first ~= state then same = false end
      first = state
      seen[#seen + 1] = state.actionId
      if state.actionId == 1 then queued = state.downloadArray.Count end
      if state.actionId == 3 then done = id end
    end)
    M:RequestAsyncForLua("", "X2", "", function(ok)
      listed = ok
      M:DownloadVertify("DemoForest")
      lake = M:DownloadDetail("DemoLake")
      queue = M.DownloadQueue
      queuedId = queue[0].Id
      queuedHash = queue[0].DefaultResource.FileHash
      queuedSize = queue[0].DefaultResource.FileSize
      busy = M:IsDownloading()
      detailId = M.downloadDetail.SubAppId
    end)
    word = M.SubAppDownloadTips:DownloadFailWord("xx")
    fresh = CS.Lumeko.Modules.SubAppSys.DownLoadState()
    fresh:Reset("X")
  )");
  // DemoLake is the second in line, so its completion means that DemoForest has finished as well.
  ASSERT_TRUE(Pump([&] { return Eval("done == 'DemoLake'").As<bool>(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(Eval("listed").As<bool>());
  EXPECT_EQ(Eval("lake").As<int>(), 2);
  EXPECT_EQ(Eval("queuedId").As<std::string>(), "DemoLake");
  EXPECT_EQ(Eval("queuedHash").As<std::string>(), ServerHash("DemoLake", "base"));
  EXPECT_GT(Eval("queuedSize").As<int>(), 0);
  EXPECT_EQ(Eval("queued").As<int>(), 0);
  EXPECT_EQ(Eval("busy").As<bool>(), true);
  EXPECT_EQ(Eval("detailId").As<std::string>(), kModule);
  // Every notification passed the very same state object to Lua, not a new wrapper or a copy.
  EXPECT_TRUE(Eval("same").As<bool>());
  EXPECT_EQ(Eval("fresh.moduleId").As<std::string>(), "X");
  // A record made by a script and reset has the module id, action 1 and no queue list.
  EXPECT_EQ(Eval("fresh.actionId").As<int>(), 1);
  EXPECT_TRUE(Eval("fresh.downloadArray == nil").As<bool>());
  EXPECT_EQ(Eval("word").As<std::string>(), "Download failed, please try again later.");
  EXPECT_TRUE(Complete("DemoLake"));

  // The record becomes readable once the module is listed; it is the one the download above has
  // just written.
  manager_->AddCacheModules({kModule});
  EXPECT_EQ(Eval("M:GetCacheModuleData('DemoForest'):GetMD5('base')").As<std::string>(), ServerHash(kModule, "base"));
  EXPECT_EQ(Eval("M:GetCacheModuleData('DemoForest').IsDownloadDone").As<int>(), 1);
  EXPECT_EQ(Eval("M:GetCacheModuleData('DemoForest').Revision").As<std::string>(), "forest-1");
  // A text that was not set reaches Lua as nil, not as an empty string.
  EXPECT_TRUE(Eval("CS.Lumeko.App.BundlesSubAppDataCache().VersionCode == nil").As<bool>());
}

}  // namespace
