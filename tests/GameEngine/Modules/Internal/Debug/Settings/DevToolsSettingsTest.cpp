// The developer tools' settings file: defaults, values, and refusals that never echo a value.
#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"

#include <gtest/gtest.h>

#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

using Lumeko::Modules::Debug::DevToolsSettings;
using Lumeko::Modules::Debug::DevToolsSettingsValues;
using Lumeko::Tests::TempDir;

namespace {

class DevToolsSettingsTest : public Lumeko::Testing::EngineFixture {
 protected:
  DevToolsSettingsValues Load(const std::string& text) {
    Lumeko::Tests::WriteFile(dir_.Path() / DevToolsSettings::FileName, text);
    return DevToolsSettings::LoadFrom(dir_.Path());
  }
  // No log entry of this test mentions `secret`.
  void ExpectNeverLogged(const std::string& secret) {
    for (const auto& e : Log()) EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
  }
  TempDir dir_;
};

TEST_F(DevToolsSettingsTest, DefaultsWithoutAFile) {
  auto v = DevToolsSettings::LoadFrom(dir_.Path());
  EXPECT_EQ(v.packageServerRoot, "ftp://127.0.0.1:2121/");
  EXPECT_EQ(v.ftpUser, "");
  EXPECT_EQ(v.ftpPassword, "");
  EXPECT_EQ(v.downloadUser, "");
  EXPECT_EQ(v.downloadPassword, "");
  EXPECT_EQ(v.agentAddress, "127.0.0.1");
  EXPECT_EQ(v.agentPort, 5001);
  EXPECT_TRUE(Log().empty());  // a missing file is no trouble
}

TEST_F(DevToolsSettingsTest, ValuesAreRead) {
  auto v = Load(
      "devtools.packageServerRoot=ftps://pkg.lan/root\n"
      "devtools.ftpUser=tester\ndevtools.ftpPassword=hunter2\n"
      "devtools.downloadUser=dl\ndevtools.downloadPassword=pa=ss\n"
      "devtools.agentAddress=::1\ndevtools.agentPort=6001\n");
  EXPECT_EQ(v.packageServerRoot, "ftps://pkg.lan/root/");  // a folder URL ends in "/"
  EXPECT_EQ(v.ftpUser, "tester");
  EXPECT_EQ(v.ftpPassword, "hunter2");
  EXPECT_EQ(v.downloadUser, "dl");
  EXPECT_EQ(v.downloadPassword, "pa=ss");
  EXPECT_EQ(v.agentAddress, "::1");
  EXPECT_EQ(v.agentPort, 6001);
  ExpectNeverLogged("hunter2");
}

TEST_F(DevToolsSettingsTest, RefusedValuesKeepTheDefaultAndNameOnlyTheKey) {
  struct Case {
    const char* line;
    const char* key;
  } cases[] = {
      {"devtools.packageServerRoot=http://pkg.lan/", "devtools.packageServerRoot"},
      {"devtools.packageServerRoot=/etc/", "devtools.packageServerRoot"},
      {"devtools.packageServerRoot=ftp://me:topsecret@pkg.lan/", "devtools.packageServerRoot"},  // logged on use
      {"devtools.agentAddress=0.0.0.0.0", "devtools.agentAddress"},
      {"devtools.agentAddress=localhost", "devtools.agentAddress"},  // numeric only: no lookup decides
      {"devtools.agentPort=0", "devtools.agentPort"},
      {"devtools.agentPort=65536", "devtools.agentPort"},
      {"devtools.agentPort=50x1", "devtools.agentPort"},
  };
  for (const auto& c : cases) {
    ClearLog();
    auto v = Load(std::string(c.line) + "\ndevtools.ftpPassword=topsecret\n");
    DevToolsSettingsValues defaults;
    EXPECT_EQ(v.packageServerRoot, defaults.packageServerRoot) << c.line;
    EXPECT_EQ(v.agentAddress, defaults.agentAddress) << c.line;
    EXPECT_EQ(v.agentPort, defaults.agentPort) << c.line;
    EXPECT_EQ(v.ftpPassword, "topsecret") << c.line;  // the other keys still apply
    EXPECT_EQ(CountLog(Engine::LogType::Warning, c.key), 1u) << c.line;
    ExpectNeverLogged("topsecret");
  }
}

TEST_F(DevToolsSettingsTest, AnUnparsableFileKeepsEveryDefaultWithoutQuotingIt) {
  auto v = Load("devtools.ftpPassword=topsecret\nthis line has no separator topsecret\n");
  EXPECT_EQ(v.ftpPassword, "");
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "devtools settings"), 1u);
  ExpectNeverLogged("topsecret");
}

TEST_F(DevToolsSettingsTest, GetReadsTheDataFolderOnceAndSetReplaces) {
  DevToolsSettings::ResetForTests();
  DevToolsSettingsValues mine;
  mine.agentPort = 7007;
  DevToolsSettings::Set(mine);
  EXPECT_EQ(DevToolsSettings::Get().agentPort, 7007);
  DevToolsSettings::ResetForTests();
}

}  // namespace
