// The message centre on the fake business layer: the unread badges (99,
// "99+", back to 99), shielded and hidden tabs, loading each cache record
// once with the "more" row and its pull, pushed messages at the top, the
// read state sent once, and the first show's empty tip.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/langsel/language_table.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "alarms/msg_center_dlg.h"
#include "alarms/msg_item_texts.h"
#include "ui/html_escape.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// An origin of 0 makes a pulled record and 2 a pushed one. The relation id is 7000 + key, so a
// check can tell whether code used the record key or the id of the thing the message is about: key
// 2 gives 2 and 7002.
SdkMsgInfo CentreMessage(int category, int key, int origin = 0, int subKind = 21) {
  SdkMsgInfo message{};
  message.local_id = key;
  message.category = category;
  message.push_kind = origin;
  message.sub_type = subKind;
  message.relation_id = 7000 + key;
  // The seconds run from 10 to 49, so they have two digits for any key from 0 up: key 6 gives
  // 10:20:16. Keys 40 apart share a time.
  vexbase::CopyToField("2024-03-15 10:20:" + std::to_string(10 + key % 40), message.time, sizeof(message.time));
  vexbase::CopyToField("Message " + std::to_string(key), message.title, sizeof(message.title));
  vexbase::CopyToField("Text " + std::to_string(key), message.text, sizeof(message.text));
  return message;
}

// Every message group received but those listed (by their place in the
// filter record).
MsgFilterSetting CentreFilter(std::initializer_list<int> shielded) {
  MsgFilterSetting filter{};
  // Walks the setting as an array of groups, which holds only while the record consists of nothing
  // but MsgFilterGroup members. The numbers passed in are places in that array.
  auto* groups = reinterpret_cast<MsgFilterGroup*>(&filter);
  for (size_t i = 0; i < sizeof(filter) / sizeof(MsgFilterGroup); ++i) {
    groups[i].push_on = std::find(shielded.begin(), shielded.end(), static_cast<int>(i)) == shielded.end() ? 1 : 0;
  }
  return filter;
}

// Records go into the fake layer's msgCache, LoadMessages turns them into list rows, and AddMsg
// puts a pushed one on top. The helpers read the rows back by record key and click them with the
// mouse, while badge counts, recorded calls and main_ show the effects.
class FrontdeskMsgCenterTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Each test starts with all groups received and the rights granted, and takes away just what
    // it is about.
    hub().config().msgFilter = CentreFilter({});
    hub().Script("HubletLogin.HasRight", 1);
    GetAppContext()->hMainWnd = main_.hwnd();
    dialog_ = CMsgCenterDlg::CreateInstance();
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    CMsgCenterDlg::DestroyInstance();
    GetAppContext()->hMainWnd = nullptr;
    FrontdeskUiTest::TearDown();
  }
  void Unread(int category, int count) {
    SdkMsgUnreadInfo unread{};
    // The answer holds one entry, for the category under test.
    unread.count = 1;
    unread.items[0] = SdkMsgUnreadItem{category, count};
    dialog_->UpdateUnread(unread);
  }
  // A list's message items by their record ("Message <key>"), top first,
  // and "more" or "end" for its last row.
  std::vector<std::wstring> Rows(int category) {
    std::vector<std::wstring> rows;
    // A category without a list gives an empty result.
    DirectUICore::CListUI* list = dialog_->ListOf(category);
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
      // The extra row is known by its name. With the button in it there is more to load; without
      // it the list is at its end.
      if (item->GetName() == L"MoreMsgContainer") {
        rows.push_back(item->FindSubControl(L"MoreMsgBtn") ? L"more" : L"end");
      } else {
        // Goes by the key stored in tag 1, because several categories do not show the message's
        // own title.
        rows.push_back(L"Message " + std::to_wstring(item->GetTagAt(1)));
      }
    }
    return rows;
  }
  int Count(const std::string& call) {
    // Whole strings are compared, argument included, so "HubletMain.PullMsg 3" counts pulls of
    // category 3 alone.
    const auto& calls = hub().Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  // The centre shown as the title bar's button shows it, the category's
  // tab and then the row clicked.
  void ClickItem(int category, int row) {
    // Left out when the centre is already open, so that clicking several rows in one test does not
    // show it again each time.
    if (!IsWindowVisible(dialog_->GetHWND())) dialog_->Show();
    ASSERT_TRUE(ClickControl(dialog_->TabOf(category)));
    DirectUICore::CControlUI* item = dialog_->ListOf(category)->GetItemAt(row);
    // A row below the visible part of the list cannot be hit by the mouse until it is scrolled to.
    ASSERT_TRUE(ScrollIntoView(dialog_->ListOf(category), item));
    ASSERT_TRUE(ClickControl(item));
  }

  RecordingTarget main_;
  CMsgCenterDlg* dialog_ = nullptr;
};

