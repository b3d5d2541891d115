// The report-event dialog on the fake: slot navigation as a table, the
// capture poll of a further picture, the type levels taken from the top of
// the template chain (a chain that comes round ends), the record handed to
// the player module and the outcome.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "video/tests/temple_pick_answer.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "video/snapshots/report_event_dlg.h"
#include "video/video_play_controller.h"

namespace {

// Builds one entry of the template tree. A parent of 0 marks the template's own entry: (2, 0, 2)
// is the template, (2, 2, 20) a category below it and (2, 20, 200) an item below that category.
EventTempleItem ReportTemplateItem(int templateId, int parentId, int id, const char* title) {
  EventTempleItem item;
  std::memset(&item, 0, sizeof(item));
  item.nTemplateId = templateId;
  item.nParentId = parentId;
  item.nId = id;
  // Copies at most one byte less than the field holds. The memset above has zeroed the last byte,
  // so a long title is cut but still terminated.
  std::strncpy(item.achTitle, title, sizeof(item.achTitle) - 1);
  return item;
}

class FrontdeskReportEventTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // SnapshotFolder names the same user. If the two differ, the folder made here is not the one
    // the dialog writes to.
    std::strcpy(hub().login().lastLogin.achUser, "dana");
    // The id turns up again in the upload names, which begin with `pc_31_`.
    hub().login().userInfo.dwUserId = 31;
    ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
    // The handle is a bare number with no window behind it. It has to equal `info_.hWnd` and
    // serves as the key under which the fake keeps the play state.
    cell_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4343));
    info_.hWnd = 0x4343;
    info_.nStoreId = 12;
    info_.nDeviceAutoId = 5;
    info_.nChannelIndex = 1;
    // This entry is what the fake reports as playing in the cell. Tests change it to move the cell
    // to another store and erase it to stop the video.
    hub().qzsdk().playStates[cell_] = info_;
    GetAppContext()->nCurTab = 1;
    VideoPlayController::GetInstance()->SetSelectedWnd(cell_);
  }
  // The dialog is a single instance that survives closing, so without Destroy its slots and fields
  // would reach the next test.
  void TearDown() override {
    ReportEventDlg::Destroy();
    FrontdeskUiTest::TearDown();
  }
  std::string SnapshotFolder() { return vexbase::UserFolder("dana") + "snapshot/"; }
  static void WriteJpeg(const std::wstring& path) {
    EXPECT_TRUE(vexgfx::Picture(64, 48, 0xFF808080).SaveJpeg(vexbase::WideToUtf8(path)));
  }
  // As the main window opens it for a cell whose first picture arrived.
  ReportEventDlg* Open() {
    ReportEventDlg* dialog = ReportEventDlg::Show();
    EXPECT_NE(dialog, nullptr);
    dialog->SetEventInfo(info_);
    // The order matters: InitPictures provides the path, the file is written there, and
    // RefreshPicture then takes it into the first slot. CurrentPath is empty on a closed dialog,
    // so it cannot be read before this call.
    dialog->InitPictures();
    WriteJpeg(dialog->CurrentPath());
    dialog->RefreshPicture();
    dialog->ClearFields();
    dialog->ShowWindow(true);
    ui().Pump();
    return dialog;
  }
  // Runs one successful capture. The click starts the wait and makes a new path current, and the
  // file is written before any time passes, so the first poll already finds it complete.
  void Capture(ReportEventDlg* dialog) {
    ASSERT_TRUE(ui().Click(L"BtnAdd"));
    WriteJpeg(dialog->CurrentPath());
    ui().Advance(ReportEventDlg::kCaptureWaitMs);
  }
  // The entry ticked in the picker the dialog opens once the templates
  // arrived; the picker's rows counted into `listedRows` when given.
  void ChooseType(int entryId, size_t* listedRows = nullptr) {
    // Set up before the message is sent, because the picker runs as a modal window inside the
    // handling of that message.
    AnswerTemplePickerWithEntry(ui(), entryId, listedRows);
    ASSERT_TRUE(ui().Click(L"BtnEventChoose"));
    const int modals = ui().ModalCount();
    // Stands for the arrival of the templates; a first parameter of 0 means success. SendMessage
    // returns only after the handler has finished, so the modal count can be compared on the next
    // line.
    SendMessageW(ReportEventDlg::Get()->GetHWND(), WM_UI_EVENT_TEMPLATES, 0, 0);
    ASSERT_EQ(ui().ModalCount(), modals + 1) << "the picker opened";
  }

  HWND cell_ = nullptr;
  PlayWndInfo info_{};
};

