// The plate list's rows and the merge interval dialog on the fake business
// layer: row texts, escaped tag markup, safe picture names, the combos.
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/list.h>
#include <hublet/play_wnd_info.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "recognition/plates/car_arrive_dlg.h"
#include "playback/scale_time_tip_dlg.h"
#include "recognition/plates/car_detail_dlg.h"
#include "recognition/plates/car_detail_ui.h"
#include "recognition/plates/car_license_query.h"
#include "recognition/plates/car_license_rows.h"
#include "recognition/plates/car_merge_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "base/stores/org_tree_cache.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/html_escape.h"
#include "ui/lang_text.h"

namespace {

// hh:mm:ss of a time in UTC (the tests' zone).
std::wstring ClockText(uint32_t t) {
  // The remainder drops whole days, so only the time within the day is formatted. For 1685577595
  // it is 86395, which gives 23, 59 and 55, shown as 23:59:55. Eight characters and the terminator
  // fit the buffer.
  const uint32_t day = t % 86400;
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%.2u:%.2u:%.2u", day / 3600, day / 60 % 60, day % 60);
  return text;
}

// The braces zero the whole record, so a tag made here differs from an empty one by its name
// alone.
SdkCheliuTagInfo CarRowTag(const char* name) {
  SdkCheliuTagInfo tag{};
  vexbase::CopyToField(name, tag.tag_name, sizeof(tag.tag_name));
  return tag;
}

// Each test gets its own window with an empty plate list. It serves both as the parent of the
// dialogs and as the builder's callback when a row is made.
class FrontdeskCarLicenseTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    host_ = new CarRowHost();
    ASSERT_TRUE(host_->Create(nullptr, L"plates", WS_POPUP, 0, 0, 0, 1200, 600));
  }
  void TearDown() override {
    // The window goes before the base class takes down what was set up ahead of it, the reverse of
    // the order in SetUp.
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }
  class CarRowHost : public DirectUICore::CAppWindow {
   public:
    CarRowHost() : CAppWindow(L"<Window size=\"1200,600\"><List name=\"listCar\"/></Window>") {}
    DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
      // The row's picture is a custom control the builder has to ask for by name, and the cast of
      // picCar in the row test relies on this answer. The null check comes first because a
      // std::wstring must not be built from a null pointer.
      if (className && std::wstring(className) == L"DownLoadPic") return new CDownLoadPicUI();
      return nullptr;
    }
  };
  CarRowHost* host_ = nullptr;
};

