// The relay's in-place rows as a table, driven through the fake business
// layer: what each notification shows, sends on and records.
#include <apigate/device_records.h>
#include <vexor/win32/headless.h>
#include <apigate/device_setting_records.h>
#include <apigate/message_records.h>
#include <apigate/sdk_result.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstring>

#include "alarms/human_alarms/human_alarm_tip_dlg.h"
#include "alarms/msg_center_dlg.h"
#include "base/stores/keliu_logic.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "shell/inplace_notices.h"
#include "shell/msg_recver.h"
#include "devconfig/device_config_dlg.h"
#include "recognition/faces/eye_distance_set_dlg.h"
#include "recognition/faces/factory_distance_set_dlg.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

// Sends notifications through the fake business layer, as the real one would, and checks what the
// client does with each: the tip it shows, the message it passes to the main window and the data
// it keeps. A notification carries up to two records, usually a result like the one built here and
// a second that depends on its kind. Simple cases are rows of a table run by one driver, which
// clears the traces of the previous row first. Cases that depend on rights, modes, stores or open
// dialogs have tests of their own, and many of those reset shared single instances before use.
SdkResult InPlaceResult(int code, const char* message = "", int extra = 0) {
  SdkResult result{};
  result.nCode = code;
  result.nExtra = extra;
  vexbase::CopyToField(message, result.achReserved, sizeof(result.achReserved));
  return result;
}

// One notification and its expected effects. A code of 0 or more sends a result record and ignores
// value; -1 sends value itself. The second parameter is the number list when there is one,
// otherwise lValue.
struct InPlaceRow {
  const char* what;
  unsigned id;
  int code;            // the result record in wParam; -1: wParam is `value`
  WPARAM value;
  std::vector<int32_t> lRecord;  // the lParam record; empty: lParam is `lValue`
  LPARAM lValue;
  std::wstring tip;    // L"-" when no tip may show
  UINT mainMessage;    // sent to the main window; 0 none
  // Compared only for the push and snapshot messages; elsewhere the tests look at the message
  // alone.
  WPARAM mainWParam;
};

class FrontdeskInPlaceTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // A recording window stands in for the main window, so that what is passed on can be
    // inspected.
    GetAppContext()->hMainWnd = main_.hwnd();
  }

  // Sends one row after removing the last row's messages and tip. Without that, a row expecting
  // silence would see the effects of the row before it.
  void Drive(const InPlaceRow& row) {
    main_.Clear();
    // The handle is tested before use because the box may have closed by itself.
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
    const SdkResult result = InPlaceResult(row.code);
    // With no list the plain number travels in the pointer, and the byte count of 0 marks it as a
    // value and not a record.
    const void* lRecord = row.lRecord.empty() ? reinterpret_cast<const void*>(row.lValue) : row.lRecord.data();
    const size_t lBytes = row.lRecord.size() * sizeof(int32_t);
    if (row.code >= 0) {
      hub().EmitRecords(row.id, &result, sizeof(result), lRecord, lBytes);
    } else {
      hub().EmitRecords(row.id, reinterpret_cast<const void*>(row.value), 0, lRecord, lBytes);
    }
  }

  // Returns the visible tip, or a dash when there is no box, so that no tip and an empty tip stay
  // different.
  std::wstring ShownTip() {
    HWND box = GetAppContext()->hNotifyMsg;
    return box && IsWindow(box) ? ui().Text(L"note") : L"-";
  }

  RecordingTarget main_;
};

