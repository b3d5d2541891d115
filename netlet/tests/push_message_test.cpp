/*
 * Checks how ParsePushMessage turns a push_message_req document into a PushMessage. Parse wraps a
 * test's message in that envelope and passes the fixed id 1000 and the time from Arrival, so both
 * can be expected exactly. What achDetail holds depends on the kind, so the tests read it as a
 * struct, a number or a string. Several tests parse more than once into one PushMessage, so values
 * left from an earlier message would show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net_text.h"
#include "wire/push_message_parser.h"

namespace netlet {
namespace {

// tm_year counts from 1900 and tm_mon from 0, so this is 2026-12-15 09:08:07.
std::tm Arrival() {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 15;
  local.tm_hour = 9;
  local.tm_min = 8;
  local.tm_sec = 7;
  return local;
}

bool Parse(const std::string& message, PushMessage* out) {
  const std::string text = "{\"cmd\":\"push_message_req\",\"data\":{\"message\":" + message + "}}";
  return ParsePushMessage(text.data(), text.size(), 1000, Arrival(), out);
}

// Reads the first bytes of achDetail as a number; memcpy does so without asking for int32_t
// alignment.
int32_t DetailNumber(const PushMessage& m) {
  int32_t value = 0;
  std::memcpy(&value, m.achDetail, sizeof value);
  return value;
}

TEST(NetletPushMessage, EverySubTypeHasItsKind) {
  const struct {
    int subType;
    int kind;
  } table[] = {{0, 2},  {1, 2},  {2, 8},  {3, 8},  {8, 7},  {17, 11}, {18, 6},  {20, 4},  {21, 3},  {22, 4},
               {23, 5}, {36, 9}, {37, 10}, {42, 12}, {43, 4}, {47, 2}, {50, 13}, {58, 2}};
  for (const auto& row : table) {
    // A fresh message for each row, so a kind left by the row before cannot pass.
    PushMessage m{};
    ASSERT_TRUE(Parse("{\"type\":2,\"widget_id\":7,\"sub_type\":" + std::to_string(row.subType) + "}", &m))
        << row.subType;
    EXPECT_EQ(m.nKind, row.kind) << row.subType;
    EXPECT_EQ(m.nWidgetId, 7);
    EXPECT_EQ(m.dwMsgId, 1000u);
    EXPECT_STREQ(m.achMsgId, "1000");
  }
}

TEST(NetletPushMessage, ABuildingAlarmsDocumentGivesItsTitleTextTimeAndNumbers) {
  PushMessage m{};
  // The text is itself a JSON document inside a string, hence the escaped quotes. A number may
  // come as a string: message_id "77" gives 77. The document's own time replaces the arrival time.
  ASSERT_TRUE(Parse(R"({"type":2,"sub_type":3,"widget_id":0,"text":"{\"ccd_id\":12,\"message_id\":\"77\",)"
                    R"(\"message_code\":{\"number\":301,\"content\":\"Smoke\"},)"
                    R"(\"message_source\":{\"number\":4,\"content\":\"Kitchen detector\"},)"
                    R"(\"time\":\"2026-12-15 08:00:00\"}"})",
                    &m));
  EXPECT_EQ(m.nKind, 8);
  PushAlarmDetail8 detail{};
  std::memcpy(&detail, m.achDetail, sizeof detail);
  EXPECT_EQ(detail.nAddress, 12);
  EXPECT_EQ(detail.nMessageId, 77);
  EXPECT_EQ(detail.nCode, 301);
  EXPECT_EQ(detail.nKind, 4);
  EXPECT_STREQ(m.achPrimary, "Smoke");
  EXPECT_STREQ(m.achText, "Kitchen detector");
  EXPECT_STREQ(m.achTime, "2026-12-15 08:00:00");

  // A plain text, or a document that is not a building alarm, stays as sent.
  for (const std::string text : {R"("Door open")", R"("{\"code\":1}")", R"("{")"}) {
    SCOPED_TRACE(text);
    // m still holds the alarm parsed above, so the empty achPrimary and the zero detail show that
    // a parse clears them.
    ASSERT_TRUE(Parse(R"({"type":2,"sub_type":3,"text":)" + text + "}", &m));
    EXPECT_EQ(m.nKind, 8);
    EXPECT_EQ(DetailNumber(m), 0);
    EXPECT_EQ(m.achPrimary[0], '\0');
    EXPECT_STREQ(m.achTime, "2026-12-15 09:08:07");
  }
}

// Refused here: type 1, an unknown sub_type, a missing data object, and text that is not complete
// JSON.
TEST(NetletPushMessage, NothingToReport) {
  PushMessage m{};
  EXPECT_FALSE(Parse("{\"type\":1,\"sub_type\":0}", &m));
  EXPECT_FALSE(Parse("{\"type\":2,\"sub_type\":99}", &m));
  const std::string noData = "{\"cmd\":\"push_message_req\"}";
  EXPECT_FALSE(ParsePushMessage(noData.data(), noData.size(), 1, Arrival(), &m));
  EXPECT_FALSE(ParsePushMessage("{", 1, 1, Arrival(), &m));
}

TEST(NetletPushMessage, ImagesTextAndArrivalTime) {
  PushMessage m{};
  // The storeid "42x" counts up to its first non-digit, giving 42. With no time in the message,
  // the arrival time stands in.
  ASSERT_TRUE(Parse("{\"type\":2,\"sub_type\":0,\"images\":[\"a\",\"b\"],\"text\":\"hi %s\","
                    "\"relation\":{\"storeid\":\"42x\"}}",
                    &m));
  EXPECT_EQ(m.nImageCount, 2);
  EXPECT_STREQ(m.achDetail, "a");
  EXPECT_STREQ(m.achText, "hi %s");
  EXPECT_EQ(m.nStoreId, 42);
  EXPECT_STREQ(m.achTime, "2026-12-15 09:08:07");
}

TEST(NetletPushMessage, ArrivalsAndUrls) {
  PushMessage m{};
  ASSERT_TRUE(Parse("{\"type\":2,\"sub_type\":23,\"relation\":{\"mark\":\"vip\",\"arrive_num\":3,\"user_id\":\"17\","
                    "\"store_id\":\"5\",\"arrive_time\":\"t\"}}",
                    &m));
  PushArriveDetail5 detail{};
  std::memcpy(&detail, m.achDetail, sizeof detail);
  EXPECT_STREQ(detail.achMark, "vip");
  EXPECT_EQ(detail.nArriveNum, 3);
  EXPECT_EQ(detail.nUserId, 17);
  EXPECT_STREQ(m.achTime, "t");
  // A url of 1024 characters is dropped, not cut: no image is counted, yet event_id still arrives.
  ASSERT_TRUE(Parse("{\"type\":2,\"sub_type\":36,\"relation\":{\"url\":\"" + std::string(1024, 'u') +
                        "\",\"event_id\":9}}",
                    &m));
  EXPECT_EQ(m.nImageCount, 0);
  EXPECT_STREQ(m.achPrimary, "");
  EXPECT_EQ(DetailNumber(m), 9);
  ASSERT_TRUE(Parse("{\"type\":2,\"sub_type\":36,\"relation\":{\"url\":\"0123456789\"}}", &m));
  EXPECT_EQ(m.nImageCount, 1);
  EXPECT_STREQ(m.achPrimary, "0123456789");
}

TEST(NetletPushMessage, ExamineWithAndWithoutExamineId) {
  PushMessage m{};
  // create_time is a number here, not a string, and the arrival time is used.
  ASSERT_TRUE(Parse("{\"type\":2,\"sub_type\":20,\"relation\":{\"examine_id\":\"88\",\"store_id\":\"6\","
                    "\"create_time\":1}}",
                    &m));
  EXPECT_EQ(m.nRelationId, 88);
  EXPECT_EQ(m.nStoreId, 6);
  EXPECT_STREQ(m.achTime, "2026-12-15 09:08:07");
  ASSERT_TRUE(Parse("{\"type\":2,\"sub_type\":43,\"text\":\"p\",\"relation\":{\"start_time\":\"s\",\"end_time\":\"e\","
                    "\"store_id\":12}}",
                    &m));
  // Without an examine_id, the 88 of the first message must not stay.
  EXPECT_EQ(m.nRelationId, 0);
  EXPECT_STREQ(m.achGroupName, "s");
  EXPECT_STREQ(m.achAlias, "e");
  EXPECT_STREQ(m.achText, "12");
  EXPECT_STREQ(m.achPrimary, "p");
  EXPECT_STREQ(m.achTime, "");
}

}  // namespace
}  // namespace netlet
