// Statistics events: which routes go out, with which members.
#include "GameEngine/Framework/Scripts/Utilities/DataStatisticsUtilities.h"

#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using Lumeko::Framework::Utilities::DataStatisticsUtilities;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

class DataStatisticsUtilitiesTest : public HostFixture {};

// An empty third argument stops all three requests. Otherwise one call sends them in a fixed
// order: the age lookup, the UMeng event, then the record event.
TEST_F(DataStatisticsUtilitiesTest, SendDataStatistics) {
  DataStatisticsUtilities::SendDataStatistics("id-1", "下载开始", "", "Puzzle");
  EXPECT_TRUE(host->Requests().empty());

  DataStatisticsUtilities::SendDataStatistics("id-1", "title", "SDXZ", "Puzzle");
  auto r = host->Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].route, "util/getAge4Umeng");
  EXPECT_EQ(r[1].route, "analysis/sendEventUMengWithAge");
  // The description joins the third and fourth arguments with a comma; the second argument,
  // "title", appears in neither checked query.
  EXPECT_EQ(r[1].query, R"({"eventName":"id-1","eventDescription":"SDXZ,Puzzle"})");
  EXPECT_EQ(r[2].route, "analysis/quelinRecordEvent");
  EXPECT_EQ(r[2].query, R"({"var1":"id-1","var2":"SDXZ","var3":"Puzzle"})");
}

TEST_F(DataStatisticsUtilitiesTest, RecordEventStopsAtTheFirstEmptyValue) {
  // Each row holds three values and the query they must give. In the first row "c" is dropped
  // although it is filled, because the empty value before it ends the list.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"a", "", "c", R"({"var1":"a"})"},
      {"a", "b", "", R"({"var1":"a","var2":"b"})"},
      {"a", "b", "c", R"({"var1":"a","var2":"b","var3":"c"})"},
  };
  for (const auto& [a, b, c, query] : cases) {
    host->ClearRecords();
    DataStatisticsUtilities::RecordEvent(a, b, c);
    ASSERT_EQ(host->Requests().size(), 1u);
    EXPECT_EQ(host->Requests()[0].query, query);
  }
  host->ClearRecords();
  // With the first value empty nothing is left to send, so no request goes out at all.
  DataStatisticsUtilities::RecordEvent("", "b", "c");
  EXPECT_TRUE(host->Requests().empty());
}

TEST_F(DataStatisticsUtilitiesTest, StartTrackMap) {
  DataStatisticsUtilities::StartTrackMap("a", "");
  EXPECT_TRUE(host->Requests().empty());
  DataStatisticsUtilities::StartTrackMap("a", "b");
  DataStatisticsUtilities::StartTrackMap("a", "b", J::Object({{"k", J::Int(1)}}));
  auto r = host->RequestsTo("analysis/quelinStartTrackMap");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].query, R"({"var1":"a","var2":"b"})");
  // The map travels as JSON text inside a string member, hence the escaped quotes. Without a map
  // the member is left out.
  EXPECT_EQ(r[1].query, R"({"var1":"a","var2":"b","json":"{\"k\":1}"})");
}

}  // namespace