TEST_F(FrontdeskCarLicenseTest, ARowShowsTheRecordWithEscapedTagsAndASafePictureName) {
  SdkCheliuRecordInfo record{};
  // The id holds a path separator on purpose: used as it stands, it would place the picture
  // outside its folder. The expected file name further down has an underscore there, .._R1.jpg.
  vexbase::CopyToField("../R1", record.id, sizeof(record.id));
  vexbase::CopyToField("粤B12345", record.szCarPlate, sizeof(record.szCarPlate));
  record.arrive_num = 4;
  vexbase::CopyToField("2024-05-20 09:10:00", record.szPassTime, sizeof(record.szPassTime));
  // An all-zero leaving time means that none is known, so the row shows the unknown text instead
  // of a date.
  vexbase::CopyToField("0000-00-00 00:00:00", record.leave_time, sizeof(record.leave_time));
  // The stay is in seconds and shown in minutes with two decimals: 90 / 60 gives 1.50.
  record.stay_time = 90;
  vexbase::CopyToField("North", record.group_name, sizeof(record.group_name));
  record.reliability = 97;
  auto* list = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listCar"));
  ASSERT_NE(list, nullptr);
  DirectUICore::CDialogBuilder builder;
  bool built = false;
  // Only the first name contains markup. The other two show how several tags are joined.
  const std::vector<SdkCheliuTagInfo> tags = {CarRowTag("<b>red</b>"), CarRowTag("van"), CarRowTag("night")};
  // The final 3 is the row's index. Both buttons carry it as their tag, which is how a click can
  // be traced back to its record.
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(carlicense::AddCarRow(list, builder, built, host_, record, tags, 3));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->FindSubControl(L"LbCarPlate")->GetText(), L"粤B12345");
  EXPECT_EQ(row->FindSubControl(L"btnCarArrive")->GetText(), L"for 4 times");
  EXPECT_EQ(row->FindSubControl(L"btnCarArrive")->GetTag(), 3u);
  EXPECT_EQ(row->FindSubControl(L"btnCarVideo")->GetTag(), 3u);
  EXPECT_EQ(row->FindSubControl(L"LbCarTimeE")->GetText(), LangText("STRING_UNKNOW"));
  EXPECT_EQ(row->FindSubControl(L"LbCarStay")->GetText(), L"1.50 min");
  // The record's device name was left empty, so the row puts the "none" text after the dash.
  EXPECT_EQ(row->FindSubControl(L"lbCarDevice")->GetText(), LangText("STRING_DEVICE") + L"-" + LangText("STRING_NONE_NAME"));
  EXPECT_EQ(row->FindSubControl(L"LbCarConfidence")->GetText(), L"97");
  // The markup around the names must stay live while the names themselves are escaped, or a tag
  // called <b>red</b> would change the label's formatting. The expected text calls EscapeHtmlText
  // too, so this checks that the row uses it, not what it produces.
  EXPECT_EQ(row->FindSubControl(L"LbCarTag")->GetText(), L"<f 0>" + EscapeHtmlText(L"<b>red</b>") + L"<n>" + EscapeHtmlText(L"van") + L"<n>" +
                                                         EscapeHtmlText(L"night") + L"</f>");
  // The tooltip gets the names unescaped and joined by commas, unlike the label.
  EXPECT_EQ(row->FindSubControl(L"LbCarTag")->GetToolTip(), L"<b>red</b>, van, night");
  auto* picture = dynamic_cast<CDownLoadPicUI*>(row->FindSubControl(L"picCar"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetFixedHeight(), 80) << "no picture address";
  EXPECT_EQ(picture->GetLocalPath(), hub().config().GetCarLicensePicPath() + ".._R1.jpg");
  EXPECT_EQ(list->GetCount(), 1);
  // Without tags the markup still has its outer pair, around the escaped "no tag" text.
  EXPECT_EQ(carlicense::TagMarkup({}), L"<f 0>" + EscapeHtmlText(LangText("STRING_NONE_TAG")) + L"</f>");
}

TEST_F(FrontdeskCarLicenseTest, TheMergeCombosShowTheIntervalAndZeroIsRefused) {
  struct Case {
    int interval;
    int hour;
    int minute;
  };
  // The interval is in seconds, the hour list runs from 0 to 6 and the minute list goes in steps
  // of five. 7500 is 2 h 5 min, so entries 2 and 1. 30000 is 8 h 20 min: the hour is held at the
  // last entry, 6, while the 20 minutes still select entry 4.
  for (const Case& c : {Case{7500, 2, 1}, Case{30000, 6, 4}, Case{0, 0, 0}}) {
    CCarMergeDlg dialog(c.interval);
    ASSERT_TRUE(dialog.Create(host_->GetHWND(), L"merge", WS_POPUP, 0));
    auto* hours = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"cbHour"));
    auto* minutes = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"cbMinute"));
    ASSERT_EQ(hours->GetCount(), 7);
    ASSERT_EQ(minutes->GetCount(), 12);
    EXPECT_EQ(hours->GetCurSel(), c.hour) << c.interval;
    EXPECT_EQ(minutes->GetCurSel(), c.minute) << c.interval;
    // The call counter runs on across the cases, so each case compares with the count just before
    // its own click.
    const int sentBefore = hub().CallCount("HubletMain.FilterCheliu");
    ASSERT_TRUE(ClickControl(dialog.FindControl(L"btnOk")));
    ui().Pump();
    // Zero sends nothing and leaves a note; the other intervals send exactly one request.
    if (c.interval == 0) {
      EXPECT_EQ(hub().CallCount("HubletMain.FilterCheliu"), sentBefore);
      EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CAR_MERGE_NONETIP"));
    } else {
      EXPECT_EQ(hub().CallCount("HubletMain.FilterCheliu"), sentBefore + 1);
    }
    // The dialog object lives on the stack, so a window still open at this point has to be
    // destroyed before the object goes out of scope.
    if (IsWindow(dialog.GetHWND())) DestroyWindow(dialog.GetHWND());
  }
  EXPECT_EQ(hub().CallCount("HubletMain.FilterCheliu"), 2);
}

