// End to end: the message centre over hublet's main module and apigate
// against the simulator's demonstration world. A pull of the human-alarm
// category reaches the dialog through the relay and lists the world's
// message; opening it tells the service it was read, once.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <json/json.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alarms/msg_center_dlg.h"
#include "alarms/tests/msg_centre_by_mouse.h"
#include "ui/lang_text.h"
#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"

namespace {

// The upper limit in milliseconds for one wait. A wait ends as soon as its condition holds, so a
// passing test does not use it up.
constexpr int kCentreE2eWaitMs = 20000;

// Starts the simulator on a world file and then the interface. The tests sign in through the real
// application, poll the centre's lists until the service's answer has arrived, and read the
// simulator's journal to see what was really sent.
class FrontdeskMsgCenterE2eTest : public SimWorldTest {
 protected:
  void SetUp() override { StartWith(cloudsim::testing::WorldFile("demo")); }
  // Takes the demonstration world's options whatever the file and replaces just the world file, so
  // a derived fixture can supply its own. The interface is not started when the simulator fails to
  // start.
  void StartWith(const std::string& worldFile) {
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    options.worldFile = worldFile;
    ASSERT_NO_FATAL_FAILURE(StartSimulator(options));
    StartUi();
  }
  void TearDown() override {
    CMsgCenterDlg::DestroyInstance();
    SimWorldTest::TearDown();
    // Empty when the test ran on the demonstration file itself, which must not be deleted. The
    // copy is removed after the base fixture has been torn down.
    if (!worldCopy_.empty()) std::filesystem::remove(worldCopy_);
  }
  // The demonstration world with 60 more system messages, written to a
  // file of this process.
  void WriteWorldWithSixtySystemMessages() {
    std::ifstream in(cloudsim::testing::WorldFile("demo"));
    Json::Value world;
    Json::CharReaderBuilder reader;
    std::string error;
    ASSERT_TRUE(Json::parseFromStream(reader, in, &world, &error)) << error;
    Json::Value series;
    series["category"] = "system";
    series["prefix"] = "sys-e2e";
    series["title"] = "Duty notice";
    series["count"] = 60;
    series["type"] = "5";
    series["widget_id"] = "12";
    series["create_time"] = "2026-01-04 08:00:00";
    series["text"] = "Duty plan starts today";
    // One entry stands for all sixty messages through its count. Appending keeps the series the
    // world already has.
    world["messages"]["series"].append(series);
    // The process id keeps test processes running side by side from overwriting each other's
    // world. The path is stored before the write, so TearDown removes the file even when writing
    // fails.
    worldCopy_ = (std::filesystem::temp_directory_path() /
                  ("vexor_msg_centre_world_" + std::to_string(getpid()) + ".json")).string();
    std::ofstream out(worldCopy_);
    out << Json::writeString(Json::StreamWriterBuilder(), world);
    ASSERT_TRUE(out.good());
  }
  // The message rows of a list (the more row left out).
  static int MessageRows(DirectUICore::CListUI* list) {
    int rows = 0;
    // A null list counts as no rows, so this can be used before the list exists.
    for (int i = 0; list && i < list->GetCount(); ++i) rows += list->GetItemAt(i)->GetName() == L"MoreMsgContainer" ? 0 : 1;
    return rows;
  }
  static DirectUICore::CControlUI* MoreButton(DirectUICore::CListUI* list) {
    // The button is looked for in the last row alone. A null list and an empty one (0 - 1) both
    // give -1 and so a null result, which lets a wait poll this from the start.
    const int last = list ? list->GetCount() - 1 : -1;
    auto* row = last >= 0 ? dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(last)) : nullptr;
    return row ? row->FindSubControl(L"MoreMsgBtn") : nullptr;
  }
  std::string worldCopy_;
  // The list row holding `title` (-1: none).
  // The row whose content is the message's text (a human alarm's title
  // line is the category's name and the time of day).
  static int RowOf(DirectUICore::CListUI* list, const std::wstring& text) {
    // Rows without a content label, such as the more row, are passed over; a null list gives -1.
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
      DirectUICore::CControlUI* label = item ? item->FindSubControl(L"txtMsgContent") : nullptr;
      if (label && label->GetText() == text) return i;
    }
    return -1;
  }
  void OpenCentreAt(int category) {
    ASSERT_TRUE(OpenMessageCentreAt(
        ui(), [this](DirectUICore::CControlUI* control) { return ClickControl(control); }, category,
        kCentreE2eWaitMs))
        << "the centre at the category's tab";
  }
  size_t ReadStates() const {
    // Counts requests that reached the simulator, so a call that stays inside the client does not
    // show here.
    return sim_->JournalFor(cloudsim::kMessageService, "/user/message/updateState").size();
  }

};

