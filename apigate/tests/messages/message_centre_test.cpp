// The message centre end to end against the simulator's small world: each
// category pulled by cursor, the records a page reports, unread counts and
// a state update reflected in the next count.
#include <cstring>
#include <string>

#include "apigate/message_records.h"
#include "widgets/widget_fixture.h"

namespace {

// Each helper counts the notices before it asks and then waits for a further one, so a test can
// repeat the same request without reading an old answer.
class MessageCentreTest : public WidgetFixture {
 protected:
  struct PulledPage {
    std::vector<SdkMsgInfo> messages;
    std::vector<SdkMsgImageInfo> pictures;
    SdkResult end{};
    // Stays -1 when the end of the page brings no cursor, which keeps that case apart from the 0
    // reported with the last page.
    int64_t nextCursor = -1;
  };

  // Pulls one page and collects what it reported up to its end.
  PulledPage Pull(int32_t category, int64_t cursor) {
    // Both marks are taken before the request, because the answer is delivered by worker threads
    // and could arrive before the call has returned.
    const size_t before = host_.Notices().size();
    const size_t endsBefore = Ends();
    // The 64-bit cursor travels as two 32-bit halves, low half first. Cursor 10 goes out as 10 and
    // 0; 4294967301 would go out as 5 and 1.
    EXPECT_EQ(Sdk_Get_Pull_Msg(category, static_cast<int32_t>(cursor & 0xffffffff),
                               static_cast<int32_t>(cursor >> 32)),
              0);
    // The end notice closes a page, so once one more end is counted the notices since the mark
    // hold the records of this page.
    EXPECT_TRUE(vextest::WaitUntil([&] { return Ends() > endsBefore; })) << "no end of page " << category;
    PulledPage page;
    for (const RecordedNotice& n : Since(before)) {
      if (n.msgId == SDKMSG_GET_PULL_MSG_ITEM) page.messages.push_back(Record<SdkMsgInfo>(n.data));
      if (n.msgId == SDKMSG_GET_PULL_MSG_ITEM2) page.pictures.push_back(Record<SdkMsgImageInfo>(n.data));
      // A page may end under either of two ids. Ends counts the same two, and both places must
      // agree or the wait and the collection would differ.
      if (n.msgId == SDKMSG_GET_PULL_MSG2 || n.msgId == SDKMSG_GET_PULL_MSG) {
        page.end = n.Result();
        // The cursor is copied only when the extra is exactly eight bytes long. memcpy is used
        // because the buffer need not be aligned for a 64-bit integer.
        if (n.extra.size() == sizeof(int64_t)) std::memcpy(&page.nextCursor, n.extra.data(), sizeof(int64_t));
      }
    }
    return page;
  }

  size_t Ends() {
    const auto all = host_.Notices();
    return OfId(all, SDKMSG_GET_PULL_MSG2).size() + OfId(all, SDKMSG_GET_PULL_MSG).size();
  }

  // Expects code 0, so it suits only requests that should succeed. The failure test asks for the
  // count directly instead.
  SdkMsgUnreadInfo Unread() {
    const size_t before = OfId(host_.Notices(), SDKMSG_GET_MSG_UNREAD).size();
    EXPECT_EQ(Sdk_Get_Msg_Unread(), 0);
    WaitFor(SDKMSG_GET_MSG_UNREAD, before + 1);
    const RecordedNotice n = OfId(host_.Notices(), SDKMSG_GET_MSG_UNREAD).back();
    EXPECT_EQ(n.Result().nCode, 0);
    return Record<SdkMsgUnreadInfo>(n.extra);
  }

  // Returns -1 for a category that is not listed, which a caller can tell from a listed category
  // with 0 unread messages.
  static int32_t UnreadOf(const SdkMsgUnreadInfo& info, int32_t category) {
    for (int i = 0; i < info.count; ++i) {
      if (info.items[i].category == category) return info.items[i].unread;
    }
    return -1;
  }