TEST_F(FrontdeskInPlaceTest, EachRowShowsItsTipAndTellsTheMainWindow) {
  // All rights are granted, so no row is refused for lack of one.
  hub().Script("HubletLogin.HasRight", 1);
  // In the widget rows the third number is the kind, the fourth the target, the fifth goes along
  // with the snapshot message and a 1 in sixth place means out of date. So 30, 0, 5, 0 opens the
  // snapshot with 5, while target 4 stays silent even with error 9.
  const std::vector<InPlaceRow> rows = {
      {"org list failed", WM_HUB_ORG_LIST_FAILED, 3, 0, {}, 0,
       L"Organization structure loading failure, " + GetErrorCodeText(3), 0, 0},
      {"widget stores fetched", WM_HUB_STORE_LIST_EX_RSP, 0, 0, {}, 0, L"-", 0, 0},
      {"widget stores failed", WM_HUB_STORE_LIST_EX_RSP, 5, 0, {}, 0, LangText("STRING_PLUGIN_STORES_FAIL"), 0, 0},
      {"feedback", WM_HUB_FEEDBACK_RSP, 0, 0, {}, 0, LangText("STRING_FEEDBACK_IDEAR"), 0, 0},
      {"no PTZ right", WM_HUB_PTZ_NO_RIGHT, -1, 12, {}, 0, LangText("STRING_NO_RIGHT_PTZ_MRP"), 0, 0},
      {"no org right", WM_HUB_PTZ_NO_RIGHT, -1, 20, {}, 0, LangText("STRING_NO_RIGHT_ORG_MRP"), 0, 0},
      {"other PTZ value", WM_HUB_PTZ_NO_RIGHT, -1, 13, {}, 0, L"-", 0, 0},
      {"store event", WM_HUB_CREATE_STORE_EVENT_RSP, 0, 0, {}, 0, GetErrorCodeText(0), 0, 0},
      {"preset set", WM_HUB_SET_DEV_DOT_RSP, 0, 0, {}, 0, LangText("STRING_SETDOT_SUCC"), WM_UI_DOT_SET, 0},
      {"preset set failed", WM_HUB_SET_DEV_DOT_RSP, 7, 0, {}, 0, GetErrorCodeText(7), WM_UI_DOT_SET, 0},
      {"preset deleted", WM_HUB_DEL_DEV_DOT_RSP, 0, 0, {}, 0, LangText("STRING_DELDOT_SUCC"), WM_UI_DOT_DELETED, 0},
      {"preset turned", WM_HUB_TURN_DEV_DOT_RSP, 0, 0, {}, 0, L"-", 0, 0},
      {"preset turn failed", WM_HUB_TURN_DEV_DOT_RSP, 7, 0, {}, 0, GetErrorCodeText(7), 0, 0},
      {"watcher set", WM_HUB_SET_DEV_DOT_WATCHER_RSP, 0, 0, {1, 2, 3, 1}, 0, LangText("STRING_SET_WATCH_SUCC"),
       WM_UI_WATCH_SET, 0},
      {"watcher removed", WM_HUB_SET_DEV_DOT_WATCHER_RSP, 0, 0, {1, 2, 3, 0}, 0, LangText("STRING_DEL_WATCH_SUCC"),
       WM_UI_WATCH_SET, 0},
      {"standard picture", WM_HUB_SNAPSHOT_UPLOAD_RSP, 0, 0, {}, 2006, LangText("STRING_SET_STANDARD_IMAGE_SUCC"), 0, 0},
      {"picture kind 2009", WM_HUB_SNAPSHOT_UPLOAD_RSP, 0, 0, {}, 2009, L"-", 0, 0},
      {"download failed", WM_HUB_RECORD_DOWNLOAD_FAILED, 7, 0, {}, 0,
       GetNetErrorText(7).empty() ? LangFormat("STRING_DOWNLOAD_FAIL_OFFLINE_MRP", 7)
                                  : L"Video download failure, " + GetNetErrorText(7),
       0, 0},
      {"unread 7", WM_HUB_MSG_UNREAD_RSP, 0, 0, std::vector<int32_t>(34, 7), 0, L"-", WM_UI_PUSH_MESSAGE, 1},
      {"unread failed", WM_HUB_MSG_UNREAD_RSP, 4, 0, std::vector<int32_t>(34, 7), 0, L"-", WM_UI_PUSH_MESSAGE, 0},
      {"widget kind 30 target 4", WM_HUB_CHECK_STORE_WIDGET_RSP, 9, 0, {0, 0, 30, 4, 5, 0, 0}, 0, L"-", 0, 0},
      {"widget out of date", WM_HUB_CHECK_STORE_WIDGET_RSP, 0, 0, {0, 0, 30, 0, 5, 1, 0}, 0,
       LangText("STRING_WIDGET_OUTDATE"), 0, 0},
      {"widget failed", WM_HUB_CHECK_STORE_WIDGET_RSP, 9, 0, {0, 0, 30, 0, 5, 0, 0}, 0,
       LangText("STRING_GET_STORE_WIDGET_ERROR"), 0, 0},
      {"widget opens the snapshot", WM_HUB_CHECK_STORE_WIDGET_RSP, 0, 0, {0, 0, 30, 0, 5, 0, 0}, 0, L"-",
       WM_UI_SNAPSHOT, 5},
      {"inspection widget live", WM_HUB_CHECK_STORE_WIDGET_RSP, 0, 0, {0, 0, 90, 0, 0, 0, 0}, 0, L"-",
       WM_UI_WIDGET_STATE_LIVE, 0},
      {"user list for the main window", WM_HUB_USER_LIST_FIN, -1, 0, {}, 0, L"-", WM_UI_USER_LIST, 0},
  };
  for (const InPlaceRow& row : rows) {
    Drive(row);
    EXPECT_EQ(ShownTip(), row.tip) << row.what;
    if (row.mainMessage == 0) {
      // A row without a main message must send nothing at all, not just nothing it knows about.
      EXPECT_TRUE(main_.received().empty()) << row.what;
      continue;
    }
    ASSERT_FALSE(main_.received().empty()) << row.what;
    // Only the first message is looked at; others may follow it.
    EXPECT_EQ(main_.received().front().msg, row.mainMessage) << row.what;
    if (row.mainMessage == WM_UI_PUSH_MESSAGE || row.mainMessage == WM_UI_SNAPSHOT) {
      EXPECT_EQ(main_.received().front().wParam, row.mainWParam) << row.what;
    }
  }
}