TEST_F(FrontdeskCarLicenseTest, TheArrivalsDialogPagesListOneAndComesBackAfterClosing) {
  SdkCheliuRecordInfo record{};
  vexbase::CopyToField("R7", record.id, sizeof(record.id));
  record.store_id = 2001;
  vexbase::CopyToField("粤B7", record.szCarPlate, sizeof(record.szCarPlate));
  CCarArriveDlg* dialog = CCarArriveDlg::ShowCarArrive(host_->GetHWND());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetAppContext()->hCarArriveDlg, dialog->GetHWND());
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND())) << "hidden until an answer";
  dialog->RequestArrivals(record);
  ASSERT_EQ(hub().main().plateListQueries.size(), 1u);
  // A copy, not a reference: later requests append to the vector and may move its elements.
  const SdkCheliuListParam first = hub().main().plateListQueries[0];
  // List 1 belongs to this dialog, while BuildQuery asks for list 0. The same number is the key of
  // the fake's paging and records below and the last argument of the answer message.
  EXPECT_EQ(first.list_index, 1);
  EXPECT_EQ(first.haveCarPlate, 2);
  EXPECT_EQ(first.page, 1);
  EXPECT_EQ(vexbase::FieldText(first.szCarPlate), "粤B7");
  EXPECT_FALSE(dialog->FindControl(L"btnCarNext")->IsEnabled()) << "waiting for the answer";

  hub().main().plateListPaging[1] = SdkCheliuListPage{1, 20, 45};
  hub().main().plateListRecords[1].assign(20, record);
  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_LIST, 0, 1);
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  // 45 records at 20 a page make three pages, the last one with five.
  EXPECT_EQ(dialog->TotalPages(), 3);
  EXPECT_EQ(dynamic_cast<DirectUICore::CListUI*>(dialog->FindControl(L"listCar"))->GetCount(), 20);
  EXPECT_EQ(dialog->FindControl(L"lbCarTotalPage")->GetText(), L"3");
  EXPECT_FALSE(dialog->FindControl(L"btnCarPre")->IsEnabled());
  EXPECT_TRUE(dialog->FindControl(L"btnCarEnd")->IsEnabled());
  ASSERT_TRUE(ClickControl(dialog->FindControl(L"btnCarEnd")));
  EXPECT_EQ(hub().main().plateListQueries.back().page, 3);
  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_LIST, 0, 1);
  DirectUICore::CControlUI* pageField = dialog->FindControl(L"edCarNum");
  // The field is emptied first so that the typed 0 is its whole content and is not added to the
  // page number already there.
  pageField->SetText(L"");
  ASSERT_TRUE(TypeInto(pageField, L"0"));
  ASSERT_TRUE(PressEnterIn(pageField));
  // The number typed goes into the request as it stands, even 0.
  EXPECT_EQ(hub().main().plateListQueries.back().page, 0);

  // The last row lies below the visible ones: the user scrolls to it.
  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_LIST, 0, 1);
  // The rows are looked up after the latest answer, because each answer fills the list anew. Item
  // 19 is the last of the 20, counted from zero.
  auto* rows = dynamic_cast<DirectUICore::CListUI*>(dialog->FindControl(L"listCar"));
  DirectUICore::CControlUI* video =
      dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(19))->FindSubControl(L"btnCarVideo");
  ASSERT_TRUE(ScrollIntoView(rows, video));
  ASSERT_TRUE(ClickControl(video));
  ASSERT_NE(CCarDetailDlg::Open(), nullptr) << "the row's detail";
  EXPECT_EQ(CCarDetailDlg::Open()->FindControl(L"lbCarNum")->GetText(), L"粤B7");
  ::SendMessageW(CCarDetailDlg::Open()->GetHWND(), WM_CLOSE, 0, 0);
  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_LIST, 3, 1);
  ui().Pump();
  // A non-zero first argument reports a failed request. The old rows go, a note tells the user,
  // and the list is enabled again so that it can be used afterwards.
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CAR_LIST_FAIL"));
  EXPECT_EQ(dynamic_cast<DirectUICore::CListUI*>(dialog->FindControl(L"listCar"))->GetCount(), 0);
  EXPECT_TRUE(dialog->FindControl(L"listCar")->IsEnabled());
  ::SendMessageW(dialog->GetHWND(), WM_CLOSE, 0, 0);
  // Closing only hides this window, so the next ShowCarArrive returns the same object. Destroy is
  // what ends it, and without that call it would outlive this test's parent window.
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(CCarArriveDlg::ShowCarArrive(host_->GetHWND()), dialog) << "the same window again";
  CCarArriveDlg::Destroy();
}