TEST_F(FrontdeskMsgCenterTest, BadgesShowNinetyNineThenNinetyNinePlusAndBackAndShieldedOnesStayHidden) {
  // A read is a click on the top row, unread until then; a push is a
  // message the business layer pushes, listed at the top.
  enum Action { kNone, kRead, kPush };
  struct Step {
    const char* what;
    int set;  // -1: no unread answer
    Action action;
    const wchar_t* text;
    int count;
  };
  // Each step goes on from the count the one before left: 100 less one read is 99, and one push
  // makes it 100 again. The shown text changes between 99 and 100 while the count behind it stays
  // exact, and 0 shows nothing.
  const Step steps[] = {
      {"99 unread", 99, kNone, L"99", 99},
      {"100 unread", 100, kNone, L"99+", 100},
      {"one read", -1, kRead, L"99", 99},
      {"one more", -1, kPush, L"99+", 100},
      {"none", 0, kNone, L"", 0},
      {"a first push", -1, kPush, L"1", 1},
      {"read again", -1, kRead, L"", 0},
  };
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  // Gives the first read step a row to click.
  cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 1));
  dialog_->LoadMessages(MSG_CATEGORY_HUMAN_ALARM);
  int nextKey = 2;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.set >= 0) Unread(MSG_CATEGORY_HUMAN_ALARM, s.set);
    if (s.action == kRead) {
      // Row 0 is unread both times: Message 1 at the first read, and Message 3 at the second,
      // after Messages 2 and 3 were pushed on top. A row already read would not lower the count.
      ASSERT_NO_FATAL_FAILURE(ClickItem(MSG_CATEGORY_HUMAN_ALARM, 0));
    }
    if (s.action == kPush) {
      cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, nextKey++, 2, 21));
      // The pointer leads into the cache vector and may go stale at the next push_back, so it
      // serves for this one call.
      dialog_->AddMsg(&cache.back());
    }
    EXPECT_EQ(dialog_->BadgeText(MSG_CATEGORY_HUMAN_ALARM), s.text);
    EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_HUMAN_ALARM), s.count);
  }
  ASSERT_TRUE(ClickControl(dialog_->FindControl(L"BtnClose")));  // the filter's labels are set as it opens again
  Unread(MSG_CATEGORY_SYSTEM, 5);
  EXPECT_EQ(dialog_->BadgeText(MSG_CATEGORY_SYSTEM), L"") << "the system tab has no badge";

  // Place 3 is the human alarms. The badge follows the new filter at the next unread answer, while
  // the tab's label follows when the centre is shown.
  hub().config().msgFilter = CentreFilter({3});
  Unread(MSG_CATEGORY_HUMAN_ALARM, 5);
  EXPECT_EQ(dialog_->BadgeText(MSG_CATEGORY_HUMAN_ALARM), L"") << "shielded";
  dialog_->Show();
  ui().Pump();
  EXPECT_EQ(dialog_->FindControl(L"LbHumanAlarm")->GetText(),
            LangText("STRING_MSG_HUMAN_ALARM_MRG") + L" " + LangText("STRING_MSG_SHIELD_MGP"));
  EXPECT_EQ(dialog_->FindControl(L"LbEvent")->GetText(), LangText("STRING_MSG_EVENT_MRG"));
}

TEST_F(FrontdeskMsgCenterTest, TabsWithoutTheirRightOrUnderFacePrivacyAreHidden) {
  // The missing right and face privacy are set together, so this test does not tell which of them
  // hides which tab.
  hub().login().missingRights = {123};
  hub().Script("HubletMain.GetFacePrivacySetting", 1);
  dialog_->Show();
  ui().Pump();
  EXPECT_FALSE(dialog_->TabOf(MSG_CATEGORY_HUMAN_ALARM)->IsVisible());
  EXPECT_FALSE(dialog_->TabOf(MSG_CATEGORY_BLACK_LIST)->IsVisible());
  EXPECT_FALSE(dialog_->TabOf(MSG_CATEGORY_FACE)->IsVisible());
  // The counter-check: the event tab depends on neither setting and stays.
  EXPECT_TRUE(dialog_->TabOf(MSG_CATEGORY_EVENT)->IsVisible());
  EXPECT_FALSE(dialog_->TabOf(MSG_CATEGORY_ALARM)->IsVisible()) << "never shown";
  EXPECT_FALSE(dialog_->TabOf(MSG_CATEGORY_SPOT_INSPECTION)->IsVisible()) << "not this company kind";
}

