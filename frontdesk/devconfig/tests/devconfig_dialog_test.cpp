// The device configuration dialog's frame: one hidden instance, its
// custom controls by builder name, the page table worked through its page
// buttons, closing that only hides, and the week buttons it wires up.
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <apigate/car_license_api.h>
#include <apigate/scan_code_api.h>
#include <vexor/directui/button.h>

#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/week_period_ui.h"
#include "base/app_context.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "devconfig/tests/devconfig_dlg_fixture.h"
#include "testkit/fake_fixture.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

// It adds nothing to the fixture and exists to give these tests their own suite name; dlg_, hub(),
// ui() and helpers such as OpenPage and Shown come from the base.
class FrontdeskDeviceConfigDlgTest : public DevconfigDialogFixture {};

// The device type is the one thing that varies. Store 7, device 41, channel 2 and the serial are
// fixed because the tests below compare requests and answers against these very values.
DeviceConfigChannel DevconfigChannel(int32_t type) {
  return DevconfigChannelOf(L"Front door", "SNDEV85", 7, 41, 2, type);
}

TEST_F(FrontdeskDeviceConfigDlgTest, OneHiddenInstanceBuildsItsControlsByNameWithoutRegardToCase) {
  EXPECT_FALSE(IsWindowVisible(dlg_->GetHWND()));
  // Asking for the dialog a second time has to hand back the instance the fixture already holds,
  // so the pointer is compared after this call and not before it.
  CDeviceConfigDlg::Show(nullptr);
  EXPECT_EQ(CDeviceConfigDlg::Instance(), dlg_);
  EXPECT_NE(dlg_->keliuPage().keliuArea(), nullptr);
  EXPECT_NE(dlg_->weekPeriod(), nullptr);
  // The three spellings are all lower, all upper and mixed case. Each control is built on its own,
  // without a parent that would delete it, so the unique_ptr owns it.
  for (const wchar_t* name : {L"keliudrawarea", L"WEEKPERIOD", L"DeviceWnd"}) {
    std::unique_ptr<DirectUICore::CControlUI> control(dlg_->CreateControl(name));
    // The name is wide text and the message stream is narrow, so the first letter is printed as a
    // number: 107 means the keliudrawarea row failed, 87 the WEEKPERIOD row.
    EXPECT_NE(control, nullptr) << static_cast<int>(name[0]);
  }
  // One extra letter at the end must give no control, which shows that the whole name is compared
  // and not just its beginning.
  EXPECT_EQ(dlg_->CreateControl(L"KeliuDrawAreaX"), nullptr);
  EXPECT_EQ(dlg_->currentPage(), 0);
}

// The index serves both as the page number and as the position in kDevconfigPageButtons, so those
// two orders have to stay in step. The two flags cover containers that several pages share.
struct PageCase {
  int index;
  const wchar_t* page;
  bool videoParam;
  bool header;
};