  // The area is raw bytes whose layout depends on the category, so the number is copied out and
  // not read through a cast pointer. The offset must leave four bytes inside the area.
  static int32_t AreaInt(const SdkMsgInfo& msg, int offset) {
    int32_t value = 0;
    std::memcpy(&value, msg.category_area + offset, sizeof(value));
    return value;
  }
};

TEST_F(MessageCentreTest, EveryCategoryIsPulledWithItsTitleAndPageSize) {
  struct Row {
    int32_t category;
    const char* keys;
  };
  const Row rows[] = {
      {MSG_CATEGORY_SYSTEM, "&count=50&title=system"},
      {MSG_CATEGORY_HUMAN_ALARM, "&count=10&title=human_alarm"},
      {MSG_CATEGORY_EXAMINE, "&count=10&title=examine"},
      {MSG_CATEGORY_BLACK_LIST, "&count=10&title=black_list"},
      {MSG_CATEGORY_FACE, "&count=10&title=face"},
      {MSG_CATEGORY_DETACHMENT, "&count=10&title=detachment_detection"},
      {MSG_CATEGORY_ALARM, "&count=50&title=alarm"},
      {MSG_CATEGORY_CHECK_OVERDUE, "&count=10&title=dianjian_exceed_time"},
      {MSG_CATEGORY_SPOT_INSPECTION, "&count=10&title=dianjian_vaduzo"},
  };
  for (const Row& row : rows) {
    // Cursor 0 asks for the first page, and then no "cursor=" key may be sent. The path itself
    // ends in "cursor?", so it does not trip that check.
    const PulledPage page = Pull(row.category, 0);
    EXPECT_EQ(page.end.nCode, 0) << row.keys;
    EXPECT_EQ(page.end.nExtra, row.category);
    EXPECT_FALSE(page.messages.empty()) << row.keys;
    const std::string target = LastTarget(cloudsim::kMessageService, "/user/message/cursor");
    EXPECT_EQ(target.find("/user/message/cursor?&av=4&platform=pc&token="), 0u) << target;
    EXPECT_NE(target.find(std::string(row.keys)), std::string::npos) << target;
    EXPECT_EQ(target.find("cursor="), std::string::npos) << target;
  }
  // Events are checked apart from the table because their token follows the title, while in the
  // rows above it comes before the count.
  Pull(MSG_CATEGORY_EVENT, 0);
  const std::string target = LastTarget(cloudsim::kMessageService, "/user/message/cursor");
  EXPECT_NE(target.find("&count=50&title=event&token="), std::string::npos) << target;
}

TEST_F(MessageCentreTest, PagesFollowTheCursorAndLocalIdsCountEveryItem) {
  // The twelve alarms of the simulator make a page of 10 with next cursor 10, then a page of 2
  // with next cursor 0, which says that nothing follows.
  const PulledPage first = Pull(MSG_CATEGORY_HUMAN_ALARM, 0);
  ASSERT_EQ(first.messages.size(), 10u);
  EXPECT_EQ(first.nextCursor, 10);
  EXPECT_EQ(first.messages[0].local_id, 1);
  EXPECT_EQ(first.messages[0].relation_id, 1000);
  EXPECT_EQ(first.messages[0].store_id, 301);
  EXPECT_STREQ(first.messages[0].alias, "Cam 0");
  EXPECT_STREQ(first.messages[0].text, "person 1 & co");
  const PulledPage second = Pull(MSG_CATEGORY_HUMAN_ALARM, first.nextCursor);
  ASSERT_EQ(second.messages.size(), 2u);
  EXPECT_EQ(second.nextCursor, 0);
  // Local ids run on across pages: the first page used 1 to 10, so this one starts at 11 and ends
  // at 12.
  EXPECT_EQ(second.messages[0].local_id, 11);
  EXPECT_NE(LastTarget(cloudsim::kMessageService, "/user/message/cursor").find("&cursor=10"), std::string::npos);

  // Three system items, of which sub types 5 and 14 are kept; ids advance by three.
  const PulledPage system = Pull(MSG_CATEGORY_SYSTEM, 0);
  ASSERT_EQ(system.messages.size(), 2u);
  // The alarms used ids up to 12. The dropped system item still takes 13, so the two kept ones are
  // 14 and 15, and the next category begins at 16. An id is spent before an item is filtered.
  EXPECT_EQ(system.messages[0].local_id, 14);
  EXPECT_EQ(system.messages[0].sub_type, 5);
  EXPECT_EQ(system.messages[0].relation_id, 77);
  EXPECT_EQ(system.messages[1].relation_id, 15);  // no relation: its own local id
  ASSERT_EQ(system.pictures.size(), 2u);           // the empty picture entry is kept for system messages
  EXPECT_STREQ(system.pictures[1].url, "");
  EXPECT_EQ(Pull(MSG_CATEGORY_DETACHMENT, 0).messages[0].local_id, 16);
}

TEST_F(MessageCentreTest, CategoryRulesShapeTheRecords) {
  const PulledPage events = Pull(MSG_CATEGORY_EVENT, 0);
  ASSERT_EQ(events.messages.size(), 2u);  // sub type 4 is dropped
  // An event that carries a link is reported under a category of its own, with the link as its
  // title and again as the last picture. That is why image_count is 2.
  EXPECT_EQ(events.messages[0].category, MSG_CATEGORY_EVENT_LINK);
  EXPECT_STREQ(events.messages[0].title, "http://e/9");
  EXPECT_EQ(events.messages[0].image_count, 2);
  ASSERT_EQ(events.pictures.size(), 2u);
  EXPECT_STREQ(events.pictures[1].url, "http://e/9");
  EXPECT_EQ(events.pictures[1].category, MSG_CATEGORY_EVENT_LINK);
  // An event without a relation keeps 0, unlike a system message, which falls back to its own
  // local id.
  EXPECT_EQ(events.messages[1].relation_id, 0);

  const PulledPage black = Pull(MSG_CATEGORY_BLACK_LIST, 0);
  ASSERT_EQ(black.messages.size(), 1u);
  // The title of this category holds a picture address, not words to show.
  EXPECT_STREQ(black.messages[0].title, "http://img.example/b3.jpg");
  EXPECT_STREQ(black.messages[0].time, "2024-05-03 07:59:00");
  EXPECT_EQ(AreaInt(black.messages[0], kMsgAreaArriveNum), 3);
  EXPECT_EQ(AreaInt(black.messages[0], kMsgAreaUserId), 88);
  EXPECT_STREQ(reinterpret_cast<const char*>(black.messages[0].category_area + kMsgAreaMark), "vip");
  ASSERT_EQ(black.pictures.size(), 2u);
  EXPECT_EQ(black.pictures[0].index, 0);
  // The indexes run 0 and 2, so a picture must be found by its index field and not by its place
  // among the records received.
  EXPECT_EQ(black.pictures[1].index, 2);

  const PulledPage face = Pull(MSG_CATEGORY_FACE, 0);
  ASSERT_EQ(face.pictures.size(), 1u);  // the empty entry is skipped
  // One picture is reported, yet its index is 1: the skipped empty entry had taken index 0. The
  // index is the position in the service's list.
  EXPECT_EQ(face.pictures[0].index, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(face.messages[0].category_area + kMsgFaceUserId), "u-9");

  const SdkMsgInfo exam = Pull(MSG_CATEGORY_EXAMINE, 0).messages.at(0);
  EXPECT_EQ(exam.relation_id, 0);
  // The two times of this category travel in group_name and alias, fields that hold a camera name
  // or the like in other categories.
  EXPECT_STREQ(exam.group_name, "2024-05-05 09:00");
  EXPECT_STREQ(exam.alias, "2024-05-05 10:00");

  EXPECT_STREQ(Pull(MSG_CATEGORY_DETACHMENT, 0).messages.at(0).time, "");

  const PulledPage alarms = Pull(MSG_CATEGORY_ALARM, 0);
  ASSERT_EQ(alarms.messages.size(), 1u);  // only sub types 2 and 3
  EXPECT_EQ(alarms.messages[0].stat, 0);
  EXPECT_EQ(alarms.messages[0].relation_id, 55);
}

TEST_F(MessageCentreTest, CategoriesOutsideTheTableSendNothing) {
  // These calls return 0 although no request goes out, so the return value does not tell a caller
  // that a page will come.
  for (const int32_t category : {9, 10, 11, 0}) EXPECT_EQ(Sdk_Get_Pull_Msg(category, 0, 0), 0);
  // A valid pull follows the ignored ones. Once it has ended and the queue is drained, one request
  // and one end in total show that the others left nothing behind.
  Pull(MSG_CATEGORY_SPOT_INSPECTION, 0);
  Drain();
  EXPECT_EQ(Sent(cloudsim::kMessageService, "/user/message/cursor").size(), 1u);
  EXPECT_EQ(Ends(), 1u);
}

TEST_F(MessageCentreTest, AStateUpdateShowsInTheNextCount) {
  const SdkMsgUnreadInfo before = Unread();
  EXPECT_EQ(UnreadOf(before, MSG_CATEGORY_HUMAN_ALARM), 6);
  EXPECT_EQ(UnreadOf(before, MSG_CATEGORY_CHECK_OVERDUE), -1);  // not a counted title
  int32_t sum = 0;
  for (int i = 0; i < before.count; ++i) sum += before.items[i].unread;
  EXPECT_EQ(before.total, sum);

  // The update is built from a record as the pull delivered it. Its message id and sub type come
  // back in the request body below.
  SdkMsgInfo first = Pull(MSG_CATEGORY_HUMAN_ALARM, 0).messages.at(0);
  EXPECT_EQ(Sdk_Update_Msg_State(&first), 0);
  WaitFor(SDKMSG_UPDATE_MSG_STATE, 1);
  EXPECT_EQ(OfId(host_.Notices(), SDKMSG_UPDATE_MSG_STATE).back().Result().nCode, 0);
  const auto sent = Sent(cloudsim::kMessageService, "/user/message/updateState");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.body, "&message_id=ha-1&sub_type=1&widget_id=2");