TEST_F(FrontdeskMsgCenterE2eTest, APulledHumanAlarmMessageIsListedAndItsReadStateIsSentOnce) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kCentreE2eWaitMs));
  ASSERT_NE(GetMainPtr(), nullptr);
  // Returns before the messages are there, hence the wait that follows.
  GetMainPtr()->PullMsg(MSG_CATEGORY_HUMAN_ALARM);
  DirectUICore::CListUI* list = nullptr;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        // The centre may not exist yet on the first polls. The list is captured by reference, so
        // the pointer found by the last poll serves the rest of the test.
        CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
        list = centre ? centre->ListOf(MSG_CATEGORY_HUMAN_ALARM) : nullptr;
        return RowOf(list, L"Person at the back door") >= 0;
      },
      kCentreE2eWaitMs))
      << "the world's human-alarm message in its list";
  const int row = RowOf(list, L"Person at the back door");
  EXPECT_EQ(dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(row))->FindSubControl(L"MsgTitle")->GetText(),
            LangText("STRING_FACE_ALARM_AE") + L"  10:00:00")
      << "the category's name and the time of day";
  DirectUICore::CControlUI* item = list->GetItemAt(row);
  EXPECT_EQ(item->GetBkColor(), CMsgCenterDlg::kUnreadColour);
  EXPECT_EQ(item->GetUserData(), L"") << "a picture-less human alarm opens nothing";

  // The user opens the centre from the title bar, picks the category's tab
  // and clicks the message.
  ASSERT_NO_FATAL_FAILURE(OpenCentreAt(MSG_CATEGORY_HUMAN_ALARM));
  // Taken after the centre is open and before the click, so the difference below belongs to the
  // click.
  const size_t before = ReadStates();
  ASSERT_TRUE(ScrollIntoView(list, item));
  ASSERT_TRUE(ClickControl(item));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ReadStates() == before + 1; }, kCentreE2eWaitMs)) << "the read state";
  EXPECT_EQ(item->GetBkColor(), CMsgCenterDlg::kReadColour);
  ASSERT_TRUE(ClickControl(item));
  // The condition is never true, so this pumps for the full 300 ms and gives a wrongly repeated
  // request time to reach the journal before the count is checked.
  PumpUntilRealTime([] { return false; }, 300);
  EXPECT_EQ(ReadStates(), before + 1) << "sent once";
}

class FrontdeskMsgCenterPagesE2eTest : public FrontdeskMsgCenterE2eTest {
 protected:
  void SetUp() override {
    // The file has to be complete before the simulator is started on it. The parent's SetUp is not
    // called, since it would start the plain demonstration world.
    ASSERT_NO_FATAL_FAILURE(WriteWorldWithSixtySystemMessages());
    StartWith(worldCopy_);
  }
};

TEST_F(FrontdeskMsgCenterPagesE2eTest, TheSignInPullsAPageOfSystemMessagesAndMoreLoadsTheNext) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kCentreE2eWaitMs));
  DirectUICore::CListUI* list = nullptr;
  // No pull is asked for here, unlike in the test above: the sign-in alone has to bring the page.
  // Waiting for the more button, not just for a row, makes sure the page is listed to its end.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
        list = centre ? centre->ListOf(MSG_CATEGORY_SYSTEM) : nullptr;
        return MoreButton(list) != nullptr;
      },
      kCentreE2eWaitMs))
      << "the first page of system messages with its more row";
  const int first = MessageRows(list);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 61) << "one page, not all";
  ASSERT_NO_FATAL_FAILURE(OpenCentreAt(MSG_CATEGORY_SYSTEM));
  DirectUICore::CControlUI* more = MoreButton(list);
  ASSERT_TRUE(ScrollIntoView(list, more)) << "the more row at the list's end";
  ASSERT_TRUE(ClickControl(more));
  // Compares with the first count because the test assumes no page size.
  ASSERT_TRUE(PumpUntilRealTime([&] { return MessageRows(list) > first; }, kCentreE2eWaitMs))
      << "more loads the next page; rows " << MessageRows(list);
  // One request for the first page and one for the next are the least there can be.
  EXPECT_GE(sim_->JournalFor(cloudsim::kMessageService, "/user/message/cursor").size(), 2u);
}

}  // namespace