TEST_F(FrontdeskMsgCenterTest, TheFirstShowWithEmptyListsSaysHowManyDaysAreKept) {
  // The 7 is given for the system category alone and still appears in the tip, so that is the
  // category the first show asks about.
  hub().main().msgDays[MSG_CATEGORY_SYSTEM] = 7;
  dialog_->Show();
  ui().Pump();
  EXPECT_EQ(dialog_->ShownPage(), dialog_->FindControl(L"TipPage"));
  EXPECT_EQ(dialog_->FindControl(L"LbNoMsgTitle")->GetText(), LangFormat("STRING_NOMSG_TIP2_MRG", 7));
}

TEST_F(FrontdeskMsgCenterTest, EachRecordIsListedOnceMoreLoadsTheNextPageAndPushesGoFirst) {
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  for (int key = 1; key <= 3; ++key) cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, key));
  // Bit 3 (value 8) marks category 3, the human alarms, as having more to pull, which turns the
  // last row into "more". Cleared further down, it gives "end".
  hub().main().newMsgFlags = 1 << 3;
  dialog_->LoadMessages(MSG_CATEGORY_HUMAN_ALARM);
  EXPECT_EQ(Rows(MSG_CATEGORY_HUMAN_ALARM),
            (std::vector<std::wstring>{L"Message 1", L"Message 2", L"Message 3", L"more"}));
  EXPECT_EQ(dialog_->ShownPage(), dialog_->ListOf(MSG_CATEGORY_HUMAN_ALARM));
  dialog_->Show();
  ui().Pump();
  // The click just asks for the pull. No row appears until the records are in the cache and
  // LoadMessages runs again.
  ASSERT_TRUE(ui().Click(L"MoreMsgBtn"));
  EXPECT_EQ(Count("HubletMain.PullMsg 3"), 1);

  // The next page arrives; the cursor is exhausted.
  cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 4));
  hub().main().newMsgFlags = 0;
  // Goes over all four cached records. The three already listed must not appear twice, and the old
  // more row has to give way to the new last row.
  dialog_->LoadMessages(MSG_CATEGORY_HUMAN_ALARM);
  EXPECT_EQ(Rows(MSG_CATEGORY_HUMAN_ALARM),
            (std::vector<std::wstring>{L"Message 1", L"Message 2", L"Message 3", L"Message 4", L"end"}));

  Unread(MSG_CATEGORY_HUMAN_ALARM, 4);
  const SdkMsgInfo pushed = CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 5, 2, 21);
  cache.push_back(pushed);
  dialog_->AddMsg(&pushed);
  EXPECT_EQ(Rows(MSG_CATEGORY_HUMAN_ALARM).front(), L"Message 5");
  EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_HUMAN_ALARM), 5);
  // Listed at the top like any push, but the badge stays at 5.
  const SdkMsgInfo expired = CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 6, 2, 17);
  dialog_->AddMsg(&expired);
  EXPECT_EQ(Rows(MSG_CATEGORY_HUMAN_ALARM).front(), L"Message 6");
  EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_HUMAN_ALARM), 5) << "sub-kind 17 raises no badge";
  const SdkMsgInfo pulled = CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 7, 0, 21);
  dialog_->AddMsg(&pulled);
  // Messages 6, 5 and 1 to 4 make six rows, and the end row is the seventh. Message 7 would have
  // made it eight.
  EXPECT_EQ(Rows(MSG_CATEGORY_HUMAN_ALARM).size(), 7u) << "only pushed records are added this way";
  auto* shownTab = dynamic_cast<DirectUICore::CContainerUI*>(dialog_->TabOf(MSG_CATEGORY_HUMAN_ALARM));
  EXPECT_EQ(shownTab->FindSubControl(L"MsgIcon")->GetBkImage(), L"") << "the tab shown needs no new-message dot";
  // From Message 6 (10 + 6 = 16): sub-kind 17 still moves the tab's time although it raises no
  // badge, and the refused Message 7 does not.
  EXPECT_EQ(shownTab->FindSubControl(L"MsgTime")->GetText(), L"2024-03-15 10:20:16");
  const SdkMsgInfo event = CentreMessage(MSG_CATEGORY_EVENT, 8, 2, 0);
  dialog_->AddMsg(&event);
  auto* eventTab = dynamic_cast<DirectUICore::CContainerUI*>(dialog_->TabOf(MSG_CATEGORY_EVENT));
  // The centre is showing the human alarms, so a message for another tab sets that tab's dot.
  EXPECT_EQ(eventTab->FindSubControl(L"MsgIcon")->GetBkImage(), L"NEW_MSG_ICON.png");
  EXPECT_EQ(eventTab->FindSubControl(L"MsgTime")->GetText(), L"2024-03-15 10:20:18");
  // A list that starts with a push gets its last row too, here "end" because no flag is set.
  EXPECT_EQ(Rows(MSG_CATEGORY_EVENT), (std::vector<std::wstring>{L"Message 8", L"end"}));
}