  const SdkMsgUnreadInfo after = Unread();
  // One alarm was marked, so its count falls from 6 to 5, and the total must fall by the same one.
  EXPECT_EQ(UnreadOf(after, MSG_CATEGORY_HUMAN_ALARM), 5);
  EXPECT_EQ(after.total, before.total - 1);
}

TEST_F(MessageCentreTest, FailuresAreReportedWithTheirOwnCodes) {
  Fault(cloudsim::kMessageService, "/user/message/cursor", cloudsim::Fault::Close());
  const PulledPage failed = Pull(MSG_CATEGORY_FACE, 0);
  EXPECT_EQ(failed.end.nCode, 1);
  EXPECT_EQ(failed.end.nExtra, MSG_CATEGORY_FACE);
  EXPECT_TRUE(failed.messages.empty());

  ScriptBody(cloudsim::kMessageService, "/user/message/unread_count", "not json");
  EXPECT_EQ(Sdk_Get_Msg_Unread(), 0);
  // Unlike a dropped connection, an unreadable answer still brings a record, with the code 2
  // beside it and a count of 0.
  WaitFor(SDKMSG_GET_MSG_UNREAD, 1);
  const RecordedNotice n = OfId(host_.Notices(), SDKMSG_GET_MSG_UNREAD).back();
  EXPECT_EQ(n.Result().nCode, 2);
  const SdkMsgUnreadInfo zero = Record<SdkMsgUnreadInfo>(n.extra);
  EXPECT_EQ(zero.count, 0);
}