TEST_F(FrontdeskInPlaceTest, AWidgetCheckOfTarget4IsKeptAndNothingIsShown) {
  // The fourth number is the target 4. The other values differ from the zeros of an untouched
  // record, so the comparison below shows a real copy.
  const int32_t check[7] = {1, 2, 30, 4, 6, 0, 7};
  const SdkResult failed = InPlaceResult(9);
  hub().EmitRecords(WM_HUB_CHECK_STORE_WIDGET_RSP, &failed, sizeof(failed), check, sizeof(check));
  // All seven numbers are kept although the result carries error 9.
  EXPECT_EQ(std::memcmp(GetAppContext()->lastWidgetCheck, check, sizeof(check)), 0);
  EXPECT_EQ(GetAppContext()->hNotifyMsg, nullptr);
}

TEST_F(FrontdeskInPlaceTest, APushedMessageReachesTheMainWindowOnlyBelowMode4) {
  SdkMsgInfo message{};
  message.push_kind = 2;
  message.sub_type = 8;  // a human-alarm message: its own tip
  // 4 is the first mode in which the push is held back, and 5 shows that higher modes do the same.
  for (int mode : {0, 4, 5}) {
    // Both dialogs are single instances. One left from the previous mode would look like a result
    // of this push.
    CMsgCenterDlg::DestroyInstance();
    CHumanAlarmTipDlg::DestroyInstance();
    hub().Script("HubletLogin.GetKefuMode", mode);
    // The mode is given both as the scripted answer and through the login object, so either way of
    // asking finds the same one.
    GetLoginPtr()->SetKefuMode(mode);
    main_.Clear();
    hub().EmitRecords(WM_HUB_SERVER_MSG_PUSH, &message, sizeof(message), nullptr, 0);
    EXPECT_EQ(main_.received().size(), mode < 4 ? 1u : 0u) << mode;
    EXPECT_EQ(CMsgCenterDlg::GetInstance() != nullptr, mode < 4) << mode;
    // This instance is used without a null check in every mode, so the test goes by whether its
    // window is visible and not by whether it exists.
    EXPECT_EQ(::IsWindowVisible(CHumanAlarmTipDlg::GetInstance()->GetHWND()) != 0, mode < 4) << mode;
  }
}

TEST_F(FrontdeskInPlaceTest, WithoutTheCreateEventRightTheWidgetCheckOnlyRefuses) {
  // Overrides nothing but the right: the record below is the one that opens the snapshot in the
  // table, so the refusal can only come from here.
  hub().Script("HubletLogin.HasRight", 0);
  const int32_t check[7] = {0, 0, 30, 0, 5, 0, 0};
  const SdkResult ok = InPlaceResult(0);
  hub().EmitRecords(WM_HUB_CHECK_STORE_WIDGET_RSP, &ok, sizeof(ok), check, sizeof(check));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_EVENT_RIGHT_TIP_VEP"));
  // The check succeeded, yet the snapshot message must not go out without the right.
  EXPECT_TRUE(main_.received().empty());
}

