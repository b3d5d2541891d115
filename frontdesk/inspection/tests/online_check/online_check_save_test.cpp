// Saving, submitting and auditing an online check on the fake business
// layer: what CreateStoreExam receives for each button, the buttons held
// until the answer, the modified flag cleared only by a success answer, a
// close that asked to save waiting for that answer, the accepted check's
// events and draft removal with its strictly read id, the audit result and
// the autosave replacing its draft by id.
#include <gtest/gtest.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "inspection/check_list/check_records.h"
#include "inspection/check_list/check_row_controls.h"
#include "base/online_check_dialog.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/tests/online_check/online_check_fake_check.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

using DirectUICore::Node;
using inspection::CDlgOnlineCheck;

// The three ids differ, so a record that swapped the store for the template would fail the
// nStoreId and nReserved1 checks below.
constexpr int kSaveStore = 301;
constexpr int kSaveTask = 61;
constexpr int kSaveTemplate = 1001;

// The record starts zeroed, so only the code, the extra value and the text reach the dialog. A
// stored autosave returns its draft id in the extra value, while an accepted submission returns
// its id as text in achReserved.
SdkResult SaveAnswer(int code, int extra, const std::string& text = "") {
  SdkResult answer{};
  answer.nCode = code;
  answer.nExtra = extra;
  fakecheck::PutText(answer.achReserved, text);
  return answer;
}

class FrontdeskOnlineCheckSaveTest : public fakecheck::DialogTest {
 protected:
  // A new scored check of task 61: "front shelf" 10, "back shelf" 5 and
  // "till" 8 points, store code "N-301".
  CDlgOnlineCheck& StartScoredCheck() {
    // The item points add up to 10 + 5 + 8 = 23, which is the total a save must report. The
    // manager id 77 comes back later as the receiver of the events.
    fakecheck::TaskCheck check;
    check.storeId = kSaveStore;
    check.storeName = "North One";
    check.storeCode = "N-301";
    check.managerId = 77;
    check.taskId = kSaveTask;
    check.taskTitle = "Morning round";
    check.templateId = kSaveTemplate;
    check.templateHash = "hash-1001";
    check.groups = {fakecheck::TemplateRecord(kSaveTemplate, 10, "Shelves"),
                    fakecheck::TemplateRecord(kSaveTemplate, 20, "Counter")};
    check.items = {fakecheck::TemplateRecord(kSaveTemplate, 10, "Shelves", 101, "front shelf", 10),
                   fakecheck::TemplateRecord(kSaveTemplate, 10, "Shelves", 102, "back shelf", 5),
                   fakecheck::TemplateRecord(kSaveTemplate, 20, "Counter", 201, "till", 8)};
    CDlgOnlineCheck& dialog = fakecheck::BeginTaskCheck(check, ui());
    // The index holds one entry per item and none for the two groups. This is an EXPECT because an
    // ASSERT returns without a value, which a function returning a reference cannot do.
    EXPECT_EQ(dialog.SearchIndex().size(), 3u);
    return dialog;
  }
  Node* Row(CDlgOnlineCheck& dialog, const std::wstring& name) { return fakecheck::RowNamed(dialog, name); }
  // The row is unfolded before the scroll and the box is in view before the typing, since the
  // input goes to the control on screen. A failed ASSERT leaves only this helper, so the calling
  // test still runs on.
  void TypeRowScore(CDlgOnlineCheck& dialog, Node* row, const std::wstring& text) {
    auto* box = inspection::RowControl<inspection::CScoreEditUI>(row, L"EditExamScore");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(UnfoldRow(dialog, row));
    ASSERT_TRUE(ScrollIntoView(dialog.List(), box));
    ASSERT_TRUE(RetypeControl(box, text));
  }
  // The pump lets messages posted by the click be handled before the caller looks at the result.
  // As in TypeRowScore, a failed click ends the helper and not the test.
  void Click(CDlgOnlineCheck& dialog, const wchar_t* name) {
    ASSERT_TRUE(ClickControl(dialog.FindControl(name))) << vexbase::WideToUtf8(name);
    ui().Pump();
  }
  // The create answer as the business layer hands it to the relay.
  void AnswerThroughTheRelay(const SdkResult& answer) {
    // The receiver gets a pointer to this local copy. That holds because SendMessageW returns only
    // after the message was handled; a posted message could find the copy gone.
    SdkResult copy = answer;
    ::SendMessageW(Relay(), WM_HUB_EXAM_RESULT, reinterpret_cast<WPARAM>(&copy), 1979);
    ui().Pump();
  }
  // This looks through everything recorded since the last main_.Clear(), so a test that closes
  // several dialogs has to clear between rounds or an earlier close would count again.
  bool MainWasToldTheCheckFinished() const {
    for (const RecordingTarget::Received& got : main_.received()) {
      if (got.msg == WM_UI_CHECK_FINISHED) return true;
    }
    return false;
  }
  // A picture file of this test's own name.
  std::wstring TillPicture() {
    // The running test's name is part of the path, so tests running side by side do not overwrite
    // one another's file. Repeated calls within one test write the same file again.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_till.jpg");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out. Its 2048 bytes match the size given to the upload answer
    // in the picture test.
    std::ofstream(path, std::ios::binary) << std::string(2048, 'j');
    return path.wstring();
  }
  // This is a reference to the fake's own list, so Sent().clear() really empties it. New sends are
  // appended at the end.
  std::vector<FakeQzSdk::SentCheck>& Sent() { return hub().qzsdk().sentChecks; }
};