// Each page opened by its tab, on a channel whose answers offer the tab
// (the carport tabs no answer offers: devconfig_capture_test.cpp).
TEST_F(FrontdeskDeviceConfigDlgTest, EachPageShowsItsContainerAndHeaderAndDisablesItsButton) {
  // The index jumps from 6 to 9, so positions in this table are not page numbers; use the index
  // field, as the loops below do.
  const PageCase cases[] = {
      {0, L"StreamPage", true, true},        {1, L"PicPage", true, true},
      {2, L"ShowPage", false, true},         {3, L"OSDPage", true, true},
      {4, L"MovePage", true, true},          {5, L"PageImageFlip", false, true},
      {6, L"CapAreaPage", true, true},       {9, L"HumanDetectPage", true, true},
      {10, L"PageGB28181", false, true},     {11, L"PageSDCard", true, true},
      {12, L"PageAIParam", true, true},      {13, L"PageAcceptance", false, false},
      {14, L"PageKeliu", false, false},
  };
  // What the motion, face, transport, SD-card and AI pages cannot be shown
  // without.
  for (int type : {35, 26, 40, 41, 42, 43, 45}) hub().device().settingAnswers[type] = SdkDeviceSettingParam{};
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.index);
    // The transport page needs a GB28181 device, while the other rows run on the SD card type. A
    // failed assertion inside OpenPage leaves just that helper, so the macro is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannel(c.index == 10 ? kGb28181DeviceType : kSdCardDeviceType), c.index));
    // The page's read answered: the loading tip gives way to the page.
    if (Shown(L"TipPage")) dlg_->OnCapabilityRsp(true, dlg_->currentRequest());
    // This checks the reverse direction: the button found by name has to map back to the page
    // number that was opened.
    EXPECT_EQ(dlg_->PageOfButton(dlg_->FindControl(kDevconfigPageButtons[c.index])), c.index);
    EXPECT_TRUE(Shown(c.page));
    EXPECT_EQ(Shown(L"VideoParamPage"), c.videoParam);
    EXPECT_EQ(Shown(L"VtCurDevice"), c.header);
    EXPECT_EQ(Shown(L"htStatisticSet"), c.index == 2);
    EXPECT_EQ(Shown(L"htScanCodeSet"), c.index == 2);
    // Every row is compared with the whole table, so a page left visible or a button left disabled
    // by the previous row fails here. For row 4, the one disabled button is the one at index 4.
    for (const PageCase& other : cases) {
      EXPECT_EQ(Enabled(kDevconfigPageButtons[other.index]), other.index != c.index);
      if (other.index != c.index) {
        EXPECT_FALSE(Shown(other.page));
      }
    }
  }
}

TEST_F(FrontdeskDeviceConfigDlgTest, PageButtonsSwitchPagesAndClosingOnlyHides) {
  dlg_->ShowWindow(true);
  // Showing the window queues messages, and they are handled here so that the clicks below meet a
  // dialog that is laid out and visible.
  vexwin32::headless::PumpUntilIdle();
  // No device has been bound in this test, so the page number and the button states have to change
  // without waiting for an answer.
  ASSERT_TRUE(ui().Click(L"BtnPicSet"));
  EXPECT_EQ(dlg_->currentPage(), 1);
  EXPECT_FALSE(ui().Enabled(L"BtnPicSet"));
  ASSERT_TRUE(ui().Click(L"BtnFlipImage"));
  EXPECT_EQ(dlg_->currentPage(), 5);
  // The first button was disabled while its page was current; leaving the page has to enable it
  // again, or the user could not return.
  EXPECT_TRUE(ui().Enabled(L"BtnPicSet"));
  EXPECT_FALSE(ui().Click(L"BtnKeliuSet")) << "hidden until the device's capabilities show it";
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), 4)
      << "the motion, face, human and acceptance cells stop; the capture areas' cells keep playing";
  EXPECT_FALSE(IsWindowVisible(dlg_->GetHWND()));
  // The handle has to stay valid after closing, because the same instance is used for the next
  // showing. A close that destroyed the window would pass the visibility check above and fail
  // here.
  EXPECT_TRUE(IsWindow(dlg_->GetHWND()));
  EXPECT_EQ(CDeviceConfigDlg::Instance(), dlg_);
}