TEST_F(FrontdeskInPlaceTest, TheFastChannelListReloadsTheDeviceListAndLoadsTheAreaCaches) {
  DeviceAreaInfo cached{};
  cached.dwStoreId = 3;
  cached.dwDeviceAutoId = 31;
  cached.dwChannelId = 1;
  // Starts from an empty store, because the instance is shared with other tests.
  CKeliuLogic::GetInstance()->Reset();
  // Puts the area of store 3, device 31, channel 1 where a later load can find it.
  CKeliuLogic::GetInstance()->AddChannel(cached);
  // Forgets the area in memory. If HasAreas finds it afterwards, it was read back from the file.
  CKeliuLogic::GetInstance()->Reset();
  hub().Emit(WM_HUB_FAST_CHANNEL_LIST_READY, 0, 0);
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ASSERT_FALSE(main_.received().empty());
  EXPECT_EQ(main_.received().front().msg, WM_UI_DEVICE_LIST_RELOAD);
  EXPECT_EQ(CKeliuLogic::GetInstance()->HasAreas(3, 31, 1), 1) << "keliu.db was read";
  // Leaves no area behind for the tests that follow.
  CKeliuLogic::GetInstance()->Reset();
  EXPECT_TRUE(hub().Called("HubletLogin.HasRight")) << "the cash cache asked for the cash right before its file";
}

// The tour page's marks and counts: a channel's status answer reaches the
// tour store, which marks the channel and tells the page the group's count.
TEST_F(FrontdeskInPlaceTest, ADeviceStatusAnswerMarksTheTourChannelAndCountsItsGroup) {
  // Stands in for the tour page and writes down each call, so that the order and the texts can be
  // compared.
  class RecordingTourPage : public IPolllnterface {
   public:
    void OnChannelOnline(std::wstring group, std::wstring serial, int state) override {
      marks.push_back(group + L"|" + serial + L"|" + std::to_wstring(state));
    }
    void OnGroupOnlineText(std::wstring, std::wstring text) override { counts.push_back(text); }
    std::vector<std::wstring> marks, counts;
  } page;
  PollGroupStore* tours = PollGroupStore::GetInstance();
  tours->Reset();
  PollGroup group;
  vexbase::CopyToField(u"Front", group.name, 64);
  PollChannel entrance{};
  vexbase::CopyToField(u"SN-ENTRANCE", entrance.serial, 128);
  PollChannel till{};
  // This channel is online from the start and the other is not, so the group begins at 1 of 2.
  vexbase::CopyToField(u"SN-TILL", till.serial, 128);
  till.online = 1;
  group.channels = {entrance, till};
  group.onlineCount = 1;
  tours->groups = {group};
  // A plain pointer to a local object, which must be taken back before the test returns.
  tours->observer = &page;

  SdkChannelInfo status{};
  // The answer has the serial number in narrow characters while the store keeps 16-bit ones, so
  // the match has to convert.
  vexbase::CopyToField("SN-ENTRANCE", status.achSerial, sizeof(status.achSerial));
  status.nChannelStatus = 1;
  hub().EmitRecords(WM_HUB_DEVICE_STATUS_RSP, &status, sizeof(status), nullptr, 0);

  // Cleared before the first assertion, since a failing one returns at once and would leave the
  // store pointing at a dead object.
  tours->observer = nullptr;
  ASSERT_EQ(tours->groups.size(), 1u);
  EXPECT_EQ(tours->groups[0].channels[0].online, 1);
  // One channel was online and the entrance joins it: 1 + 1 = 2, which the page shows as 2/2.
  EXPECT_EQ(tours->groups[0].onlineCount, 2);
  // Exactly one mark: the till, whose state did not change, is not reported again.
  EXPECT_EQ(page.marks, (std::vector<std::wstring>{L"Front|SN-ENTRANCE|1"}));
  EXPECT_EQ(page.counts, (std::vector<std::wstring>{L"Front   2/2"}));
  tours->Reset();
}

