// Manifest meta-data and host persistence reads, with and without a host.
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/ApplicationMetadata.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/GamePersistHelper.h"
#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using Lumeko::Modules::Data::ApplicationMetadata;
using Lumeko::Modules::Data::GamePersistHelper;

namespace {

// Checks two static readers of host data against a fake host: typed manifest values and the calls
// passed on to the persistence class. Both keep what they found between calls, so SetUp refreshes
// them once the fake host is there, and TearDown does so again after the base fixture has
// finished, leaving nothing of this host to the next test.
class DataHelperTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ApplicationMetadata::ResetForTests();
    GamePersistHelper::LookUpHostClass();
  }
  void TearDown() override {
    HostFixture::TearDown();
    ApplicationMetadata::ResetForTests();
    GamePersistHelper::LookUpHostClass();
  }
};

TEST_F(DataHelperTest, MetaDataGetters) {
  host->SetMetaData(std::map<std::string, Engine::Android::HostValue>{
      {"b", true}, {"i", 3}, {"f", 1.5f}, {"s", std::string("x")}});
  EXPECT_TRUE(ApplicationMetadata::GetBoolean("b", false));
  EXPECT_EQ(ApplicationMetadata::GetInt("i", 0), 3);
  EXPECT_EQ(ApplicationMetadata::GetFloat("f", 0), 1.5f);
  EXPECT_EQ(ApplicationMetadata::GetString("s", ""), "x");
  EXPECT_EQ(ApplicationMetadata::GetString("missing", "d"), "d");
}

TEST_F(DataHelperTest, MetaDataFailureGivesEmptyValuesNotDefaults) {
  // No meta-data at all differs from a missing key: the caller's defaults (true, 9, "d") are
  // ignored in favour of false, 0 and "".
  host->SetMetaData(std::nullopt);
  EXPECT_FALSE(ApplicationMetadata::GetBoolean("b", true));
  EXPECT_EQ(ApplicationMetadata::GetInt("i", 9), 0);
  EXPECT_EQ(ApplicationMetadata::GetString("s", "d"), "");
  EXPECT_TRUE(Logged("manifest"));
}

TEST_F(DataHelperTest, PersistReads) {
  // The handler echoes its second argument, so getting 12 back shows that the default travels to
  // the host.
  host->OnMethod(FakeHost::kGamePersistHelper, "getIntegerForKey",
                 [](const std::vector<Engine::Android::HostValue>& args) { return args[1]; });
  host->SetResult(FakeHost::kGamePersistHelper, "getStringForKey", std::string("stored"));
  EXPECT_EQ(GamePersistHelper::CallStaticForInt("level", 12), 12);
  EXPECT_EQ(GamePersistHelper::CallStaticForString("name", "d"), "stored");
  auto calls = host->CallsTo("getIntegerForKey");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].className, FakeHost::kGamePersistHelper);
  EXPECT_EQ(calls[0].args, (std::vector<Engine::Android::HostValue>{std::string("level"), 12}));

  FakeHost::Uninstall();
  // The class found in SetUp is remembered, so the lookup must be repeated to notice that the host
  // is gone.
  GamePersistHelper::LookUpHostClass();
  EXPECT_FALSE(GamePersistHelper::CallStaticForBool("k", true));
  EXPECT_EQ(GamePersistHelper::CallStaticForDouble("k", 2.5), 0.0);
  // Text reads give no value here, where the meta-data getter gives "".
  EXPECT_EQ(GamePersistHelper::CallStaticForString("k", "d"), std::nullopt);
  GamePersistHelper::CallStatic("setIntegerForKey", {std::string("k"), 1});  // nothing
}

}  // namespace