TEST_F(FrontdeskMsgCenterTest, ALanguageChangeListsCategoriesOneToNineAgainAndKeepsTheOthers) {
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 1));
  cache.push_back(CentreMessage(9, 2));  // an expiration event, listed with the events
  cache.push_back(CentreMessage(12, 3));
  // Last in the cache but listed first: when loading, a pushed record goes to the top while pulled
  // ones keep the cache's order.
  cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 4, 2, 21));
  // Category 0 loads the records of all categories.
  dialog_->LoadMessages(0);
  const std::vector<std::wstring> human = Rows(MSG_CATEGORY_HUMAN_ALARM);
  const std::vector<std::wstring> events = Rows(MSG_CATEGORY_EVENT);
  ASSERT_EQ(human, (std::vector<std::wstring>{L"Message 4", L"Message 1", L"end"}));
  ASSERT_EQ(events, (std::vector<std::wstring>{L"Message 2", L"end"}));
  ASSERT_EQ(Rows(12).size(), 2u);
  // These two pointers tell items made again from items kept. Once the language has changed, just
  // their addresses are compared, as the human alarm's old item is no longer in the list.
  DirectUICore::CControlUI* overdueItem = dialog_->ListOf(12)->GetItemAt(0);
  DirectUICore::CControlUI* humanItem = dialog_->ListOf(MSG_CATEGORY_HUMAN_ALARM)->GetItemAt(0);
  ::SendMessageW(dialog_->GetHWND(), DirectUICore::UIMSG_LANGUAGE_CHANGED, 0, 0);
  EXPECT_EQ(Rows(MSG_CATEGORY_HUMAN_ALARM), human) << "the same records in the same places";
  EXPECT_EQ(Rows(MSG_CATEGORY_EVENT), events) << "the expiration event is still there";
  EXPECT_NE(dialog_->ListOf(MSG_CATEGORY_HUMAN_ALARM)->GetItemAt(0), humanItem) << "made again";
  EXPECT_EQ(Rows(12).size(), 2u) << "the overdue list keeps its items, none twice";
  EXPECT_EQ(dialog_->ListOf(12)->GetItemAt(0), overdueItem);
}

TEST_F(FrontdeskMsgCenterTest, AMessageWithAPictureIsAnImageItemWhosePictureFileFollowsItsCategory) {
  // With the loader stopped and a downloader that fetches nothing, the tiles keep their paths and
  // addresses and no network is used. The queue is shared by the process, so the test takes its
  // downloader out and clears the queue at the end.
  PicLoadQueue::Get().StopLoader();
  PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  struct Case {
    int category;
    const char* messageId;
    std::string expected;  // the tile's local file
  };
  // Three naming rules: a human alarm's file is named after its relation id (7000 + 1), a
  // blacklist arrival's after its message id made fit for a file name, and a system message's
  // after the image record's own file name.
  const Case cases[] = {
      {MSG_CATEGORY_HUMAN_ALARM, "h-1", hub().config().GetHumanPicPath() + "7001.jpg"},
      {MSG_CATEGORY_BLACK_LIST, "../bl 2", hub().config().GetBlackPicPath() + vexbase::MakeSafeComponent("../bl 2") + ".jpg"},
      {MSG_CATEGORY_SYSTEM, "s-3", CKeepPicUI::PictureFolder() + "1#3#0.jpg"},
  };
  int key = 0;
  for (const Case& c : cases) {
    SdkMsgInfo message = CentreMessage(c.category, ++key);
    message.image_count = 1;
    vexbase::CopyToField(c.messageId, message.message_id, sizeof(message.message_id));
    cache.push_back(message);
    // The picture is a record of its own, tied to its message by category and local_id. The
    // message itself just says how many there are.
    SdkMsgImageInfo image{};
    image.category = c.category;
    image.local_id = key;
    vexbase::CopyToField("http://pictures.invalid/" + std::to_string(key) + ".jpg", image.url, sizeof(image.url));
    vexbase::CopyToField("1#" + std::to_string(key) + "#0.jpg", image.file_name, sizeof(image.file_name));
    hub().main().msgImages.push_back(image);
  }
  cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 9));  // no picture
  dialog_->LoadMessages(0);
  // Starts over so that the keys run in step with the cases as they did while loading.
  key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messageId);
    DirectUICore::CListUI* list = dialog_->ListOf(c.category);
    ASSERT_NE(list, nullptr);
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), L"msgImageItem");
    // Moves key on, and the address check at the end of the loop relies on it.
    EXPECT_EQ(item->GetTagAt(1), static_cast<uint64_t>(++key));
    auto* tile = dynamic_cast<CKeepPicUI*>(item->FindSubControl(L"KeepPic"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetLocalPath(), c.expected);
    EXPECT_EQ(tile->GetUrl(), "http://pictures.invalid/" + std::to_string(key) + ".jpg");
  }
  // The picture-less Message 9 was cached after Message 1, so it is the second row, and it gets
  // the plain item.
  EXPECT_EQ(dialog_->ListOf(MSG_CATEGORY_HUMAN_ALARM)->GetItemAt(1)->GetName(), L"msgContentItem");
  PicLoadQueue::Get().SetDownloader(nullptr);
  PicLoadQueue::Get().Clear();
}