TEST_F(FrontdeskInPlaceTest, InspectionEventPlanAndScanRowsShowTheirTips) {
  // For assessment results the second parameter is the sub-kind. The same code 0 gives a success
  // tip for 1979 and silence for 1980, and code 264 with 1991 has its own tip and also tells the
  // main window.
  const std::vector<InPlaceRow> rows = {
      {"assessment submitted", WM_HUB_EXAM_RESULT, 0, 0, {}, 1979, LangText("STRING_ELAV_SUC_MRP"), 0, 0},
      {"assessment failed", WM_HUB_EXAM_RESULT, 5, 0, {}, 1979,
       L"Submit for assessment unsuccessfully, " + GetErrorCodeText(5), 0, 0},
      {"draft auto-saved", WM_HUB_EXAM_RESULT, 0, 0, {}, 1980, L"-", 0, 0},
      {"report deleted from drafts", WM_HUB_EXAM_RESULT, 264, 0, {}, 1991,
       LangText("STRING_EXAM_DRAFT_DELETED"), WM_UI_EXAM_ADDED_MAIN, 0},
      {"other sub-kind", WM_HUB_EXAM_RESULT, 6, 0, {}, 1, GetErrorCodeText(6), 0, 0},
      {"event created", WM_HUB_CREATE_REPORT_EVENT_RSP, 0, 0, {0, 1}, 0, LangText("STRING_EVENT_SUC_MRP"),
       WM_UI_EVENT_CREATED_MAIN, 0},
      {"event failed", WM_HUB_CREATE_REPORT_EVENT_RSP, 5, 0, {0, 1}, 0,
       L"Event creation fail: " + GetErrorCodeText(5), 0, 0},
      {"plan not created", WM_HUB_CREATE_PLAN_RSP, 3, 0, {}, 0, GetErrorCodeText(3), 0, 0},
      {"plan created", WM_HUB_CREATE_PLAN_RSP, 0, 0, {}, 0, L"-", 0, 0},
      {"no scan content", WM_HUB_SCAN_COMMODITY_DETAIL_NTF, -1, 0, {1}, 0, LangText("STRING_SCAN_SEARCH_FALIED"), 0, 0},
      {"scan statistics", WM_HUB_SCAN_COMMODITY_DETAIL_RSP, -1, 0, {0}, 0, L"-", WM_UI_SCAN_STATISTICS, 0},
  };
  for (const InPlaceRow& row : rows) {
    Drive(row);
    EXPECT_EQ(ShownTip(), row.tip) << row.what;
    if (row.mainMessage == 0) {
      EXPECT_TRUE(main_.received().empty()) << row.what;
    } else {
      ASSERT_FALSE(main_.received().empty()) << row.what;
      // The wParam is not compared here, unlike in the first table.
      EXPECT_EQ(main_.received().front().msg, row.mainMessage) << row.what;
    }
  }
  // Two plan rows were sent, one with error 3 and one with 0. Only the second may fetch the list.
  EXPECT_EQ(hub().CallCount("HubletMain.GetPlanList"), 1) << "a created plan fetches the list again";
}

TEST_F(FrontdeskInPlaceTest, AQuietSettingKindClosesTheOpenBoxInsteadOfATip) {
  // 35 is a quiet kind; 7 is an ordinary one for contrast.
  for (uint32_t kind : {35u, 7u}) {
    // The box has to be open beforehand, since the quiet kind is recognised by its closing.
    ShowNotifyMsg(L"saving");
    ASSERT_NE(GetAppContext()->hNotifyMsg, nullptr);
    SdkDeviceSettingParam param{};
    param.emType = kind;
    const SdkResult result = InPlaceResult(0);
    hub().EmitRecords(WM_HUB_SET_DEVICE_SETTING_RSP, &result, sizeof(result), &param, sizeof(param));
    if (kind == 35) {
      EXPECT_EQ(GetAppContext()->hNotifyMsg, nullptr);
    } else {
      // The ordinary kind replaces the waiting text with the outcome, here the text for code 0.
      EXPECT_EQ(ui().Text(L"note"), L"Set the parameter " + GetErrorCodeText(0));
    }
  }
}

TEST_F(FrontdeskInPlaceTest, AControlledUserStatusIsKeptUnderItsWidgetKey) {
  // The map belongs to a shared instance and may hold entries of earlier tests.
  PollGroupStore::GetInstance()->statusMap.clear();
  const int32_t key = 3;
  SdkControlUserStatusInfo status{};
  // Every byte gets the same non-zero value, so a record that was not copied in full would differ.
  std::memset(&status, 0x5a, sizeof(status));
  hub().EmitRecords(WM_HUB_CONTROL_USER_STATUS2_RSP, &key, sizeof(key), &status, sizeof(status));
  // A second answer without a record must neither remove nor clear the stored status.
  hub().EmitRecords(WM_HUB_CONTROL_USER_STATUS2_RSP, &key, sizeof(key), nullptr, 0);
  ASSERT_EQ(PollGroupStore::GetInstance()->statusMap.count(3), 1u);
  EXPECT_EQ(std::memcmp(&PollGroupStore::GetInstance()->statusMap[3], &status, sizeof(status)), 0);
}