TEST_F(FrontdeskOnlineCheckSaveTest, ADraftSaveSendsTheComputedRecordAndOnlyItsSuccessClearsTheModifiedFlag) {
  CDlgOnlineCheck& dialog = StartScoredCheck();
  // Only this row is changed. The two untouched rows keep their full points, which is why the
  // score below is 19 and not 6.
  TypeRowScore(dialog, Row(dialog, L"front shelf"), L"6");
  ASSERT_TRUE(dialog.IsModified());
  Click(dialog, L"BtnSave");
  ASSERT_EQ(Sent().size(), 1u);
  // This refers to an element of the fake's vector, which the next save may reallocate. Read it
  // only before the second click on BtnSave.
  const SdkStoreExamInfo& record = Sent()[0].record;
  EXPECT_EQ(record.nAuditStatus, inspection::kStateDraft);
  EXPECT_EQ(record.nAuditOnSave, 0);
  EXPECT_EQ(record.nStoreId, kSaveStore);
  EXPECT_EQ(record.nReserved1, kSaveTemplate);
  EXPECT_EQ(record.bWithExamineTimes, 0);
  EXPECT_EQ(record.bAutoSave, 0);
  EXPECT_FLOAT_EQ(record.fScore, 19.0f) << "6 + 5 + 8 from the rows";
  EXPECT_FLOAT_EQ(record.fTotalScore, 23.0f);
  EXPECT_STREQ(record.achStoreCode, "N-301");
  EXPECT_FALSE(ui().Enabled(L"BtnSave")) << "held until the answer";
  EXPECT_FALSE(ui().Enabled(L"BtnSubmit"));
  EXPECT_TRUE(dialog.IsModified()) << "nothing is kept yet";

  // A refusal (code 391) gives the buttons back and keeps the flag.
  AnswerThroughTheRelay(SaveAnswer(391, 3));
  // The button has to be enabled again here, as the retry below clicks the same one.
  EXPECT_TRUE(ui().Enabled(L"BtnSave"));
  EXPECT_TRUE(dialog.IsModified());
  EXPECT_TRUE(IsWindowVisible(dialog.GetHWND()));

  Click(dialog, L"BtnSave");
  AnswerThroughTheRelay(SaveAnswer(0, 3));
  EXPECT_TRUE(ui().Enabled(L"BtnSubmit"));
  EXPECT_FALSE(dialog.IsModified()) << "the draft is kept";
  EXPECT_TRUE(IsWindowVisible(dialog.GetHWND())) << "a save does not close";

  // A request the business layer cannot build gives the buttons back at once.
  hub().Script("HubletQzSdk.CreateStoreExam", 2);
  // No answer is relayed after this click, so the button can only be enabled again by the failed
  // call itself.
  Click(dialog, L"BtnSave");
  EXPECT_TRUE(ui().Enabled(L"BtnSave"));
}