TEST_F(FrontdeskDeviceConfigDlgTest, TheSdCardButtonsDeleteAndClearTheWeekPeriods) {
  // The periods lie on two different days, so a clear that emptied just one day would leave a
  // count of 1 in one of the checks below.
  WeekPlan plan{};
  plan.days[0][0] = SdkPlanPeriod{{8, 0, 0}, {9, 0, 0}};
  plan.days[2][0] = SdkPlanPeriod{{10, 0, 0}, {12, 0, 0}};
  // A card recording by plan.
  hub().device().settingAnswers[42].storage.record_status = kRecordStatusRecording;
  hub().device().settingAnswers[43].storage.mode = kRecordModePlan;
  ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannel(kSdCardDeviceType), 11));
  ASSERT_TRUE(dlg_->OnCapabilityRsp(true, dlg_->currentRequest()));
  // The plan goes straight into the control after the page's answer was handled, so the counts
  // below come from this plan and not from what the page loaded.
  dlg_->weekPeriod()->SetPlan(&plan);
  vexwin32::headless::PumpUntilIdle();
  // Having periods is enough to enable clearing but not deleting: no period has been clicked at
  // this point.
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeDel"));
  ASSERT_TRUE(ui().Enabled(L"BtnSdTimeClear"));
  ASSERT_TRUE(ui().Click(L"BtnSdTimeClear"));
  EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(0), 0);
  EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(2), 0);
  // Clearing counts as a change by the user even though the plan is now empty, so the control has
  // to report itself modified.
  EXPECT_TRUE(dlg_->weekPeriod()->modified());
  // With no period left there is nothing more to clear, so the button turns itself off after its
  // own click.
  EXPECT_FALSE(ui().Enabled(L"BtnSdTimeClear"));
}

}  // namespace

namespace {

// The test runs in the order a user would meet: loading before binding, binding, loading, then
// page buttons. The call counts build on each other, so a step added in between changes the later
// numbers.
TEST_F(FrontdeskDeviceConfigDlgTest, BindingShowsTheDeviceAndLoadingAsksForTheCurrentPage) {
  hub().Script("HubletQzSdk.GetDeviceFunctionUser", 8);
  hub().Script("HubletLogin.HasRole101", 1);
  hub().Script("HubletDevice.GetDeviceRateType", 1);
  dlg_->ShowLoading(true);  // not bound yet: nothing asked
  EXPECT_FALSE(hub().Called("HubletDevice.GetDeviceSetting"));

  // The serial shown is the registry's when no play token holds one.
  SdkChannelInfo registered{};
  // The entry is filed under the channel's serial and carries the same three ids, but holds a
  // different serial text. That difference reveals which of the two the dialog shows.
  registered.nStoreId = 7;
  registered.nDeviceAutoId = 41;
  registered.nChannelId = 2;
  std::strcpy(registered.achSerial, "VXREG41");
  hub().device().channels["SNDEV85"] = registered;
  dlg_->SetDevice(DevconfigChannel(1));
  EXPECT_EQ(dlg_->currentPage(), 0);
  EXPECT_EQ(dlg_->FindControl(L"LbDeviceName")->GetText(), L"Front door");
  EXPECT_EQ(dlg_->FindControl(L"EtDeviceSn")->GetText(), L"VXREG41");
  EXPECT_TRUE(hub().Called("HubletMain.ScanCodeDeviceGet")) << "the scan-code overlay is asked for";
  dlg_->ShowLoading(true);
  // The count is 1 although ShowLoading ran twice, because the call before binding sent nothing.
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), 1);
  EXPECT_EQ(dlg_->currentRequest().nKind, 1);
  EXPECT_EQ(dlg_->currentRequest().dwStoreId, 7);
  EXPECT_EQ(dlg_->currentRequest().dwChannelId, 2);
  // The request goes out under the channel's own serial, while the edit shows the registered one:
  // SNDEV85 for the device module, VXREG41 for the user.
  EXPECT_STREQ(dlg_->currentRequest().achDeviceSn, "SNDEV85");
  EXPECT_EQ(dlg_->FindControl(L"TipContent")->GetText(), LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  // While the read is pending the tip page takes the place of the settings page, so no values can
  // be edited before they have arrived.
  EXPECT_TRUE(dlg_->FindControl(L"TipPage")->IsVisible());
  EXPECT_FALSE(dlg_->FindControl(L"SetPage")->IsVisible());
  // These four tabs depend on the scripted capability 8 and the administrator role; the transport
  // tab stays hidden because the device is not of the GB28181 type.
  for (const wchar_t* shown : {L"BtnAiParamSet", L"BtnAcceptanceSet", L"BtnKeliuSet", L"BtnHumanDetect"}) {
    EXPECT_TRUE(dlg_->FindControl(shown)->IsVisible()) << static_cast<int>(shown[3]);
  }
  EXPECT_FALSE(dlg_->FindControl(L"BtnGB28181Set")->IsVisible());

  // A page button asks for its own kind; the sub stream when the kept rate
  // type is 0.
  hub().Script("HubletDevice.GetDeviceRateType", 0);
  dlg_->ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_TRUE(ui().Click(L"BtnPicSet"));
  EXPECT_EQ(dlg_->subStream(), 1);
  // FindControl returns the base control, so the cast is needed to reach IsSelected. The assertion
  // after it catches a wrong name as well as a control of another class.
  auto* subOption = dynamic_cast<DirectUICore::COptionUI*>(dlg_->FindControl(L"BtnSubStream"));
  ASSERT_NE(subOption, nullptr);
  EXPECT_TRUE(subOption->IsSelected()) << "the stream choice shows the sub stream";
  // The picture page has one kind for each stream: 4 here with rate type 0, and 2 in the tests
  // that script rate type 1.
  EXPECT_EQ(dlg_->currentRequest().nKind, 4);
  ASSERT_TRUE(ui().Click(L"BtnAiParamSet"));
  EXPECT_EQ(dlg_->currentRequest().nKind, 13);
  // The option equals the capability value 8 scripted at the start of the test.
  EXPECT_EQ(dlg_->currentRequest().wOption, 8);
  // One read came from ShowLoading and one from each of the two page buttons, which makes three.
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), 3);
  ASSERT_TRUE(ui().Click(L"BtnAcceptanceSet"));  // loads its video instead
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), 3);
}