// One row of the walk: the action, then the slot and the button states expected after it.
struct NavigationStep {
  const wchar_t* action;  // null: the state after opening
  int slot;
  bool deleteOn, addOn, previousOn, nextOn;
};

TEST_F(FrontdeskReportEventTest, SlotNavigationFollowsTheFilledSlots) {
  ReportEventDlg* dialog = Open();
  // The rows share one dialog, so each one starts from the state the row before left and they
  // cannot be reordered. After two captures all three slots are filled. Deleting slot 1 goes back
  // to slot 0; previous then wraps to slot 2; deleting that finds slot 1 empty and moves on to
  // slot 0. With one picture left, deleting is off.
  const NavigationStep steps[] = {
      {nullptr, 0, false, true, false, false},
      {L"BtnAdd", 1, true, true, true, false},
      {L"BtnAdd", 2, true, false, true, true},
      {L"BtnPre", 1, true, false, true, true},
      {L"BtnDelete", 0, true, true, true, false},  // the previous slot is filled
      {L"BtnNext", 0, true, true, true, false},    // the next slot is empty
      {L"BtnPre", 2, true, true, false, true},
      {L"BtnDelete", 0, false, true, false, false},  // the previous is empty: the next
  };
  for (const NavigationStep& step : steps) {
    SCOPED_TRACE(step.action ? vexbase::WideToUtf8(step.action) : "opened");
    // A click alone would only start the wait for the picture, so an add goes through Capture,
    // which also delivers the file.
    if (step.action && std::wstring(step.action) == L"BtnAdd") {
      ASSERT_NO_FATAL_FAILURE(Capture(dialog));
    } else if (step.action) {
      ASSERT_TRUE(ui().Click(step.action));
    }
    EXPECT_EQ(dialog->CurrentSlot(), step.slot);
    // The path on display and the path in the slot's record are kept apart in the dialog and must
    // agree after each move.
    EXPECT_EQ(vexbase::WideToUtf8(dialog->CurrentPath()), vexbase::FieldText(dialog->Slot(step.slot).achPath));
    EXPECT_EQ(ui().Enabled(L"BtnDelete"), step.deleteOn);
    EXPECT_EQ(ui().Enabled(L"BtnAdd"), step.addOn);
    EXPECT_EQ(ui().Enabled(L"BtnPre"), step.previousOn);
    EXPECT_EQ(ui().Enabled(L"BtnNext"), step.nextOn);
  }
  EXPECT_EQ(dialog->Slot(0).nDeviceId, 5);
  EXPECT_EQ(dialog->Slot(0).nChannel, 1);
}