TEST_F(FrontdeskOnlineCheckSaveTest, ACloseThatAskedToSaveWaitsForTheAnswerAndAFailureKeepsTheWindowOpen) {
  struct Case {
    const char* name;
    int askAnswer;  // 1 yes, 2 no
    int saveCode;   // the answer's code, -1: none
    bool sent;
    bool closed;
  } const cases[] = {
      {"no closes without saving", 2, -1, false, true},
      {"yes and a stored draft close", 1, 0, true, true},
      {"yes and a refused save stay open", 1, 391, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the recorded messages and sent checks of the previous round
    // are emptied first. Otherwise its finished message would satisfy the check for this one.
    main_.Clear();
    Sent().clear();
    CDlgOnlineCheck& dialog = StartScoredCheck();
    // The edit makes the check modified, which is what leads the close to ask.
    TypeRowScore(dialog, Row(dialog, L"till"), L"4");
    bool asked = false;
    std::wstring question;
    // The reply is registered before the click because the question opens while the click is being
    // handled. The lambda captures locals by reference, and they live until the end of this round.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      asked = true;
      auto& box = dynamic_cast<DirectUICore::CAppWindow&>(window);
      if (DirectUICore::CControlUI* text = box.FindControl(L"note")) question = text->GetText();
      window.Close(c.askAnswer);
    });
    Click(dialog, L"BtnClose");
    EXPECT_TRUE(asked);
    EXPECT_EQ(Sent().size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_TRUE(IsWindowVisible(dialog.GetHWND())) << "waiting for the save's answer";
      EXPECT_TRUE(dialog.IsClosePending());
      EXPECT_FALSE(MainWasToldTheCheckFinished());
      // Success goes through the relay. For the refusal both messages are sent to the dialog
      // directly, so their order is fixed by the test.
      if (c.saveCode == 0) {
        AnswerThroughTheRelay(SaveAnswer(0, 3));
      } else {
        // The relay's order for a refusal: the answer, then the failure.
        SdkResult answer = SaveAnswer(c.saveCode, 3);
        ::SendMessageW(dialog.GetHWND(), WM_UI_CHECK_SUBMITTED, reinterpret_cast<WPARAM>(&answer), 1979);
        ::SendMessageW(dialog.GetHWND(), WM_UI_CHECK_SAVED, reinterpret_cast<WPARAM>(&answer), 1979);
        ui().Pump();
        EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CHECK_NOT_SAVED_KEPT_TIP"));
        EXPECT_TRUE(dialog.IsModified()) << "nothing was kept";
      }
    }
    ui().Pump();
    // IsWindowVisible also returns zero for a destroyed window, so hidden and destroyed both count
    // as closed. The negation turns its BOOL into a bool that compares with c.closed.
    EXPECT_EQ(!IsWindowVisible(dialog.GetHWND()), c.closed);
    EXPECT_EQ(MainWasToldTheCheckFinished(), c.closed);
    // The pending close is gone in every case. After a refusal this matters most, because the
    // window stays open and a later successful save must not close it.
    EXPECT_FALSE(dialog.IsClosePending());
  }
}