TEST_F(FrontdeskDeviceConfigDlgTest, AGb28181DeviceOpensOnItsTransportPageWithTwoButtons) {
  DeviceConfigChannel channel = DevconfigChannel(kGb28181DeviceType);
  // Without a serial the dialog has to fall back to the device id, so the edit shows the prefix
  // text followed by 41.
  channel.serial.clear();
  dlg_->SetDevice(channel);
  EXPECT_EQ(dlg_->currentPage(), 10);
  EXPECT_EQ(dlg_->FindControl(L"EtDeviceSn")->GetText(), LangText("STRING_DEVICE_ID_PREFIX") + L"41");
  dlg_->ShowLoading(true);
  EXPECT_EQ(dlg_->currentRequest().nKind, 11);
  // The loop runs over every page number, including those the page table test leaves out, so a tab
  // that wrongly shows for this device type is found whichever it is.
  for (int page = 0; page < CDeviceConfigDlg::kPages; ++page) {
    const bool visible = page == 2 || page == 10;
    EXPECT_EQ(Shown(kDevconfigPageButtons[page]), visible) << page;
  }
}

}  // namespace

namespace {

TEST_F(FrontdeskDeviceConfigDlgTest, ReadAnswersAreTakenOnlyForTheBoundChannelAndTheCurrentPage) {
  hub().Script("HubletDevice.GetDeviceRateType", 1);
  dlg_->SetDevice(DevconfigChannel(1));
  dlg_->ShowLoading(true);
  ASSERT_EQ(dlg_->currentRequest().nKind, 1);
  dlg_->ShowWindow(true);
  ASSERT_TRUE(ClickPageTab(1));  // the picture page while the stream read is pending
  ASSERT_EQ(dlg_->currentRequest().nKind, 2);
  // The count is taken after the tab click, so it already holds both reads. Each later comparison
  // with it proves that a refused answer does not start another read.
  const int asked = hub().CallCount("HubletDevice.GetDeviceSetting");

  struct StaleCase {
    const char* name;
    int32_t store, device, channel;
  };
  // The bound ids are 7, 41 and 2. Each row changes exactly one of them, so a dialog that skipped
  // one of the three comparisons would accept that row.
  const StaleCase others[] = {{"another store", 8, 41, 2}, {"another device", 7, 42, 2}, {"another channel", 7, 41, 3}};
  for (const StaleCase& c : others) {
    SCOPED_TRACE(c.name);
    // Copying the pending request keeps the kind and all other fields right, which leaves the
    // changed id as the sole reason for refusal.
    DeviceSettingView answer = dlg_->currentRequest();
    answer.dwStoreId = c.store;
    answer.dwDeviceAutoId = c.device;
    answer.dwChannelId = c.channel;
    EXPECT_FALSE(dlg_->OnCapabilityRsp(true, answer));
    EXPECT_TRUE(dlg_->FindControl(L"TipPage")->IsVisible());
  }
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), asked);

  // The stream page's late answer is not the current page's: it is
  // ignored, and nothing is asked again.
  DeviceSettingView streamAnswer = dlg_->currentRequest();
  // The ids still match the bound channel, so this answer can be refused for nothing but its kind.
  streamAnswer.nKind = 1;
  EXPECT_FALSE(dlg_->OnCapabilityRsp(true, streamAnswer));
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), asked);
  EXPECT_EQ(dlg_->currentRequest().nKind, 2);
  EXPECT_TRUE(dlg_->FindControl(L"TipPage")->IsVisible()) << "the picture page still waits for its own answer";

  DeviceSettingView pictureAnswer = dlg_->currentRequest();
  // The request itself carries zeros here, so this one byte tells the kept answer apart from the
  // request it was copied from.
  pictureAnswer.abSection[0] = 1;
  EXPECT_TRUE(dlg_->OnCapabilityRsp(true, pictureAnswer));
  EXPECT_FALSE(dlg_->FindControl(L"TipPage")->IsVisible());
  EXPECT_TRUE(dlg_->FindControl(L"SetPage")->IsVisible());
  EXPECT_EQ(dlg_->currentRequest().abSection[0], 1) << "the answer is the kept record";
  EXPECT_FALSE(dlg_->filling());

  // Nor once the page shows.
  EXPECT_FALSE(dlg_->OnCapabilityRsp(true, streamAnswer));
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), asked);
}