TEST_F(FrontdeskMsgCenterTest, OpeningAMessageGoesToItsPageAndSendsTheReadStateOnce) {
  PicLoadQueue::Get().StopLoader();
  PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  cache.push_back(CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 1));
  cache.push_back(CentreMessage(MSG_CATEGORY_BLACK_LIST, 2));
  // A human alarm with its picture opens the alarm.
  SdkMsgInfo pictured = CentreMessage(MSG_CATEGORY_HUMAN_ALARM, 3);
  pictured.image_count = 1;
  cache.push_back(pictured);
  SdkMsgImageInfo image{};
  image.category = MSG_CATEGORY_HUMAN_ALARM;
  image.local_id = 3;
  vexbase::CopyToField("http://pictures.invalid/3.jpg", image.url, sizeof(image.url));
  hub().main().msgImages.push_back(image);
  dialog_->LoadMessages(MSG_CATEGORY_HUMAN_ALARM);
  Unread(MSG_CATEGORY_HUMAN_ALARM, 3);
  // Row 0 is Message 1. Reading it takes the badge from 3 to 2, although no page opens.
  ClickItem(MSG_CATEGORY_HUMAN_ALARM, 0);
  EXPECT_EQ(Count("HubletMain.GetHumanAlarmInfo"), 0) << "a picture-less human alarm opens nothing";
  EXPECT_EQ(Count("HubletMain.UpdateMsgState 1"), 1);
  EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_HUMAN_ALARM), 2);
  EXPECT_EQ(dialog_->ListOf(MSG_CATEGORY_HUMAN_ALARM)->GetItemAt(0)->GetBkColor(), CMsgCenterDlg::kReadColour);
  // The same row again: it is already read, so neither a request nor a change of the badge may
  // follow.
  ClickItem(MSG_CATEGORY_HUMAN_ALARM, 0);
  EXPECT_EQ(Count("HubletMain.UpdateMsgState 1"), 1) << "sent once";
  EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_HUMAN_ALARM), 2);
  EXPECT_EQ(Count("HubletMain.GetHumanAlarmInfo"), 0);
  // Row 1 is Message 3, the one with a picture.
  ClickItem(MSG_CATEGORY_HUMAN_ALARM, 1);
  EXPECT_EQ(dialog_->ListOf(MSG_CATEGORY_HUMAN_ALARM)->GetItemAt(1)->GetName(), L"msgImageItem");
  EXPECT_EQ(Count("HubletMain.GetHumanAlarmInfo"), 1) << "the pictured one opens its alarm";

  ClickItem(MSG_CATEGORY_BLACK_LIST, 0);
  const auto& received = main_.received();
  const auto face = std::find_if(received.begin(), received.end(),
                                 [](const RecordingTarget::Received& r) { return r.msg == WM_UI_FACE_OPEN; });
  ASSERT_NE(face, received.end());
  // The relation id 7000 + 2, not the record key 2.
  EXPECT_EQ(face->wParam, 7002u) << "the arrival the message names";
  PicLoadQueue::Get().SetDownloader(nullptr);
  PicLoadQueue::Get().Clear();
}

}  // namespace

namespace {

// A customer's arrival opens through the business layer: the message's
// store, customer and key go into the detail request (cache allowed); a
// message that has left the cache asks nothing but still reads as read.
TEST_F(FrontdeskMsgCenterTest, AFaceShopMessageAsksForItsCustomerAndOneThatLeftTheCacheAsksNothing) {
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  SdkMsgInfo arrival = CentreMessage(MSG_CATEGORY_FACE, 4);
  // Replaces the usual 7000 + key, so here the relation id and the key are the same number.
  arrival.relation_id = arrival.local_id;
  arrival.store_id = 2001;
  const std::string customer = "FU-2001-customer-with-a-long-id9";
  // The id has 32 characters and 31 are copied, so the final 9 is left out and no terminator is
  // written with them.
  std::memcpy(arrival.category_area + kMsgFaceUserId, customer.c_str(), 31);
  SdkMsgInfo gone = CentreMessage(MSG_CATEGORY_FACE, 5);
  gone.relation_id = gone.local_id;
  cache.push_back(arrival);
  cache.push_back(gone);
  // Opening looks the message up here, not in msgCache. The second record is in msgCache alone, so
  // it has a row but can no longer be found.
  hub().main().cachedMessages[{MSG_CATEGORY_FACE, 4}] = arrival;
  dialog_->LoadMessages(MSG_CATEGORY_FACE);
  Unread(MSG_CATEGORY_FACE, 2);
  ASSERT_EQ(dialog_->ListOf(MSG_CATEGORY_FACE)->GetItemAt(0)->GetUserData(), L"faceshopmsg");

  ClickItem(MSG_CATEGORY_FACE, 0);
  // A reference, so the size check after the second click sees the requests made up to then.
  const auto& asked = hub().main().faceDetailRequests;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first.store_id, 2001);
  EXPECT_EQ(std::string(asked[0].first.user_id), customer.substr(0, 31)) << "the whole field";
  EXPECT_EQ(asked[0].first.mode, 4) << "the message's key";
  EXPECT_EQ(asked[0].second, 0) << "the cached answer may serve";
  EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_FACE), 1);

  ClickItem(MSG_CATEGORY_FACE, 1);
  EXPECT_EQ(asked.size(), 1u) << "a message no longer cached asks nothing";
  EXPECT_EQ(dialog_->BadgeCount(MSG_CATEGORY_FACE), 0);
  // Both clicks look their message up; the second lookup finds nothing, and its badge still goes
  // down from 1 to 0.
  EXPECT_EQ(Count("HubletMain.FindMsg"), 2);
}

}  // namespace