TEST_F(FrontdeskOnlineCheckSaveTest, AnAuditIsNeverAskedToSaveAndItsNotPassedSendsResultTwo) {
  CDlgOnlineCheck& dialog = StartScoredCheck();
  dialog.SetActionButtons(inspection::kPageAudit);
  // The same edit makes an ordinary check ask on close, so the missing question below comes from
  // the audit page and not from an unchanged check.
  TypeRowScore(dialog, Row(dialog, L"till"), L"4");
  Click(dialog, L"BtnAduitNoPass");
  ASSERT_EQ(hub().qzsdk().audits.size(), 1u);
  EXPECT_EQ(hub().qzsdk().audits[0], std::make_pair(dialog.ExamId(), 2));
  bool asked = false;
  // If a question did appear, this would close it with "no", so the test would fail on asked
  // instead of waiting for input.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    asked = true;
    window.Close(2);
  });
  Click(dialog, L"BtnClose");
  ui().Pump();
  EXPECT_FALSE(asked);
  EXPECT_FALSE(IsWindowVisible(dialog.GetHWND()));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FrontdeskOnlineCheckSaveTest, ASubmissionWithoutLostPointsSendsAtOnceAndItsAcceptanceMakesEventsAndDropsTheDraft) {
  struct Case {
    const char* idText;
    size_t events;
  } const cases[] = {{"7301", 1}, {"73a", 0}, {"", 0}, {"99999999999", 0}};
  // Only "7301" is a whole number that fits. A lenient parser would take 73 from "73a", and
  // 99999999999 is beyond the 2147483647 of a 32-bit int; neither these nor the empty text may
  // create an event.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idText);
    main_.Clear();
    Sent().clear();
    hub().qzsdk().storeEvents.clear();
    hub().qzsdk().deletedExams.clear();
    CDlgOnlineCheck& dialog = StartScoredCheck();
    // Autosave is started so that finding it stopped after the acceptance shows a real change.
    dialog.StartAutosave();
    ::SendMessageW(dialog.GetHWND(), WM_UI_CHECK_COMMITTED, 0, 7044);
    EXPECT_EQ(dialog.DraftId(), 7044);
    // No row lost points: an unanswered summary would stop the send.
    ui().AnswerModal([](DirectUICore::CWindowWnd& window) { window.Close(0); });
    Click(dialog, L"BtnSubmit");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].record.nAuditStatus, inspection::kStateCreate);
    EXPECT_EQ(Sent()[0].record.nAuditOnSave, 0);

    // The till then lost points, has a picture and is marked for an event.
    Node* till = Row(dialog, L"till");
    // The score drops from 8 to 3 after the record was sent but before its answer. The submission
    // itself thus had no lost points, yet the row qualifies for an event when the answer arrives.
    TypeRowScore(dialog, till, L"3");
    ExamItemPicture picture;
    picture.url = L"https://files.example/till.jpg";
    picture.localPath = TillPicture();
    // The picture is placed on the row directly, without the upload queue, so no upload is under
    // way when the answer comes.
    dialog.List()->SetRowPictures(till, {picture});
    auto* create = inspection::RowControl<DirectUICore::COptionUI>(till, L"BtnCreateEvent");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(ScrollIntoView(dialog.List(), create));
    ASSERT_TRUE(ClickControl(create));
    ui().Pump();
    ASSERT_TRUE(create->IsSelected());
    AnswerThroughTheRelay(SaveAnswer(0, 0, c.idText));
    ASSERT_EQ(hub().qzsdk().storeEvents.size(), c.events) << "the id is read strictly";
    if (c.events) {
      EXPECT_EQ(hub().qzsdk().storeEvents[0].examine_id, 7301);
      EXPECT_EQ(hub().qzsdk().storeEvents[0].user_ids, "77") << "the store's manager";
    }
    // The draft is deleted in all four cases: an unreadable id costs the event, but the check was
    // still accepted.
    EXPECT_EQ(hub().qzsdk().deletedExams, std::vector<int>{7044});
    EXPECT_FALSE(dialog.IsAutosaveRunning());
    EXPECT_FALSE(dialog.IsModified());
    ui().Pump();
    EXPECT_FALSE(IsWindowVisible(dialog.GetHWND()));
    EXPECT_TRUE(MainWasToldTheCheckFinished());
  }
}

TEST_F(FrontdeskOnlineCheckSaveTest, TheAutosaveSendsADraftAndTheNextOneReplacesItById) {
  CDlgOnlineCheck& dialog = StartScoredCheck();
  TypeRowScore(dialog, Row(dialog, L"back shelf"), L"2");
  DirectUICore::CControlUI* save = dialog.FindControl(L"BtnSave");
  ASSERT_NE(save, nullptr);
  // The dialog tells its timers apart by id, so the upload timer's id on the save button must not
  // send a draft.
  dialog.GetPaintManager().SendNotify(save, L"timer", CDlgOnlineCheck::kUploadTimer);
  EXPECT_TRUE(Sent().empty()) << "another timer";
  dialog.GetPaintManager().SendNotify(save, L"timer", CDlgOnlineCheck::kAutosaveTimer);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].record.bAutoSave, 1);
  EXPECT_EQ(Sent()[0].record.nAuditStatus, inspection::kStateDraft);
  // Zero means there is no stored draft to replace yet. The id arrives with the answer below.
  EXPECT_EQ(Sent()[0].record.nExamineId, 0);
  EXPECT_TRUE(dialog.IsModified()) << "until the draft is stored";
  SdkResult stored = SaveAnswer(0, 7044);
  ::SendMessageW(Relay(), WM_HUB_EXAM_RESULT, reinterpret_cast<WPARAM>(&stored), 1980);
  ui().Pump();
  EXPECT_EQ(dialog.DraftId(), 7044);
  EXPECT_FALSE(dialog.IsModified());
  // The check is unmodified at this point, so this also shows that the autosave sends without a
  // new edit.
  dialog.GetPaintManager().SendNotify(save, L"timer", CDlgOnlineCheck::kAutosaveTimer);
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[1].record.nExamineId, 7044) << "the service replaces the draft";
}