TEST_F(FrontdeskDeviceConfigDlgTest, AnUnsupportedSettingSaysSoOnTheTipPage) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannel(kSdCardDeviceType), 11));
  ASSERT_EQ(dlg_->currentRequest().nKind, 12);
  // The result true means that the answer belonged to the current page and was handled; it does
  // not mean that the setting is supported.
  EXPECT_TRUE(dlg_->OnCapabilityRsp(false, dlg_->currentRequest()));
  EXPECT_EQ(dlg_->FindControl(L"TipContent")->GetText(), LangText("STRING_SD_CARD_UNSUPPORTED"));
  // Switching the tab replaces the current request, so the next failed answer is built from the
  // new page's request. The SD card page has a text of its own, while this one gets the general
  // text with the device name.
  ASSERT_TRUE(ClickPageTab(3));
  EXPECT_TRUE(dlg_->OnCapabilityRsp(false, dlg_->currentRequest()));
  EXPECT_EQ(dlg_->FindControl(L"TipContent")->GetText(),
            LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", L"Front door"));
  EXPECT_TRUE(dlg_->FindControl(L"TipPage")->IsVisible());
  EXPECT_FALSE(dlg_->FindControl(L"SetPage")->IsVisible());
}

}  // namespace

namespace {

// The ids are copied because a write answer is matched against the bound channel. The rest stays
// zero, so the caller has to set emType and the values it needs.
SdkDeviceSettingParam DevconfigWriteAnswer(const DeviceSettingView& bound) {
  SdkDeviceSettingParam answer{};
  answer.dwStoreId = bound.dwStoreId;
  answer.dwDeviceAutoId = bound.dwDeviceAutoId;
  answer.dwChannelId = bound.dwChannelId;
  return answer;
}

TEST_F(FrontdeskDeviceConfigDlgTest, WriteAnswersShowTheirResultUntilTheTipTimerAndLoadValuesOnlyOnSuccess) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannel(kSdCardDeviceType), 4));
  ASSERT_EQ(dlg_->currentRequest().nKind, 6);
  SdkDeviceSettingParam answer = DevconfigWriteAnswer(dlg_->currentRequest());
  answer.emType = emSettingBitrate;
  EXPECT_FALSE(dlg_->OnParamRsp(&answer, 0)) << "a type the motion page does not write";
  answer.emType = emSettingMoveSensitivity;
  // The type is now one the motion page writes, and channel 3 instead of 2 is the remaining
  // mismatch.
  answer.dwChannelId = 3;
  EXPECT_FALSE(dlg_->OnParamRsp(&answer, 0)) << "another channel";
  EXPECT_FALSE(dlg_->OnParamRsp(nullptr, 0));
  // None of the three refused answers may leave a result text behind, so the label is checked once
  // after all of them.
  EXPECT_EQ(dlg_->FindControl(L"LbMove")->GetText(), L"");
  answer.dwChannelId = 2;
  EXPECT_TRUE(dlg_->OnParamRsp(&answer, 0));
  const std::wstring shown = dlg_->FindControl(L"LbMove")->GetText();
  EXPECT_EQ(shown, LangFormatText("STRING_DEV_PARAM_MRP", GetErrorCodeText(0)));
  // The text has to last up to the last millisecond before the timer and be gone at exactly
  // kTipTimerMs, so the two steps test both sides of that limit.
  ui().Advance(CDeviceConfigDlg::kTipTimerMs - 1);
  EXPECT_EQ(dlg_->FindControl(L"LbMove")->GetText(), shown);
  ui().Advance(1);
  EXPECT_EQ(dlg_->FindControl(L"LbMove")->GetText(), L"");

  // The SD card page takes the echoed plan only from a successful write.
  ASSERT_TRUE(ClickPageTab(11));
  ASSERT_EQ(dlg_->currentRequest().nKind, 12);
  // The answer still carries the type set for the motion page, and the SD card page takes it all
  // the same. The plan holds one period on day index 1, from 6:00 to 7:30.
  answer.storage.record_status = kRecordStatusRecording;
  answer.storage.mode = kRecordModePlan;
  answer.storage.week[1][0] = SdkPlanPeriod{{6, 0, 0}, {7, 30, 0}};
  // A failed write with result 1 is handled, hence true, but its plan must not reach the week
  // control. The same answer with result 0 then loads it.
  EXPECT_TRUE(dlg_->OnParamRsp(&answer, 1));
  EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(1), 0);
  EXPECT_TRUE(dlg_->OnParamRsp(&answer, 0));
  ASSERT_EQ(dlg_->weekPeriod()->PeriodCount(1), 1);
  WeekPlan back{};
  // GetPlan returns false here and still fills the plan, as the comparison below shows, so its
  // result must not be read as a missing plan.
  EXPECT_FALSE(dlg_->weekPeriod()->GetPlan(&back));
  EXPECT_EQ(std::memcmp(&back.days[1][0], &answer.storage.week[1][0], sizeof(SdkPlanPeriod)), 0);
}

}  // namespace