TEST_F(FrontdeskInPlaceTest, EyeDistanceAnswersGoToTheShownDistanceDialogElseTheDeviceConfiguration) {
  GetAppContext()->hMainWnd = main_.hwnd();
  const SdkResult ok = InPlaceResult(0);
  // At this point no distance dialog is shown, so the answer has to fall to the device
  // configuration.
  hub().EmitRecords(WM_HUB_SET_FACE_IPD_RSP, &ok, sizeof(ok), nullptr, 0);
  ASSERT_NE(CDeviceConfigDlg::Instance(), nullptr) << "no distance dialog: the device configuration is created";
  EXPECT_FALSE(IsWindowVisible(CDeviceConfigDlg::Instance()->GetHWND())) << "created, not shown";

  CEyeDistanceSetDlg* eye = CEyeDistanceSetDlg::GetInstance();
  // Asking again must not make a second object, because the answers are sent to whichever one is
  // found here.
  EXPECT_EQ(CEyeDistanceSetDlg::GetInstance(), eye) << "one object";
  const HWND eyeWindow = eye->Create(nullptr, L"", WS_POPUP, 0);
  ASSERT_NE(eyeWindow, nullptr);
  // Answers go by whether the dialog is visible, so creating it is not enough.
  ShowWindow(eyeWindow, SW_SHOW);
  EXPECT_NE(eye->GetPaintManager().FindControl(L"KeepPic6"), nullptr) << "its six snapshot tiles";
  const SdkResult refused = InPlaceResult(5);
  hub().EmitRecords(WM_HUB_SET_FACE_IPD_RSP, &refused, sizeof(refused), nullptr, 0);
  EXPECT_TRUE(IsWindow(eyeWindow)) << "a refused distance keeps the dialog open";
  EXPECT_EQ(ui().Text(L"note"), GetErrorCodeText(5));
  // Removes the refusal's box, so the text read later belongs to the next answer.
  DestroyWindow(GetAppContext()->hNotifyMsg);
  hub().EmitRecords(WM_HUB_SET_FACE_IPD_RSP, &ok, sizeof(ok), nullptr, 0);
  // The dialog may still have messages to work off before its window is really gone.
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(eyeWindow)) << "the saved distance closes the shown dialog";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_EYE_DISTANCE_SAVED"));
  // Closing must also clear the record of the existing window; otherwise later answers would go to
  // a dead one.
  EXPECT_EQ(CEyeDistanceSetDlg::ExistingWindow(), nullptr);

  // Created but not shown yet, so that the first answer below meets a hidden dialog.
  CFactoryDistanceSetDlg* factory = CFactoryDistanceSetDlg::GetInstance();
  const HWND factoryWindow = factory->Create(nullptr, L"", WS_POPUP, 0);
  ASSERT_NE(factoryWindow, nullptr);
  SdkFaceDeviceInfo answer{};
  int32_t one = 1;
  // Sets the 32-bit number at index 202, byte 808, directly in the record. A change to the
  // record's layout would move this value to another field.
  std::memcpy(reinterpret_cast<uint8_t*>(&answer) + 202 * sizeof(int32_t), &one, sizeof(one));
  answer.nIpd = 63;
  hub().EmitRecords(WM_HUB_PUPILLARY_DISTANCE_RSP, &ok, sizeof(ok), &answer, sizeof(answer));
  EXPECT_EQ(ui().Text(L"LbRecommendDistance"), L"") << "the factory dialog is not shown";
  ShowWindow(factoryWindow, SW_SHOW);
  // The same answer again; only the visibility has changed, so the text has to come from this
  // second one.
  hub().EmitRecords(WM_HUB_PUPILLARY_DISTANCE_RSP, &ok, sizeof(ok), &answer, sizeof(answer));
  EXPECT_EQ(ui().Text(L"LbRecommendDistance"), L"Measured pupil distance: 63 pixels");
  DestroyWindow(factoryWindow);
  EXPECT_EQ(CFactoryDistanceSetDlg::ExistingWindow(), nullptr);
  // The first answer created the device configuration, and it would otherwise stay for later
  // tests.
  CDeviceConfigDlg::ReleaseInstance();
}

}  // namespace