// The dialog's picture uploads: one at a time, the answer through the relay
// adds the stored picture to its row, the watchdog on the check list moves
// on, and a seventh waiting picture is refused and told.
TEST_F(FrontdeskOnlineCheckSaveTest, PicturesUploadOneAtATimeAndTheirAnswersLandOnTheirRows) {
  CDlgOnlineCheck& dialog = StartScoredCheck();
  Node* till = Row(dialog, L"till");
  ASSERT_NE(till, nullptr);
  auto* create = inspection::RowControl(till, L"BtnCreateEvent");
  ASSERT_NE(create, nullptr);
  // The row id is read from the tag of a control in the row. The same number goes into the upload
  // answer, which is how the picture finds its row.
  const int rowId = static_cast<int>(create->GetTag());
  inspection::CheckPictureFile picture;
  picture.path = TillPicture();
  picture.deviceAutoId = 31;
  picture.channel = 2;
  using Queued = inspection::PictureUploadQueue::Queued;
  EXPECT_EQ(dialog.AddPictureToRow(rowId, picture), Queued::kStarted);
  // With one picture uploading, six more may wait. The eighth call overall is the seventh waiting
  // picture and gets kFull.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog.AddPictureToRow(rowId, picture), Queued::kWaiting);
  EXPECT_EQ(dialog.AddPictureToRow(rowId, picture), Queued::kFull);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_PICTURE_QUEUE_FULL_TIP"));
  EXPECT_EQ(hub().CallCount("HubletLogin.UploadYunFile"), 1);
  EXPECT_TRUE(dialog.IsUploadingPicture());

  Click(dialog, L"BtnSave");
  EXPECT_TRUE(Sent().empty()) << "no save while a picture uploads";

  // The answer carries the row id and the dialog's window handle, so the relay can pass it to this
  // dialog and the dialog to the till row.
  inspection::YunFileRecord answer = inspection::MakeYunFileRecord(
      static_cast<uint32_t>(rowId), picture, 2048, VexHandleValue(dialog.GetHWND()));
  std::strncpy(answer.url, "https://files.example/b/till.jpg", sizeof(answer.url) - 1);
  // Queueing pictures leaves the check unmodified; only a stored picture landing on its row sets
  // the flag.
  ASSERT_FALSE(dialog.IsModified()) << "nothing changed yet";
  ::SendMessageW(Relay(), WM_HUB_UPLOAD_YUN_FILE_RSP, reinterpret_cast<WPARAM>(&answer), 0);
  ui().Pump();
  const std::vector<ExamItemPicture>* shown = dialog.List()->RowPictures(till);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_EQ((*shown)[0].url, L"https://files.example/b/till.jpg");
  EXPECT_TRUE(dialog.IsModified());
  EXPECT_EQ(hub().CallCount("HubletLogin.UploadYunFile"), 2) << "the answer starts the next one";
  EXPECT_TRUE(dialog.IsUploadingPicture());

  // An answer that never comes: the watchdog on the check list moves on.
  dialog.GetPaintManager().SendNotify(dialog.List(), L"timer", CDlgOnlineCheck::kUploadTimer);
  // The second upload got no answer, so the timer gives it up and starts the third. Of the six
  // that waited, four are left.
  EXPECT_EQ(hub().CallCount("HubletLogin.UploadYunFile"), 3);
  dialog.GetPaintManager().SendNotify(dialog.List(), L"timer", CDlgOnlineCheck::kAutosaveTimer);
  EXPECT_EQ(hub().CallCount("HubletLogin.UploadYunFile"), 3) << "another timer";
}

}  // namespace