namespace {

// The control's position is relative to the client area, so the top left corner is converted and
// the size added. With the client area at (40, 70), a control at {10, 20, 110, 80} becomes {50,
// 90, 150, 150}. The control must exist in the dialog.
RECT DevconfigScreenRectOf(CDeviceConfigDlg* dlg, const wchar_t* name) {
  RECT pos = dlg->FindControl(name)->GetPos();
  POINT topLeft{pos.left, pos.top};
  ::ClientToScreen(dlg->GetHWND(), &topLeft);
  return RECT{topLeft.x, topLeft.y, topLeft.x + pos.right - pos.left, topLeft.y + pos.bottom - pos.top};
}

// RECT has no comparison operator of its own, so the four edges are compared one by one.
bool DevconfigSameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FrontdeskDeviceConfigDlgTest, TheOverlayStaysOverTheDrawingPagesVideoCellAndGoesWithTheDialog) {
  ASSERT_NE(dlg_->overlay(), nullptr);
  // The overlay and the dialog's window are also kept in the shared AreaDrawState, and both
  // entries have to point at this dialog's own objects.
  EXPECT_EQ(AreaDrawState::GetInstance()->cell, dlg_->overlay());
  EXPECT_EQ(AreaDrawState::GetInstance()->dialogWindow, dlg_->GetHWND());
  EXPECT_NE(GetAppContext()->hDeviceConfigTab[0], nullptr) << "the motion cell's window is published";
  // A face camera and an administrator: the capture area's and the human
  // detection's tabs show.
  hub().Script("HubletQzSdk.GetDeviceFunctionUser", 2);
  hub().Script("HubletLogin.HasRole101", 1);
  ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannel(kSdCardDeviceType), 4));

  struct OverlayCase {
    int page;
    const wchar_t* cell;  // null: the overlay is hidden
  };
  // The motion page stands first and last: the first row checks it as opened, the last checks that
  // the overlay comes back after pages that hide it. Page 9 shows video too, but has no overlay.
  const OverlayCase cases[] = {{4, L"VideoMove"}, {0, nullptr}, {6, L"VideoFace"}, {9, nullptr},
                               {5, nullptr},      {4, L"VideoMove"}};
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.page);
    // The current page's button is disabled, so a click on it would fail; the first row therefore
    // skips the click.
    if (dlg_->currentPage() != c.page) {
      ASSERT_TRUE(ClickPageTab(c.page));
    }
    vexwin32::headless::PumpUntilIdle();
    ASSERT_EQ(dlg_->OverlayShown(), c.cell != nullptr);
    if (!c.cell) continue;
    RECT overlay{};
    ::GetWindowRect(dlg_->overlay()->GetHWND(), &overlay);
    EXPECT_TRUE(DevconfigSameRect(overlay, DevconfigScreenRectOf(dlg_, c.cell)))
        << overlay.left << "," << overlay.top << " " << overlay.right << "," << overlay.bottom;
  }

  // A drawing page starts from an empty drawing.
  dlg_->overlay()->rect = {10, 10, 500, 500};
  // The loop ended on page 4, so opening page 6 is a real switch, and the leftovers set here have
  // to be cleared by it.
  dlg_->overlay()->pointCount = 3;
  ASSERT_TRUE(ClickPageTab(6));
  EXPECT_EQ(dlg_->overlay()->rect.x2, 0);
  EXPECT_EQ(dlg_->overlay()->pointCount, 0);

  // Moving the dialog takes the overlay along; hiding it hides the overlay.
  ::SetWindowPos(dlg_->GetHWND(), nullptr, 40, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  vexwin32::headless::PumpUntilIdle();
  RECT moved{};
  ::GetWindowRect(dlg_->overlay()->GetHWND(), &moved);
  // The expected place is worked out again after the move, so the two agree only if the overlay
  // followed the dialog.
  EXPECT_TRUE(DevconfigSameRect(moved, DevconfigScreenRectOf(dlg_, L"VideoFace")));
  dlg_->ShowWindow(false);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(dlg_->OverlayShown());
}

}  // namespace