// The player writes the picture on a worker thread, seconds late on a
// loaded machine: the capture waits for it in time, not in a count of polls.
TEST_F(FrontdeskReportEventTest, ACaptureWaitsForACompletePictureWithinItsWaitAndGivesUpOnceItHasPassed) {
  ReportEventDlg* dialog = Open();
  // Both rounds use the same dialog. The first fills slot 1, so the second tries for slot 2, which
  // is why the failing branch looks at that slot.
  for (const uint64_t arrivesAtMs : {uint64_t{1250}, uint64_t{0}}) {  // 0: never
    SCOPED_TRACE(arrivesAtMs);
    ASSERT_TRUE(ui().Click(L"BtnAdd"));
    EXPECT_FALSE(ui().Enabled(L"BtnAdd"));
    // Half a picture does not count.
    const std::wstring path = dialog->CurrentPath();
    WriteJpeg(path);
    // The file exists and begins as a JPEG but stops after 100 bytes, so a check for mere
    // existence would end the wait too early.
    std::filesystem::resize_file(vexbase::WideToUtf8(path), 100);
    DirectUICore::CControlUI* add = dialog->FindControl(L"BtnAdd");
    uint64_t waitedMs = 0;
    // The timer on the add button shows whether the dialog is still waiting. The limit of twice
    // the allowed wait ends the loop if the timer never stops, and the checks below then fail.
    while (dialog->GetPaintManager().HasTimer(add, ReportEventDlg::kCaptureTimer) && waitedMs < 2 * kSnapshotWaitMs) {
      // Writes the picture just before the poll that falls on the arrival time. This matches only
      // when that time is a whole multiple of the poll period, and for 0 it never matches, as the
      // sum is always above 0.
      if (waitedMs + ReportEventDlg::kCaptureWaitMs == arrivesAtMs) WriteJpeg(path);
      ui().Advance(ReportEventDlg::kCaptureWaitMs);
      waitedMs += ReportEventDlg::kCaptureWaitMs;
    }
    EXPECT_TRUE(ui().Enabled(L"BtnAdd"));
    if (arrivesAtMs != 0) {
      EXPECT_EQ(waitedMs, arrivesAtMs);
      EXPECT_EQ(dialog->Slot(1).nDeviceId, 5) << "the late picture fills the second slot";
      EXPECT_NE(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
    } else {
      EXPECT_EQ(waitedMs, kSnapshotWaitMs);
      EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
      EXPECT_EQ(dialog->Slot(2).nDeviceId, 0) << "a failed capture fills no slot";
    }
  }
}

// A refusal has to leave the button usable. The cell first plays store 13 while the dialog was
// opened for store 12, and then plays nothing.
TEST_F(FrontdeskReportEventTest, APictureFromAnotherStoreOrNoVideoIsRefused) {
  Open();
  PlayWndInfo other = info_;
  other.nStoreId = 13;
  hub().qzsdk().playStates[cell_] = other;
  ASSERT_TRUE(ui().Click(L"BtnAdd"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_STORE"));
  hub().qzsdk().playStates.erase(cell_);
  ASSERT_TRUE(ui().Click(L"BtnAdd"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
  EXPECT_TRUE(ui().Enabled(L"BtnAdd"));
}

// `ids` and `titles` run from the template through the category to the item. Levels below the
// picked one are expected as 0 and empty text.
struct TypeChainCase {
  const char* name;
  std::vector<EventTempleItem> items;
  int chosenId;
  size_t listedRows;  // the picker's two levels: templates and their direct children
  uint32_t ids[3];
  const char* titles[3];
  const wchar_t* label;
};

TEST_F(FrontdeskReportEventTest, TheTypePickedInThePickerIsSentWithItsTemplate) {
  // In the first case the picked entry 20 has parent 2, and entry 2 has parent 0, so the chain
  // gives template 2 and category 20. Item 200 lies on the third level and is not listed, which
  // leaves 2 rows. The second case lists two templates with one category each, 4 rows, and has to
  // find template 7 for entry 70 and not the first template.
  const TypeChainCase cases[] = {
      {"a category of a three-level template",
       {ReportTemplateItem(2, 0, 2, "Safety"), ReportTemplateItem(2, 2, 20, "Exits"),
        ReportTemplateItem(2, 20, 200, "Blocked exit")},
       20, 2, {2, 20, 0}, {"Safety", "Exits", ""}, L"Safety - Exits"},
      {"the second template's category",
       {ReportTemplateItem(2, 0, 2, "Safety"), ReportTemplateItem(2, 2, 20, "Exits"), ReportTemplateItem(7, 0, 7, "A"),
        ReportTemplateItem(7, 7, 70, "B")},
       70, 4, {7, 70, 0}, {"A", "B", ""}, L"A - B"},
  };
  for (const TypeChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    hub().device().templateItems = c.items;
    // The fake keeps its records from case to case, so they are emptied for the check of exactly
    // one report to hold in each.
    hub().qzsdk().reportEvents.clear();
    Open();
    EXPECT_FALSE(ui().Enabled(L"BtnSave")) << "no type chosen yet";
    size_t listed = 0;
    ASSERT_NO_FATAL_FAILURE(ChooseType(c.chosenId, &listed));
    EXPECT_EQ(listed, c.listedRows);
    EXPECT_TRUE(ui().Enabled(L"BtnSave"));
    EXPECT_EQ(ui().Find(L"BtnSave")->GetBkImage(), L"file='RGN_BK.png' corner='15,0,15,0'");
    EXPECT_EQ(ui().Text(L"LbEventChoose"), c.label);
    ASSERT_TRUE(ui().Click(L"BtnSave"));
    ASSERT_EQ(hub().qzsdk().reportEvents.size(), 1u);
    const SdkReportEventInfo& sent = hub().qzsdk().reportEvents.front();
    EXPECT_EQ(sent.template_id, c.ids[0]);
    EXPECT_EQ(sent.category_id, c.ids[1]);
    EXPECT_EQ(sent.item_id, c.ids[2]);
    EXPECT_EQ(vexbase::FieldText(sent.template_title), c.titles[0]);
    EXPECT_EQ(vexbase::FieldText(sent.category_title), c.titles[1]);
    EXPECT_EQ(vexbase::FieldText(sent.item_title), c.titles[2]);
    // A zeroed result has code 0, which is a success and closes the dialog before the next case
    // opens it again. The local may be passed by address because SendMessage does not return
    // before the message is handled.
    SdkResult done{};
    SendMessageW(ReportEventDlg::Get()->GetHWND(), WM_UI_EVENT_REPORTED, reinterpret_cast<WPARAM>(&done), 0);
  }
}

TEST_F(FrontdeskReportEventTest, TheRecordCarriesThePlayWindowThePicturesAndAnEmptyDescription) {
  hub().device().templateItems = {ReportTemplateItem(2, 0, 2, "Safety"), ReportTemplateItem(2, 2, 20, "Exits")};
  ReportEventDlg* dialog = Open();
  ASSERT_NO_FATAL_FAILURE(Capture(dialog));
  // The typed text goes through the box's own filter, while the SetText after it empties the box
  // to reach the case of a report without a description.
  ASSERT_TRUE(ui().Type(L"EditEventDes", L"a^b&c"));
  EXPECT_EQ(ui().Text(L"EditEventDes"), L"abc") << "the two characters are refused";
  ui().Find(L"EditEventDes")->SetText(L"");
  ASSERT_NO_FATAL_FAILURE(ChooseType(20));
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_EQ(hub().qzsdk().reportEvents.size(), 1u);
  const SdkReportEventInfo& sent = hub().qzsdk().reportEvents.front();
  EXPECT_EQ(sent.store_id, 12u);
  EXPECT_EQ(sent.device_auto_id, 5);
  EXPECT_EQ(sent.channel_id, 1u);
  EXPECT_EQ(vexbase::FieldText(sent.remarks), "") << "no default text";
  // Slot 0 is the picture from opening and slot 1 the one captured. The size sent has to equal the
  // file on disk, and the upload name is built from the user id and the time in the same record.
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    const SdkEventPicture& picture = sent.pictures[slot];
    const std::string path = vexbase::FieldText(picture.local_path);
    EXPECT_EQ(picture.device_auto_id, 5);
    EXPECT_EQ(static_cast<uintmax_t>(picture.file_size), std::filesystem::file_size(path));
    EXPECT_EQ(vexbase::FieldText(picture.upload_name),
              "pc_31_" + std::to_string(static_cast<int32_t>(picture.screenshot_time)) + ".jpg");
  }
  // An unused slot goes out zeroed, and a device id of 0 marks it.
  EXPECT_EQ(sent.pictures[2].device_auto_id, 0);
  EXPECT_FALSE(dialog->GetPaintManager().GetRoot()->IsEnabled()) << "until the outcome";
}

// `message` is the text from the service; when it is empty, the text for the code is expected.
struct OutcomeCase {
  int code;
  const char* message;
  bool closes;
};

TEST_F(FrontdeskReportEventTest, TheOutcomeClosesOnSuccessAndOtherwiseShowsTheServiceMessageOrTheCodeText) {
  // Code 0 closes the dialog. Code 40001 appears twice: with a message the note shows that
  // message, without one it falls back to the code's own text. In both failures the dialog stays
  // open.
  const OutcomeCase cases[] = {{0, "", true}, {40001, "store is closed", false}, {40001, "", false}};
  hub().device().templateItems = {ReportTemplateItem(2, 0, 2, "Safety"), ReportTemplateItem(2, 2, 20, "Exits")};
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.code);
    ReportEventDlg* dialog = Open();
    ASSERT_NO_FATAL_FAILURE(ChooseType(20));
    ASSERT_TRUE(ui().Click(L"BtnSave"));
    SdkResult result{};
    result.nCode = c.code;
    // The result is zeroed first and one byte is left out of the copy, so the text stays
    // terminated.
    std::strncpy(result.achReserved, c.message, sizeof(result.achReserved) - 1);
    SendMessageW(dialog->GetHWND(), WM_UI_EVENT_REPORTED, reinterpret_cast<WPARAM>(&result), 0);
    // Saving disables the whole dialog until the outcome, so it has to be enabled again after a
    // failure as well as after a success.
    EXPECT_TRUE(dialog->GetPaintManager().GetRoot()->IsEnabled());
    EXPECT_EQ(IsWindowVisible(dialog->GetHWND()) != 0, !c.closes);
    const std::wstring expected = c.closes               ? LangText("STRING_REOPRT_EVENT_SUC_MRP")
                                  : *c.message != '\0' ? vexbase::Utf8ToWide(c.message)
                                                        : GetErrorCodeText(c.code);
    EXPECT_EQ(ui().Text(L"note"), expected);
  }
}

TEST_F(FrontdeskReportEventTest, AFailedTemplateRequestIsToldAndTheButtonWorksAgain) {
  Open();
  ASSERT_TRUE(ui().Click(L"BtnEventChoose"));
  EXPECT_TRUE(hub().Called("HubletDevice.GetReportEventTemple"));
  EXPECT_FALSE(ui().Enabled(L"BtnEventChoose"));
  // A first parameter other than 0 means the request failed. No picker opens then, so no answer is
  // set up for one.
  SendMessageW(ReportEventDlg::Get()->GetHWND(), WM_UI_EVENT_TEMPLATES, 1, 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ERR_TEMPLE_SGP"));
  EXPECT_TRUE(ui().Enabled(L"BtnEventChoose"));
  EXPECT_FALSE(ui().Enabled(L"BtnSave"));
}

TEST_F(FrontdeskReportEventTest, ClosingHidesAndKeepsThePictureFilesWhileAReopenDeletesTheCurrentOne) {
  ReportEventDlg* dialog = Open();
  const std::string first = vexbase::WideToUtf8(dialog->CurrentPath());
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  // Cancelling forgets the path but leaves the file, which is why the path is saved in `first`
  // beforehand.
  EXPECT_TRUE(dialog->CurrentPath().empty());
  EXPECT_TRUE(std::filesystem::exists(first));
  ReportEventDlg* again = Open();
  EXPECT_EQ(again, dialog) << "one instance";
  const std::string second = vexbase::WideToUtf8(again->CurrentPath());
  EXPECT_NE(second, first);
  // HideAndClear, unlike the cancel button, deletes the current picture's file along with hiding
  // the dialog.
  again->HideAndClear();
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