namespace {

// The pushed texts the business layer writes from a message's fields are
// shown in the current language; in Chinese they are exactly the texts it
// writes. Pulled messages and other kinds show their text as written.
TEST_F(FrontdeskMsgCenterTest, PushedTextsOfTheBusinessLayerAreShownInTheCurrentLanguage) {
  // Sub-kind 20 names its store by id. Store 12 is registered and gives "North"; 99 is not, so
  // that case keeps its text.
  SdkStoreInfo north{};
  north.nStoreId = 12;
  vexbase::CopyToField("North", north.achStoreName, sizeof(north.achStoreName));
  hub().main().stores[12] = north;
  struct Case {
    int origin, subKind, storeId;
    const char* text;
    std::wstring english;
    std::string chinese;
  };
  // "written" in the expected text means the message's own text was kept. Sub-kinds 21, 23 and 20
  // are composed anew from the fields, 36 has its text looked up as a language key, and a text
  // that looks like a key but is not one stays as it is. Sub-kind 21 comes back pulled, to show
  // that the push kind decides.
  const Case cases[] = {
      {2, 21, 0, "written", L"Gate (Door) raised an alarm at 2024-03-15 10:20:30.",
       "Gate( Door ),\xE4\xBA\x8E"
       "2024\xE5\xB9\xB4"
       "03\xE6\x9C\x88"
       "15\xE6\x97\xA5"
       "10\xE6\x97\xB6"
       "20\xE5\x88\x86"
       "30\xE7\xA7\x92\xE4\xBE\xA6\xE6\xB5\x8B\xE6\x8A\xA5\xE8\xAD\xA6\xE3\x80\x82"},  // 于…年月日时分秒侦测报警。
      {2, 23, 0, "written", L"A blacklisted customer is at store Gate (Door).",
       "\xE6\x9C\x89\xE4\xB8\x80\xE4\xB8\xAA\xE9\xBB\x91\xE5\x90\x8D\xE5\x8D\x95\xE9\xA1\xBE\xE5\xAE\xA2\xEF\xBC\x8C"
       "\xE6\x9D\xA5\xE8\x87\xAA\xE9\x97\xA8\xE5\xBA\x97 Gate \xEF\xBC\x88"
       "Door\xEF\xBC\x89\xE3\x80\x82"},
      {2, 20, 12, "written", L"The assessment of store (North) is complete; see its assessment details.",
       "\xE5\xB7\xB2\xE6\x88\x90\xE5\x8A\x9F\xE5\xAE\x8C\xE6\x88\x90\xE5\xAF\xB9\xE9\x97\xA8\xE5\xBA\x97( North )"
       "\xE7\x9A\x84\xE8\x80\x83\xE8\xAF\x84\xEF\xBC\x8C\xE8\xAF\xB7\xE6\x9F\xA5\xE7\x9C\x8B\xE9\x97\xA8\xE5\xBA\x97"
       "\xE8\x80\x83\xE8\xAF\x84\xE8\xAF\xA6\xE6\x83\x85\xE3\x80\x82"},
      {2, 20, 99, "written", L"written", "written"},  // an unknown store: as written
      {2, 36, 0, "STRING_NEAR_EVENT_TIP", L"An event is about to expire",
       "\xE6\x9C\x89\xE4\xBA\x8B\xE4\xBB\xB6\xE5\x8D\xB3\xE5\xB0\x86\xE8\xBF\x87\xE6\x9C\x9F"},
      {0, 21, 0, "from the service", L"from the service", "from the service"},
      {2, 8, 0, "STRING_NOT_A_KEY_AT_ALL", L"STRING_NOT_A_KEY_AT_ALL", "STRING_NOT_A_KEY_AT_ALL"},
  };
  for (const char* language : {"English", "chinese"}) {
    // Loads the table the whole program uses, so MsgCenterText needs no language passed to it.
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", language));
    for (const Case& c : cases) {
      SdkMsgInfo message = CentreMessage(1, 3, c.origin, c.subKind);
      message.store_id = c.storeId;
      vexbase::CopyToField("2024-03-15 10:20:30", message.time, sizeof(message.time));
      vexbase::CopyToField("Gate", message.group_name, sizeof(message.group_name));
      vexbase::CopyToField("Door", message.alias, sizeof(message.alias));
      vexbase::CopyToField(c.text, message.text, sizeof(message.text));
      SCOPED_TRACE(std::string(language) + " " + std::to_string(c.subKind) + " " + c.text);
      const std::wstring shown = MsgCenterText(message);
      if (std::string(language) == "English") {
        EXPECT_EQ(shown, c.english);
      } else {
        EXPECT_EQ(vexbase::WideToUtf8(shown), c.chinese);
      }
    }
  }
  // The loop ends in Chinese. English has to be back for the list check below and for tests that
  // run later in this process.
  ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English"));
  // The list shows it so.
  SdkMsgInfo pushed = CentreMessage(1, 4, 2, 23);
  vexbase::CopyToField("Gate", pushed.group_name, sizeof(pushed.group_name));
  vexbase::CopyToField("Door", pushed.alias, sizeof(pushed.alias));
  dialog_->AddMsg(&pushed);
  EXPECT_EQ(ui().Text(L"txtMsgContent"), L"A blacklisted customer is at store Gate (Door).");
}

TEST_F(FrontdeskMsgCenterTest, EachCategoryComposesItsOwnTitleContentAndKind) {
  SdkStoreInfo store{};
  vexbase::CopyToField("Harbour City Store 1", store.achStoreName, sizeof(store.achStoreName));
  hub().main().stores[2001] = store;
  // A case's place in the table is its key, counted from 1, which is where the numbers in the
  // expected texts come from: the sixth case shows "Text 6" at 10:20:16.
  struct Case {
    int category;
    // Tells the kinds of category 8 apart: 2 gets the keep-alarm title, 0 the building alarm's
    // four lines, and 8 the message's own title and text.
    int widget;
    // Within category 4, sub-kind 21 reads as an assessment report and 43 as a task with its
    // period. The task case also sets its relation id to 0 and expects no kind.
    int subKind;
    int examId;  // -1: the message's own
    std::wstring title;
    std::wstring content;
    // Kept as the item's user data; the human alarm with an empty kind opens nothing when clicked.
    std::wstring kind;
  };
  // The time of day of message k is "10:20:<10+k>".
  const Case cases[] = {
      {1, 0, 21, -1, L"Message 1  10:20:11", L"Text 1", L""},
      {2, 0, 21, -1, LangText("STRING_EVENT_CENTER_SPACE_MGP") + L"  10:20:12", L"Message 2", L""},
      {3, 0, 21, -1, LangText("STRING_FACE_ALARM_AE") + L"  10:20:13", L"Text 3", L""},
      {4, 0, 21, -1, LangText("STRING_EXAM_REPORT_MGP") + L"  10:20:14",
       LangFormatText("STRING_EXAM1_ALARM_PRE_MGP", L"Harbour City Store 1") + LangText("STRING_EXAM1_ALARM_END_MGP"),
       L"exammsg"},
      {4, 0, 43, 0, LangText("STRING_EXAM_TASK_MGP") + L"  10:20:15",
       JoinWords({L"Message 5", LangText("STRING_EXAM3_ALARM_END_MGP")}) + L"\r\n" + LangText("STRING_EXAM_TASK_PERIOD_MGP") + L":2026-12-01 - 2026-12-31", L""},
      {8, 2, 21, -1, LangText("STRING_KEEP_ALARM_SPACE_MGP") + L"  10:20:16", L"Text 6", L""},
      // Widget 0: a building alarm, its numbers 0 here.
      {8, 0, 21, -1, L"Message 7  10:20:17",
       LangFormat("STRING_HOUSE_ADDRESS_MGP", 0) + L"\r\n" + JoinWords({LangText("STRING_ALARM_TIME_MGP"), L"2024-03-15 10:20:17"}) + L"\r\n" + LangFormat("STRING_ALARM_MSG_MGP", 0) + L"--Message 7\r\n" +
           LangFormat("STRING_ALARM_TYPE_MGP", 0) + L"--Text 7",
       L""},
      {5, 0, 21, -1, L"10:20:18", L"Text 8", L"blackmsg"},
      {8, 8, 21, -1, L"Message 9  10:20:19", L"Text 9", L""},
  };
  std::vector<SdkMsgInfo>& cache = hub().main().msgCache;
  int key = 0;
  for (const Case& c : cases) {
    SdkMsgInfo message = CentreMessage(c.category, ++key, 0, c.subKind);
    message.widget_id = c.widget;
    message.store_id = 2001;
    if (c.examId >= 0) message.relation_id = c.examId;
    // For the assessment task these two fields hold the first and last day of its period, as the
    // fifth case's second line shows.
    vexbase::CopyToField("2026-12-01", message.group_name, sizeof(message.group_name));
    vexbase::CopyToField("2026-12-31", message.alias, sizeof(message.alias));
    cache.push_back(message);
  }
  dialog_->LoadMessages(0);
  key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("message " + std::to_string(++key));
    DirectUICore::CListUI* list = dialog_->ListOf(c.category);
    ASSERT_NE(list, nullptr);
    // Searched by key because categories share lists: two cases are of category 4 and three of
    // category 8, so the row number does not follow from the table.
    DirectUICore::CControlUI* item = nullptr;
    for (int i = 0; i < list->GetCount() && !item; ++i)
      if (list->GetItemAt(i)->GetTagAt(1) == static_cast<uint64_t>(key)) item = list->GetItemAt(i);
    ASSERT_NE(item, nullptr);
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(item);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FindSubControl(L"MsgTitle")->GetText(), c.title);
    EXPECT_EQ(row->FindSubControl(L"txtMsgContent")->GetText(), c.content);
    EXPECT_EQ(row->FindSubControl(L"txtMsgContent")->GetToolTip(), c.content);
    EXPECT_EQ(item->GetUserData(), c.kind);
  }
}