namespace {

TEST_F(FrontdeskDeviceConfigDlgTest, TheScanCodeAnswerSelectsTheSwitchOnlyForTheBoundChannelsOn) {
  dlg_->SetDevice(DevconfigChannel(1));
  auto* scan = dynamic_cast<DirectUICore::COptionUI*>(dlg_->FindControl(L"BtnScanInfoSet"));
  ASSERT_NE(scan, nullptr);
  // The two flags are separate because an answer can be taken without changing the switch, as a 0
  // shows.
  struct ScanCase {
    const char* device;
    const char* channel;
    const char* value;
    bool taken;
    bool selected;
  };
  // The rows share one switch, so their order matters: the last 0 comes after a 1 and finds the
  // switch on. The device 41x shows that a number followed by other characters is refused.
  const ScanCase cases[] = {{"42", "2", "1", false, false}, {"41", "3", "1", false, false},
                            {"41x", "2", "1", false, false}, {"41", "2", "0", true, false},
                            {"41", "2", "1", true, true},   {"41", "2", "0", true, true}};
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(std::string(c.device) + "/" + c.channel + "=" + c.value);
    OptionItem answer{c.device, c.channel, "Front door", c.value};
    EXPECT_EQ(dlg_->OnOptionRsp(answer), c.taken);
    EXPECT_EQ(scan->IsSelected(), c.selected) << "a 0 leaves the switch as it was";
  }
  dlg_->SetDevice(DevconfigChannel(1));
  EXPECT_FALSE(scan->IsSelected()) << "binding clears it";
}

}  // namespace