// A state update that cannot be sent is only logged; one whose answer is
// not JSON still reports code 2.
TEST_F(MessageCentreTest, AStateUpdateThatCannotBeSentReportsNothing) {
  // The message is pulled before the fault is set, although the fault concerns only the update
  // route.
  SdkMsgInfo first = Pull(MSG_CATEGORY_HUMAN_ALARM, 0).messages.at(0);
  const cloudsim::RouteKey update{cloudsim::kMessageService, "POST", "/user/message/updateState"};
  sim_->InjectFault(update, cloudsim::Fault::Close());
  EXPECT_EQ(Sdk_Update_Msg_State(&first), 0);
  // No notice will come for this update, so the request seen by the simulator is the only thing to
  // wait for. Clearing the fault earlier could let the update succeed.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Sent(update.service, update.path.c_str()).size() == 1; }));
  sim_->ClearScripts();
  sim_->InjectFault(update, cloudsim::Fault::NonJson());
  EXPECT_EQ(Sdk_Update_Msg_State(&first), 0);
  WaitFor(SDKMSG_UPDATE_MSG_STATE, 1);
  // The first notice is examined on purpose: had the unsent update been reported, its notice would
  // stand here in place of code 2.
  EXPECT_EQ(OfId(host_.Notices(), SDKMSG_UPDATE_MSG_STATE).front().Result().nCode, 2);
  Sdk_Free();  // joins the workers: whatever they reported is in
  EXPECT_EQ(OfId(host_.Notices(), SDKMSG_UPDATE_MSG_STATE).size(), 1u) << "the update not sent was told";
}

}  // namespace