TEST_F(FrontdeskCarLicenseTest, TheDetailStartsFifteenSecondsBeforeThePassAndSeeksOnItsTimer) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  // The tree cache is shared by the whole process. It is cleared here and again at the end so that
  // neither earlier nor later tests see foreign nodes.
  cache->Clear();
  cache->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
  cache->AddNode(MakeOrgNodeRecord(1, 2001, 2, "North"));
  cache->BuildTree();
  // The camera the play answer "50001,1" refers to: device 50001, channel 1. Its serial is the key
  // the token and replay calls are checked against.
  SdkChannelInfo channel{};
  channel.nStoreId = 2001;
  channel.nDeviceAutoId = 50001;
  channel.nChannelId = 1;
  vexbase::CopyToField("CAM-50001", channel.achSerial, sizeof(channel.achSerial));
  cache->FindNode(2001)->AddDevice(channel);
  SdkCheliuRecordInfo record{};
  vexbase::CopyToField("R9", record.id, sizeof(record.id));
  vexbase::CopyToField("粤B9", record.szCarPlate, sizeof(record.szCarPlate));
  // Ten seconds past midnight on the first of the month, so that starting 15 seconds earlier has
  // to cross into the previous day and month.
  vexbase::CopyToField("2023-06-01 00:00:10", record.szPassTime, sizeof(record.szPassTime));
  CCarDetailDlg* dialog = CCarDetailDlg::ShowCarDetail(host_->GetHWND(), record);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(hub().Called("HubletMain.GetCheliuPlay"));
  EXPECT_EQ(GetAppContext()->hCarDetailDlg, dialog->GetHWND());
  EXPECT_EQ(dialog->FindControl(L"lbCarNum")->GetText(), L"粤B9");
  const uint32_t t = dialog->PassTime();
  ASSERT_EQ(t, 1685577610u) << "TZ is UTC";
  EXPECT_EQ(dialog->Scale()->GetCentreTime(), t - 15) << "the last day of May, 23:59:55";

  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_PLAY, 3, 0);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_GET_CAR_PLAY_FAIL"));
  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_PLAY, 0, reinterpret_cast<LPARAM>("7,1"));
  ui().Pump();
  // The answer is a device and a channel separated by a comma. Device 7 is not in the tree, so
  // there is nothing to play and the user gets an error note.
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ERR_DESC_GNP_309"));
  ::SendMessageW(dialog->GetHWND(), WM_UI_CAR_PLAY, 0, reinterpret_cast<LPARAM>("50001,1"));
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken").size(), 1u);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken")[0].key, "CAM-50001");
  ::SendMessageW(dialog->GetHWND(), WM_UI_DEVICE_TOKEN, 0, 0);
  // The record queries wait for the device token; one local and one cloud query follow it.
  const auto local = hub().qzsdk().ReplayCallsOf("QueryLocalHistory");
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].first, static_cast<int64_t>(t) - 15 - 43200) << "12 hours and 15 seconds before the pass";
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("GetCloudStorageContent").size(), 1u);
  // The cloud query begins at the start time itself, whereas the local one reaches back another
  // 43200 seconds.
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("GetCloudStorageContent")[0].first, static_cast<int64_t>(t) - 15);
  // The seek stays pending until either a record list or the timer settles it. Here no list comes,
  // so the timer ends the wait with a note.
  EXPECT_TRUE(dialog->FirstSeekPending());
  ui().Advance(3000);
  ui().Pump();
  EXPECT_FALSE(dialog->FirstSeekPending()) << "timer 5331 decided the first seek";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_REPLAY_LIST_MRP")) << "no record list arrived";

  // A recorded pass: the first seek plays from 15 s before it, once.
  hub().qzsdk().recordSegments["CAM-50001"].cloudSpans = {TimeSegment{t - 600, t + 600}};
  hub().Script("HubletLogin.HasRight", 1);
  CCarDetailDlg* second = CCarDetailDlg::ShowCarDetail(host_->GetHWND(), record);
  ui().Pump();
  ::SendMessageW(second->GetHWND(), WM_UI_CAR_PLAY, 0, reinterpret_cast<LPARAM>("50001,1"));
  ::SendMessageW(second->GetHWND(), WM_UI_DEVICE_TOKEN, 0, 0);
  // The player's report is delivered by hand, and the play request message after it triggers the
  // seek. This time the seek is settled before the timer is due.
  second->Video()->OnRecordList(1, 2);
  ::SendMessageW(second->GetHWND(), WM_UI_PLAY_REQUEST, 0, 0);
  const auto seeks = hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource");
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_EQ(seeks[0].first, static_cast<int64_t>(t) - 15);
  EXPECT_EQ(seeks[0].window, second->Video()->GetHWND());
  ui().Advance(3000);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource").size(), 1u) << "the timer no longer seeks";
  EXPECT_EQ(CCarDetailDlg::Open(), second) << "the second replaces the first";
  EXPECT_TRUE(hub().Called("HubletQzSdk.StopPlayerWindow"));
  // The player's answers for its own window only: a failure of kind 1
  // resets the timeline's record states; a start asks the records again.
  PlayWndInfo played{};
  played.hWnd = VexHandleValue(second->Video()->GetHWND());
  vexbase::CopyToField("CAM-50001", played.achDeviceSn, sizeof(played.achDeviceSn));
  // The copy keeps the same serial and changes only the window, so an answer that is ignored below
  // is ignored because of its window alone.
  PlayWndInfo other = played;
  other.hWnd = VexHandleValue(host_->GetHWND());
  ::SendMessageW(second->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&other), 1);
  EXPECT_EQ(second->Scale()->GetCloudState(), 1) << "another window's failure";
  ::SendMessageW(second->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&played), 1);
  EXPECT_NE(second->Scale()->GetCloudState(), 1);
  // The timeline's time tip shows the time under the mouse, a little above
  // and right of the pointer, while the mouse is over it.
  ASSERT_NE(second->TimeTip(), nullptr);
  playback::CReplayScaleUI* scale = second->Scale();
  // Control positions are valid only after a layout pass, and the hover points are worked out from
  // them.
  second->GetPaintManager().UpdateLayout();
  const RECT track = scale->GetPos();
  // The middle of the time area, right of the index box: the centre time.
  const POINT hover{track.right - scale->ScaleWidth() / 2, (track.top + track.bottom) / 2};
  ASSERT_TRUE(HoverAt(second->GetPaintManager(), hover));
  EXPECT_TRUE(IsWindowVisible(second->TimeTip()->GetHWND()));
  POINT pointer = hover;
  // GetWindowRect reports screen coordinates, so the pointer has to be converted from client
  // coordinates before the two are compared. The four offsets describe a tip 45 wide and 20 high.
  ClientToScreen(second->GetHWND(), &pointer);
  RECT placed{};
  GetWindowRect(second->TimeTip()->GetHWND(), &placed);
  EXPECT_EQ(placed.left, pointer.x + 5);
  EXPECT_EQ(placed.top, pointer.y - 25);
  EXPECT_EQ(placed.right, pointer.x + 50);
  EXPECT_EQ(placed.bottom, pointer.y - 5);
  EXPECT_EQ(second->TimeTip()->FindControl(L"scaletimetip")->GetText(), L"23:59:55") << "15 s before the pass";
  // Further right: the time that share of the span shown later.
  const int width = scale->ScaleWidth();
  // Three quarters of the width, measured from the left edge of the time area: for 800 it is 800 -
  // 400 + 200 = 600. Subtracting the half, not just taking it, keeps odd widths in line with the
  // centre point above.
  const int further = width - width / 2 + width / 4;
  ASSERT_TRUE(HoverAt(second->GetPaintManager(), POINT{track.right - width + further, hover.y}));
  // The span is multiplied before the division to keep the precision, in 64 bits so that seconds
  // times pixels cannot wrap. With a span of 86400 and 600 of 800 pixels, the time is 64800
  // seconds after the window's start.
  EXPECT_EQ(second->TimeTip()->FindControl(L"scaletimetip")->GetText(),
            ClockText(scale->WindowStart() + static_cast<uint32_t>(uint64_t(scale->Span()) * further / width)));
  // Off the timeline the tip goes.
  ASSERT_TRUE(HoverAt(second->GetPaintManager(), POINT{hover.x, track.top - 20}));
  EXPECT_FALSE(IsWindowVisible(second->TimeTip()->GetHWND()));
  // Stalled data and a loaded player, each for its own window only.
  const int before = second->Video()->GetPlayStateCode();
  ::SendMessageW(second->GetHWND(), WM_UI_NETWORK_DATA_FAILED, reinterpret_cast<WPARAM>(&other), 0);
  ::SendMessageW(second->GetHWND(), WM_UI_PLAYER_LOADED, static_cast<WPARAM>(other.hWnd), 0);
  EXPECT_EQ(second->Video()->GetPlayStateCode(), before) << "another window's answers";
  ::SendMessageW(second->GetHWND(), WM_UI_NETWORK_DATA_FAILED, reinterpret_cast<WPARAM>(&played), 0);
  EXPECT_EQ(second->Video()->GetPlayStateCode(), kCellPlayInfo);
  ::SendMessageW(second->GetHWND(), WM_UI_PLAYER_LOADED, static_cast<WPARAM>(played.hWnd), 0);
  EXPECT_EQ(second->Video()->GetPlayStateCode(), kCellStreamShown);
  // Counted beforehand, since the earlier token answers have already made queries of their own.
  const size_t queried = hub().qzsdk().ReplayCallsOf("QueryLocalHistory").size();
  ::SendMessageW(second->GetHWND(), WM_UI_PLAY_START_RESULT, reinterpret_cast<WPARAM>(&played), 0);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("QueryLocalHistory").size(), queried + 1);
  ::SendMessageW(second->GetHWND(), WM_CLOSE, 0, 0);
  ui().Pump();
  // Unlike the arrivals window, the detail window is really gone after closing: both the open
  // dialog and the handle in the app context are reset.
  EXPECT_EQ(CCarDetailDlg::Open(), nullptr);
  EXPECT_EQ(GetAppContext()->hCarDetailDlg, nullptr);
  cache->Clear();
}