namespace {

TEST_F(FrontdeskDeviceConfigDlgTest, ParkingNamesFillTheFirstEditsWithTheirIds) {
  dlg_->SetDevice(DevconfigChannel(1));
  dlg_->ShowLoading(true);
  EXPECT_FALSE(Shown(L"BtnNameCarport")) << "the edits fill behind a tab no answer shows";
  // The third edit gets a text beforehand because the list has two names; filling or clearing
  // beyond the list would overwrite it.
  dlg_->FindControl(L"EdtName3")->SetText(L"kept");
  SdkCheliuParkingNameList list;
  // The second field is the name and the third its id. The name arrives as narrow text and is
  // expected as wide text, which the Chinese characters test beyond plain ASCII.
  list.items.push_back({"C1", "东门车位", "17", "D1"});
  list.items.push_back({"C1", "West", "x9", "D1"});
  dlg_->OnOptionListRsp(list);
  EXPECT_EQ(dlg_->FindControl(L"EdtName1")->GetText(), L"东门车位");
  EXPECT_EQ(dlg_->FindControl(L"EdtName1")->GetUserData(), L"东门车位") << "the save compares against it";
  EXPECT_EQ(dlg_->FindControl(L"EdtName1")->GetTag(), 17u);
  EXPECT_EQ(dlg_->FindControl(L"EdtName2")->GetText(), L"West");
  EXPECT_EQ(dlg_->FindControl(L"EdtName2")->GetTag(), 0u) << "an id that is no number";
  EXPECT_EQ(dlg_->FindControl(L"EdtName3")->GetText(), L"kept") << "a shorter list fills only the first edits";
}

}  // namespace

namespace {

// The values kept for one page never travel with the next page's read.
TEST_F(FrontdeskDeviceConfigDlgTest, AnotherPagesReadStartsWithoutTheShownPagesValues) {
  hub().Script("HubletDevice.GetDeviceRateType", 1);
  dlg_->SetDevice(DevconfigChannel(1));
  dlg_->ShowLoading(true);
  DeviceSettingView streamAnswer = dlg_->currentRequest();
  std::memset(streamAnswer.abSection, 0x11, 64);
  ASSERT_TRUE(dlg_->OnCapabilityRsp(true, streamAnswer));
  // Byte 10 lies within the 64 bytes set above. Without this check the test could pass merely
  // because the first page's values had not been kept at all.
  ASSERT_EQ(dlg_->currentRequest().abSection[10], 0x11);
  dlg_->ShowWindow(true);
  ASSERT_TRUE(ClickPageTab(1));
  ASSERT_EQ(dlg_->currentRequest().nKind, 2);
  const DeviceSettingView& sent = dlg_->currentRequest();
  // The whole section is checked and not just the 64 marked bytes, so nothing carried over can
  // hide further back.
  EXPECT_TRUE(std::all_of(std::begin(sent.abSection), std::end(sent.abSection), [](uint8_t b) { return b == 0; }));
}

}  // namespace