TEST_F(FrontdeskMsgCenterTest, ALongContentsTooltipIsCutAtItsLastCommaAndADetachmentItemCarriesItsKey) {
  std::wstring content;
  // Ten pieces of 7 characters and ninety of 8 make 790, well over the 500 the tooltip keeps, with
  // a comma every few characters.
  for (int i = 0; i < 100; ++i) content += L"word " + std::to_wstring(i) + L",";
  ASSERT_GT(content.size(), 500u);
  const std::wstring cut = MsgItemTooltip(content);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), L"...");
  // With n characters kept before the dots, the first n of the content plus a comma must equal its
  // first n + 1, so the character right after the cut is a comma.
  EXPECT_EQ(content.substr(0, cut.size() - 3) + L",", content.substr(0, cut.size() - 2));
  // At most 500 characters of content and the three dots.
  EXPECT_LE(cut.size(), 503u);
  EXPECT_EQ(MsgItemTooltip(L"short, text"), L"short, text");

  SdkMsgInfo detachment = CentreMessage(7, 31);
  // CentreMessage gave this record relation id 7031, so 31 can only be the key.
  EXPECT_EQ(ComposeMsgItemTexts(detachment, false).firstTag, 31u) << "the record key, not the event id";
  SdkMsgInfo other = CentreMessage(13, 32);
  // The second argument asks for the texts of a picture item, whose content is a link in markup
  // instead of the bare text.
  const MsgItemTexts image = ComposeMsgItemTexts(other, true);
  EXPECT_EQ(image.contentKind, L"othermsg");
  EXPECT_EQ(image.contentTag, 2u);
  EXPECT_EQ(image.content, LangFormatText("STRING_LOOK_INFO_MGP", EscapeHtmlText(L"Text 32")));
  EXPECT_TRUE(image.contentIsMarkup);
  EXPECT_EQ(image.tooltip, L"Text 32") << "the plain text, no markup";
  EXPECT_EQ(image.kind, L"");
}

// The link of an "othermsg" item is drawn, never shown as markup, while
// the message's own text shows as written, markup characters and all.
TEST_F(FrontdeskMsgCenterTest, AnOtherMessagesPictureItemDrawsItsLinkAndShowsItsOwnTextAsWritten) {
  for (const int category : {1, 8, 13}) {
    SCOPED_TRACE(category);
    SdkMsgInfo message = CentreMessage(category, 40 + category);
    // Holds both a tag and an ampersand, so missing escaping and doubled escaping would each
    // change the result.
    vexbase::CopyToField("Gate <b>2</b> & back", message.text, sizeof(message.text));
    const MsgItemTexts image = ComposeMsgItemTexts(message, true);
    EXPECT_TRUE(image.contentIsMarkup);
    // The text is escaped before it goes into the format, because the result as a whole is read as
    // markup. Escaping afterwards would turn the link's own tags into visible text.
    EXPECT_EQ(image.content, LangFormatText("STRING_LOOK_INFO_MGP", EscapeHtmlText(L"Gate <b>2</b> & back")));
    EXPECT_EQ(image.tooltip, L"Gate <b>2</b> & back");
  }
}

}  // namespace