// These are plain functions of their inputs, so this test needs no window and no fake business
// layer.
TEST(FrontdeskCarLicenseQuery, TheQueryCarriesTheFiltersAndTheLaneFilterTheChosenPlaces) {
  carlicense::CarQueryInputs inputs;
  inputs.firstDay = 1700000000;
  // The day count is the difference between the two days, 6, not the seven calendar days they
  // span.
  inputs.lastDay = 1700000000 + 6 * 86400;
  inputs.page = 0;
  inputs.arrivalKind = 2;
  inputs.plateKind = 1;
  inputs.tagId = 40;
  // Longer than the 31 bytes the plate field can hold beside its terminator, so the text has to be
  // cut to fit.
  inputs.plate = L"粤B12345-with-a-very-long-tail-text";
  const SdkCheliuListParam query = carlicense::BuildQuery(inputs);
  EXPECT_EQ(query.limit, 20);
  EXPECT_EQ(query.page, 1) << "below 1 asks page 1";
  EXPECT_EQ(query.day_count, 6);
  EXPECT_EQ(query.arrive_num_type, 2);
  EXPECT_EQ(query.haveCarPlate, 1);
  EXPECT_EQ(vexbase::FieldText(query.tag_id), "40");
  EXPECT_LE(vexbase::FieldText(query.szCarPlate).size(), 31u);
  EXPECT_EQ(query.data_type, 2);
  EXPECT_EQ(query.list_index, 0);
  // Tag 0 means no tag filter and is sent as an empty text, not as "0".
  inputs.tagId = 0;
  inputs.fullData = true;
  EXPECT_EQ(vexbase::FieldText(carlicense::BuildQuery(inputs).tag_id), "");
  EXPECT_EQ(carlicense::BuildQuery(inputs).data_type, 1);

  std::vector<SdkCheliuDeviceInfo> cameras(3);
  const char* ids[] = {"CAM-A", "CAM-B", "CAM-C"};
  for (int i = 0; i < 3; ++i) vexbase::CopyToField(ids[i], cameras[i].cardevice_id, sizeof(cameras[i].cardevice_id));
  std::vector<SdkCheliuParkingInfo> spaces(2);
  vexbase::CopyToField("CAM-B", spaces[0].cardevice_id, sizeof(spaces[0].cardevice_id));
  spaces[0].sort = 3;
  vexbase::CopyToField("CAM-B", spaces[1].cardevice_id, sizeof(spaces[1].cardevice_id));
  spaces[1].sort = 12;
  // Only CAM-B is divided into parking spaces. The number decides whether a chosen camera counts
  // as a single lane or is filtered through its spaces.
  auto spacesOf = [](const std::string& camera) { return camera == "CAM-B" ? 2 : 0; };
  struct Case {
    std::vector<int> cameras;
    std::vector<int> spaces;
    std::string filter;
  };
  // Choices count from 1, and numbers outside the lists are dropped. A camera without spaces
  // becomes lane 01; one with spaces adds nothing itself, so {1, 2, 3} leaves out CAM-B. Chosen
  // spaces follow the cameras with their sort number in two digits. In the last row 0 and 4 fall
  // away and camera 3 gives CAM-C_01; of the spaces only 2 remains, giving CAM-B_12 although CAM-B
  // was not chosen.
  const Case cases[] = {
      {{}, {}, ""},
      {{1}, {}, "CAM-A_01"},
      {{1, 2, 3}, {}, "CAM-A_01,CAM-C_01"},
      {{2}, {1, 2}, "CAM-B_03,CAM-B_12"},
      {{0, 4, 3}, {0, 3, 2}, "CAM-C_01,CAM-B_12"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(carlicense::BuildLaneFilter(c.cameras, c.spaces, cameras, spaces, spacesOf), c.filter) << c.filter;
  // With empty lists even choice 1 is out of range, so the filter is empty and no element is read.
  EXPECT_EQ(carlicense::BuildLaneFilter({1}, {1}, {}, {}, spacesOf), "") << "nothing cached";
}

}  // namespace
