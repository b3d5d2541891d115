// The customer-flow page of the device configuration dialog on the fake
// business layer: its three groups loaded and shown, the snapshot the areas
// are drawn on, the firmware rule, the area rows and draw options, the
// parameter clamps on focus loss and the three saves.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/keliu_firmware_rule.h"
#include "devconfig/tests/devconfig_dlg_fixture.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// The tests bind the dialog to one counter device on the customer-flow page, load one of its three
// groups and answer the read with a record stored beforehand. The area group needs a second step:
// its controls appear only after a message reports the snapshot, and the snapshot is asked for
// only if the device's serial is registered. Edits then go through clicks, or through the drawing
// control's setters, and the saves are checked in the fake device's list of writes. A save freezes
// controls until OnParamRsp delivers the answer, so a test that goes on to save again answers
// first.
class FrontdeskDeviceConfigCountingTest : public DevconfigDialogFixture {
 protected:
  void SetUp() override {
    DevconfigDialogFixture::SetUp();
    BindShown(L"Counter", "SNCOUNT", CDeviceConfigDlg::kKeliuPage);
  }
  void Registered() {
    // Files the channel under its serial, which is how the page gets the store, device and channel
    // numbers for the snapshot request. Kept out of SetUp so that a test can start with an unknown
    // device.
    SdkChannelInfo record{};
    record.nStoreId = 12;
    record.nDeviceAutoId = 345;
    record.nChannelId = 1;
    std::strcpy(record.achSerial, "SNCOUNT");
    hub().device().channels["SNCOUNT"] = record;
  }
  // Calling this without using the result is enough to put an empty record in place for a type, as
  // some tests do.
  SdkDeviceSettingParam& Answer(int type) { return hub().device().settingAnswers[type]; }
  const std::vector<SdkDeviceSettingParam>& Writes() { return hub().device().settingWrites; }
  // Asks for a group and answers the read as supported.
  void LoadGroup(int group) {
    // The group's read becomes the dialog's current request, which is then answered as itself. The
    // records must be stored before this call.
    dlg_->keliuPage().LoadKeliuGroup(group);
    ASSERT_TRUE(dlg_->OnCapabilityRsp(true, dlg_->currentRequest()));
    vexwin32::headless::PumpUntilIdle();
  }
  // The area group with its snapshot arrived.
  void LoadAreas(const char* firmware) {
    // The order matters: registry, firmware text and area record are ready before the load,
    // because the load judges the firmware and asks for the snapshot. The picture message with 0
    // then reports success and reveals the group, and the layout update gives its controls the
    // places that clicks need.
    Registered();
    std::strcpy(Answer(emSettingDeviceVersion).value.achText, firmware);
    Answer(emSettingKeliuArea);
    LoadGroup(CKeliuConfigPage::kKeliuAreaGroup);
    SendMessageW(dlg_->GetHWND(), WM_UI_KELIU_PICTURE, 0, 0);
    dlg_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
  }
  bool Selected(const wchar_t* name) {
    auto* option = dynamic_cast<DirectUICore::COptionUI*>(Control(name));
    return option && option->IsSelected();
  }
  // Focus into the edit, then away: the edit hears its focus loss.
  void LeaveWith(const wchar_t* edit, const wchar_t* text) {
    // The text is set before the edit gets the focus, and the second click takes the focus away.
    // That click must hit a different edit, so etKLAreaIou, the usual target, is left by way of
    // etKLMinMoveDistance.
    Control(edit)->SetText(text);
    ASSERT_TRUE(ui().Click(edit));
    ASSERT_TRUE(ui().Click(std::wstring(edit) == L"etKLAreaIou" ? L"etKLMinMoveDistance" : L"etKLAreaIou"));
  }
};

struct FirmwareCase {
  const char* version;
  bool drawing;
  bool optional;
};

TEST_F(FrontdeskDeviceConfigCountingTest, TheFirmwareDecidesTheNonDetectionAreasAndTheOptionalEnteringArea) {
  // Drawing starts with 3.12.17. The optional entering area starts with 3.13.5 in the 3.13 line
  // and again with 3.15.5 in the 3.15 line, so 3.15.4 lacks it although it is newer than 3.13.5.
  // Parts are compared as numbers from the left: 2.99.99 stays below 3.12.17 and a bare 4 lies
  // above it. A missing part counts low, so 3.12 is refused, as are an empty text and one without
  // numbers.
  const FirmwareCase cases[] = {{"3.12.16", false, false}, {"3.12.17", true, false}, {"3.13.4", true, false},
                                {"3.13.5", true, true},    {"3.15.4", true, false},  {"3.15.5", true, true},
                                {"3.16", true, true},      {"4", true, true},        {"2.99.99", false, false},
                                {"3.12", false, false},    {"", false, false},       {"v.x", false, false}};
  for (const FirmwareCase& c : cases) {
    SCOPED_TRACE(c.version);
    // The rule is checked on its own first and then through the page, so a failure tells whether
    // the decision or its display is wrong.
    const KeliuFirmwareRule rule = DecideKeliuFirmwareRule(c.version);
    EXPECT_EQ(rule.drawingAllowed, c.drawing);
    EXPECT_EQ(rule.enteringOptional, c.optional);
    LoadAreas(c.version);
    EXPECT_EQ(Enabled(L"BtnKLNondetectAdd"), c.drawing);
    EXPECT_EQ(dlg_->keliuPage().keliuArea()->entryOptional(), c.optional ? 1 : 0);
    EXPECT_EQ(Text(L"VtKLDraweTips"), LangText(c.optional ? "STRING_DRAW_TIPS2" : "STRING_DRAW_TIPS1"));
    EXPECT_EQ(Control(L"KLDeviceVersionTip")->GetToolTip(),
              LangFormatText("STRING_KELIU_FIRMWARE_TIP", vexbase::Utf8ToWide(c.version)));
  }
}

// Pixels of a shown control near a colour (each channel within 40), its
// window painted first.
int PixelsNear(vexuidriver::UiDriver& ui, DirectUICore::CControlUI* control, uint32_t colour) {
  const HWND window = control->GetManager()->GetPaintWindow();
  ui.Pixel(window, 0, 0);  // paints the window
  VexPixelBuffer buffer{};
  // -1 cannot be mistaken for a count, and it fails the greater-than checks of the caller.
  if (!VexGetWindowPixels(window, &buffer) || !buffer.pixels) return -1;
  const RECT place = control->GetPos();
  int near = 0;
  // The control's rectangle is cut to the buffer, since a control reaching past the window would
  // otherwise be read outside the pixels.
  for (int y = std::max<int>(place.top, 0); y < std::min<int>(place.bottom, buffer.height); ++y) {
    for (int x = std::max<int>(place.left, 0); x < std::min<int>(place.right, buffer.width); ++x) {
      // The stride is in bytes and a pixel takes four, so a quarter of it is the step from one row
      // to the next.
      const uint32_t pixel = buffer.pixels[static_cast<size_t>(y) * (buffer.strideBytes / 4) + static_cast<size_t>(x)];
      bool close = true;
      // Compares the three colour bytes at shifts 0, 8 and 16 and leaves the top byte out. The
      // tolerance lets blended edges count: 0x20 against 0x0D differs by 19 and is near, 0x40
      // differs by 51 and is not.
      for (int shift : {0, 8, 16}) close = close && std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) <= 40;
      near += close ? 1 : 0;
    }
  }
  return near;
}

// The selected group's button reads white on the selected orange, as the
// dialog's own page buttons do.
TEST_F(FrontdeskDeviceConfigCountingTest, TheSelectedGroupsNameReadsWhiteOnOrange) {
  ASSERT_NO_FATAL_FAILURE(LoadAreas("3.12.17"));
  DirectUICore::CControlUI* selected = Control(L"BtnKeliuAreaCfg");
  ASSERT_TRUE(Shown(L"BtnKeliuAreaCfg"));
  ASSERT_FALSE(selected->IsEnabled()) << "the selected group's button";
  const RECT place = selected->GetPos();
  // More than half of the button must be orange, which leaves room for the name and its soft
  // edges; for the thin letters a low count of white pixels is enough.
  const int area = (place.right - place.left) * (place.bottom - place.top);
  EXPECT_GT(PixelsNear(ui(), selected, 0xFFFF860D), area / 2) << "the selected look";
  EXPECT_GT(PixelsNear(ui(), selected, 0xFFFFFFFF), 20) << "the group's name in white";
}

TEST_F(FrontdeskDeviceConfigCountingTest, TheAreaGroupIsShownOnlyWhenItsSnapshotArrives) {
  // Not in the registry: no snapshot, the page keeps loading.
  Answer(emSettingKeliuArea);
  LoadGroup(CKeliuConfigPage::kKeliuAreaGroup);
  EXPECT_TRUE(hub().device().screenshots.empty());
  EXPECT_TRUE(Shown(L"KLTipPage"));
  EXPECT_EQ(Text(L"KLTipContent"), LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  const DeviceSettingView& read = hub().device().settingReads.back();
  EXPECT_EQ(read.nKind, 14);
  EXPECT_EQ(read.wOption, 8) << "the capability word";

  // Registered: the old snapshot goes, a new one is asked for by ids.
  Registered();
  // The name is built from store, device and channel number, so it is known before any snapshot is
  // asked for.
  const std::string path = dlg_->keliuPage().KeliuSnapshotPath();
  EXPECT_EQ(path, hub().config().GetPlayPicPath() + "keliu_12_345_1.jpg");
  // fopen creates a file but not its folder, so the folder is made first. The planted file lets
  // the test see that the page deletes it before asking for a new picture.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("old picture", old);
  std::fclose(old);
  SdkSettingKeliuAreaLayout& areas = Answer(emSettingKeliuArea).keliuArea;
  areas.nPointCount = 12;
  // The record claims 12 points, more than an area can have, but the loop fills no more than
  // kRulePoints so that the array is not overrun.
  for (int i = 0; i < kRulePoints; ++i) areas.point_list[i] = {static_cast<int16_t>(10 * i), 500};
  // The regions count from 0 and the rows from 1: index 1 is the row HtKLNondetectArea2, the one
  // expected to show later.
  areas.anRegionCount[1] = 3;
  std::strcpy(Answer(emSettingDeviceVersion).value.achText, "3.12.17");
  LoadGroup(CKeliuConfigPage::kKeliuAreaGroup);
  ASSERT_EQ(hub().device().screenshots.size(), 1u);
  EXPECT_EQ(hub().device().screenshots[0].device_auto_id, 345);
  EXPECT_EQ(hub().device().screenshots[0].channel_id, 1);
  EXPECT_STREQ(hub().device().screenshots[0].device_sn, "SNCOUNT");
  EXPECT_EQ(std::string(hub().device().screenshots[0].achPicturePath), path);
  // Opening for reading gives null once the file is gone.
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr) << "the earlier snapshot was deleted";
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->tipText(), LangText("STRING_PICTURE_LOADING"));
  EXPECT_FALSE(Control(L"BtnKLAreaParamSave")->IsMouseEnabled()) << "frozen until the picture";
  EXPECT_FALSE(Shown(L"VtKeliuAreaCfg"));

  // 0 reports that the picture arrived; the 3 sent further down reports a failure.
  SendMessageW(dlg_->GetHWND(), WM_UI_KELIU_PICTURE, 0, 0);
  EXPECT_TRUE(Shown(L"VtKeliuAreaCfg"));
  EXPECT_FALSE(Shown(L"KLTipPage"));
  EXPECT_FALSE(Enabled(L"BtnKeliuAreaCfg")) << "the selected look";
  EXPECT_TRUE(Control(L"BtnKLAreaParamSave")->IsMouseEnabled());
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->imageFile(), vexbase::Utf8ToWide(path));
  // The drawing control counts by tag: 1 to 5 are the non-detection rows, 6 is the outside area
  // and 7 the inside one.
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->PointCount(6), 10) << "a count of 12 is read as 10";
  // The outside area has loaded points, so its option offers to redraw; the inside one is empty
  // and offers a first drawing.
  EXPECT_EQ(Control(L"OpKLOutsideDraw")->GetToolTip(), LangText("STRING_KELIU_REDRAW"));
  EXPECT_EQ(Control(L"OpKLInsideDraw")->GetToolTip(), LangText("STRING_DRAW_AREA"));
  EXPECT_TRUE(Shown(L"HtKLNondetectArea2"));
  EXPECT_FALSE(Shown(L"HtKLNondetectArea1"));
  EXPECT_EQ(Control(L"BtnKLNondetectAdd")->GetToolTip(), LangText("STRING_ADD_NONDETECTION_AREA"));

  // A later snapshot that fails keeps the group usable with its tip.
  ASSERT_TRUE(ui().Click(L"BtnKLSnapshot"));
  // The same failure has two outcomes. Here the group is already shown and stays usable, while
  // further down it comes during a load and ends on the tip page.
  SendMessageW(dlg_->GetHWND(), WM_UI_KELIU_PICTURE, 3, 0);
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->tipText(), LangText("STRING_PICTURE_LOAD_FAIL"));
  EXPECT_TRUE(Shown(L"VtKeliuAreaCfg"));
  EXPECT_TRUE(Control(L"BtnKLAreaParamSave")->IsMouseEnabled());

  // A failed snapshot while loading: the device cannot be set.
  LoadGroup(CKeliuConfigPage::kKeliuAreaGroup);
  SendMessageW(dlg_->GetHWND(), WM_UI_KELIU_PICTURE, 3, 0);
  EXPECT_TRUE(Shown(L"KLTipPage"));
  EXPECT_EQ(Text(L"KLTipContent"), LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", L"Counter"));
}

TEST_F(FrontdeskDeviceConfigCountingTest, NonDetectionRowsAreAddedUpToFiveAndDeletedOnlyAfterOk) {
  LoadAreas("3.13.5");
  for (int click = 1; click <= 5; ++click) {
    ASSERT_TRUE(ui().Click(L"BtnKLNondetectAdd"));
    EXPECT_TRUE(Shown((L"HtKLNondetectArea" + std::to_wstring(click)).c_str()));
    EXPECT_EQ(dlg_->keliuPage().keliuSelectedTag(), click) << "the new row is selected";
  }
  // The tooltip announces the limit as soon as the fifth row is there, but the button is disabled
  // only by the click that goes beyond it.
  EXPECT_EQ(Control(L"BtnKLNondetectAdd")->GetToolTip(), LangText("STRING_KELIU_LIMIT_REACHED"));
  EXPECT_TRUE(Enabled(L"BtnKLNondetectAdd"));
  ASSERT_TRUE(ui().Click(L"BtnKLNondetectAdd"));
  EXPECT_FALSE(Enabled(L"BtnKLNondetectAdd")) << "the sixth click";

  const SdkSettingPoint corners[] = {{100, 100}, {200, 100}, {150, 200}};
  // The setter takes the region's index from 0 and PointCount the tag from 1, so index 2 here and
  // tag 3 below are the same row.
  dlg_->keliuPage().keliuArea()->SetNondetectPoints(2, corners, 3);
  // The delete question opens while the click is handled, so its answer is queued first: 2 cancels
  // and keeps row and outline, 1 confirms.
  ui().AnswerModal(2);
  ASSERT_TRUE(ui().Click(L"BtnKLNondetectClear3"));
  EXPECT_TRUE(Shown(L"HtKLNondetectArea3")) << "cancelled";
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->PointCount(3), 3);
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnKLNondetectClear3"));
  EXPECT_FALSE(Shown(L"HtKLNondetectArea3"));
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->PointCount(3), 0);
  EXPECT_TRUE(Enabled(L"BtnKLNondetectAdd"));
  EXPECT_EQ(Control(L"BtnKLNondetectAdd")->GetToolTip(), LangText("STRING_ADD_NONDETECTION_AREA"));
  // Rows 1, 2, 4 and 5 are showing, so the gap at 3 is filled before anything else.
  ASSERT_TRUE(ui().Click(L"BtnKLNondetectAdd"));
  EXPECT_TRUE(Shown(L"HtKLNondetectArea3")) << "the lowest hidden row";
}

TEST_F(FrontdeskDeviceConfigCountingTest, RowsSelectAndDrawOptionsWaitOneAtATime) {
  LoadAreas("3.16");
  // The second click on the selected row undoes the first, which brings the tag back to 0. The
  // later pair of clicks goes to two different rows and so moves the selection instead.
  ASSERT_TRUE(ui().Click(L"LbKLInsideArea"));
  ASSERT_TRUE(ui().Click(L"LbKLInsideArea"));
  EXPECT_EQ(dlg_->keliuPage().keliuSelectedTag(), 0) << "the same row twice";
  EXPECT_EQ(Control(L"HtKLInsideArea")->GetBorderColor(), 0xFFFEE6CFu);
  ASSERT_TRUE(ui().Click(L"LbKLInsideArea"));
  ASSERT_TRUE(ui().Click(L"LbKLOutsideArea"));
  EXPECT_EQ(dlg_->keliuPage().keliuSelectedTag(), 6);
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->selectedArea(), 6);
  EXPECT_EQ(Control(L"HtKLOutsideArea")->GetBorderColor(), 0xFFFF860Du);
  EXPECT_EQ(Control(L"HtKLInsideArea")->GetBorderColor(), 0xFFFEE6CFu);

  const SdkSettingPoint outside[] = {{100, 100}, {500, 100}, {300, 400}};
  // The area gets points first, otherwise the count of 0 after the click would prove nothing.
  dlg_->keliuPage().keliuArea()->SetOutsidePoints(outside, 3);
  ASSERT_TRUE(ui().Click(L"OpKLOutsideDraw"));
  EXPECT_EQ(dlg_->keliuPage().keliuDrawingTag(), 6);
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->drawingArea(), 6);
  EXPECT_EQ(dlg_->keliuPage().keliuArea()->PointCount(6), 0) << "drawn anew";
  EXPECT_EQ(Control(L"OpKLOutsideDraw")->GetToolTip(), LangText("STRING_WAIT_DRAW"));
  // Starting a second drawing ends the first. The outside option goes back to offering a first
  // drawing, not a redraw, because its points were dropped when its own drawing began.
  ASSERT_TRUE(ui().Click(L"OpKLInsideDraw"));
  EXPECT_EQ(dlg_->keliuPage().keliuDrawingTag(), 7);
  EXPECT_EQ(Control(L"OpKLOutsideDraw")->GetBorderColor(), 0xFFFFFFFFu);
  EXPECT_EQ(Control(L"OpKLOutsideDraw")->GetToolTip(), LangText("STRING_DRAW_AREA"));
  // A second click on the waiting option gives the drawing up.
  ASSERT_TRUE(ui().Click(L"OpKLInsideDraw"));
  EXPECT_EQ(dlg_->keliuPage().keliuDrawingTag(), 0);
}

TEST_F(FrontdeskDeviceConfigCountingTest, AnAreaSaveWritesTheValidatedBlocksAndAnInvalidOneOnlyTells) {
  LoadAreas("3.13.5");
  // Nothing has been drawn yet. This firmware lets the entering area be left out, but the outside
  // area is still required.
  ASSERT_TRUE(ui().Click(L"BtnKLAreaParamSave"));
  EXPECT_TRUE(Writes().empty()) << "no outside area";
  // The inside area sticks out above the outside one, from y 50 against 100, and the third outline
  // lies apart from both; the save accepts this arrangement.
  const SdkSettingPoint outside[] = {{100, 100}, {500, 100}, {500, 400}, {100, 400}};
  const SdkSettingPoint inside[] = {{200, 50}, {450, 50}, {450, 300}, {200, 300}};
  const SdkSettingPoint free[] = {{600, 600}, {700, 600}, {650, 700}};
  dlg_->keliuPage().keliuArea()->SetOutsidePoints(outside, 4);
  dlg_->keliuPage().keliuArea()->SetInsidePoints(inside, 4);
  dlg_->keliuPage().keliuArea()->SetNondetectPoints(4, free, 3);
  ASSERT_TRUE(ui().Click(L"BtnKLAreaParamSave"));
  ASSERT_EQ(Writes().size(), 1u);
  const SdkDeviceSettingParam& sent = Writes().back();
  EXPECT_EQ(sent.emType, static_cast<uint32_t>(emSettingKeliuArea));
  EXPECT_EQ(sent.dwStoreId, 12);
  const SdkSettingKeliuAreaLayout& a = sent.keliuArea;
  EXPECT_EQ(a.nPointCount, 4);
  EXPECT_EQ(a.point_list[2].pos_x, 500);
  EXPECT_EQ(a.point_list[2].pos_y, 400);
  EXPECT_EQ(a.nPointCount2, 4);
  // Index 4 is the fifth row, which is the one expected to be shown after the answer.
  EXPECT_EQ(a.anRegionCount[4], 3);
  EXPECT_EQ(a.non_check_point[4][2].pos_y, 700);
  int16_t raw[2] = {};
  // Reads the bytes as the device would. A point is two int16 values, 4 bytes, so the added 4
  // skips point 0 and lands on point 1 of the inside area, (450,50).
  std::memcpy(raw, reinterpret_cast<const uint8_t*>(&a) + offsetof(SdkSettingKeliuAreaLayout, point_list2) + 4, 4);
  EXPECT_EQ(raw[0], 450) << "int16 x then y";
  EXPECT_EQ(raw[1], 50);
  EXPECT_FALSE(Control(L"KLAreaDraw")->IsMouseEnabled()) << "frozen until the answer";

  // The device is played by returning the record that was sent; this both unfreezes the drawing
  // and makes the sent areas the page's loaded value.
  SdkDeviceSettingParam echo = sent;
  ASSERT_TRUE(dlg_->OnParamRsp(&echo, 0));
  EXPECT_TRUE(Control(L"KLAreaDraw")->IsMouseEnabled());
  EXPECT_EQ(dlg_->ValueOf(emSettingKeliuArea)->keliuArea.anRegionCount[4], 3);
  EXPECT_TRUE(Shown(L"HtKLNondetectArea5"));
}

struct ClampCase {
  const wchar_t* edit;
  const wchar_t* typed;
  const wchar_t* shown;
};

TEST_F(FrontdeskDeviceConfigCountingTest, ParameterEditsAreClampedWhenTheyLoseFocus) {
  Answer(emSettingKeliuIpcParam).keliuIpc.current = SdkKeliuIpcValues{30, 1, 6, 75, 80, {}, 0.2f, 1, 1};
  LoadGroup(CKeliuConfigPage::kKeliuIpcGroup);
  // An emptied edit falls to its lowest value, and 5 is raised to 50. The overlap keeps one
  // decimal, so 0.27 becomes 0.3, and it stops at 1.0. The 250 stays as typed although the hint
  // names 200 as the limit: that upper bound is applied when saving.
  const ClampCase cases[] = {{L"etKLMinMoveDistance", L"", L"10"}, {L"etKLMinMoveDistance", L"250", L"250"},
                             {L"etKLReidThresold", L"5", L"50"},   {L"etKLMinAliveTime", L"", L"0"},
                             {L"etKLMinFrameCount", L"7", L"7"},   {L"etKLAreaIou", L"0.27", L"0.3"},
                             {L"etKLAreaIou", L"1.5", L"1.0"},     {L"etKLAreaIou", L"", L"0.0"}};
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.edit[4]) << " " << c.typed);
    LeaveWith(c.edit, c.typed);
    EXPECT_EQ(Text(c.edit), c.shown);
  }
  wchar_t hint[96] = {};
  // The hint is built from the loaded value 30 and the range 10 to 200.
  std::swprintf(hint, std::size(hint), LangText("STRING_INPUT_NUM_FORMAT_TIP").c_str(), 30, 10, 200);
  EXPECT_EQ(Text(L"lbKLMinMoveDistance"), hint);
}

TEST_F(FrontdeskDeviceConfigCountingTest, TheCameraParametersShowAndSaveOnlyTheShownSubPagesChanges) {
  struct JudgeCase {
    int16_t ass;
    const char* labelKey;
    bool selected;
  };
  // 0 and 2 both read as strict and 1 as loose. The loose round comes last because the rest of the
  // test goes on with its record and later switches it to strict.
  for (const JudgeCase& c : {JudgeCase{0, "STRING_KELIU_STRICT", true}, JudgeCase{2, "STRING_KELIU_STRICT", true},
                             JudgeCase{1, "STRING_KELIU_LOOSE", false}}) {
    Answer(emSettingKeliuIpcParam).keliuIpc.current = SdkKeliuIpcValues{30, 1, 6, 75, 80, {}, 0.2f, 2, c.ass};
    LoadGroup(CKeliuConfigPage::kKeliuIpcGroup);
    EXPECT_EQ(Text(L"lbKLEntryJudge"), LangText(c.labelKey)) << c.ass;
    EXPECT_EQ(Selected(L"BtnKLEntryJudgeSwitch"), c.selected) << c.ass;
  }
  EXPECT_TRUE(Shown(L"VtKLIpcParamCfg"));
  EXPECT_TRUE(Shown(L"VtKLAlgorithmCfg"));
  EXPECT_FALSE(Enabled(L"BtnIpcParamCfg"));
  EXPECT_FALSE(Enabled(L"BtnKLAlgorithmCfg"));
  EXPECT_EQ(hub().device().settingReads.back().nKind, 15);
  EXPECT_EQ(Text(L"etKLMinMoveDistance"), L"30");
  EXPECT_EQ(Text(L"etKLAreaIou"), L"0.2");

  // The edits are compared with the loaded values, and without a difference no record is sent.
  ASSERT_TRUE(ui().Click(L"BtnKLIpcParamSave"));
  EXPECT_TRUE(Writes().empty()) << "nothing changed";
  Control(L"etKLAreaIou")->SetText(L"0.3");
  Control(L"etKLMinMoveDistance")->SetText(L"");
  ASSERT_TRUE(ui().Click(L"BtnKLIpcParamSave"));
  ASSERT_EQ(Writes().size(), 1u);
  // The record carries two sets: current repeats what was loaded and wanted holds the edits. This
  // reference is used up before the next save, which may move the list's elements.
  const SdkSettingKeliuIpcLayout& ipc = Writes().back().keliuIpc;
  EXPECT_EQ(Writes().back().emType, static_cast<uint32_t>(emSettingKeliuIpcParam));
  EXPECT_FLOAT_EQ(ipc.current.overlap, 0.2f);
  EXPECT_FLOAT_EQ(ipc.wanted.overlap, 0.3f);
  EXPECT_EQ(ipc.wanted.dis, 30) << "an empty edit keeps the loaded value";
  EXPECT_EQ(ipc.wanted.pic_num, ipc.current.pic_num);
  EXPECT_FALSE(Control(L"BtnKLIpcParamSave")->IsMouseEnabled());

  // The answer takes only the value its endpoint wrote.
  SdkDeviceSettingParam echo = Writes().back();
  // The two values differ from both what was loaded and what was sent, so it is plain which one
  // the page took over: 3 is accepted and 99 is not.
  echo.keliuIpc.wanted.pic_num = 3;
  echo.keliuIpc.wanted.dis = 99;
  ASSERT_TRUE(dlg_->OnParamRsp(&echo, 0));
  EXPECT_EQ(dlg_->ValueOf(emSettingKeliuIpcParam)->keliuIpc.current.pic_num, 3);
  EXPECT_EQ(dlg_->ValueOf(emSettingKeliuIpcParam)->keliuIpc.current.dis, 30);
  EXPECT_TRUE(Control(L"BtnKLIpcParamSave")->IsMouseEnabled());

  Control(L"etKLMinMoveDistance")->SetText(L"300");
  ASSERT_TRUE(ui().Click(L"BtnKLIpcParamSave"));
  ASSERT_EQ(Writes().size(), 2u);
  // 300 is cut to 200 here, where leaving the edit would not lower it.
  EXPECT_EQ(Writes().back().keliuIpc.wanted.dis, 200) << "above the range on save";
  ASSERT_TRUE(dlg_->OnParamRsp(&Writes().back(), 0));

  // Switching the sub-page changes what the save looks at: from here on the upload count is
  // compared and sent.
  ASSERT_TRUE(ui().Click(L"BtnKLUploadRule"));
  EXPECT_TRUE(Shown(L"HtKLUploadRule"));
  EXPECT_FALSE(Shown(L"VtKLAlgorithmCfg"));
  Control(L"etKLTrackUploadCount")->SetText(L"0");
  ASSERT_TRUE(ui().Click(L"BtnKLIpcParamSave"));
  ASSERT_EQ(Writes().size(), 3u);
  // 0 is raised to the lowest count of 1, while current still carries the 3 taken from the answer.
  EXPECT_EQ(Writes().back().keliuIpc.wanted.pic_num, 1);
  EXPECT_EQ(Writes().back().keliuIpc.current.pic_num, 3);

  // The third save froze the controls, so it has to be answered before the next click on save can
  // work.
  dlg_->OnParamRsp(&echo, 0);
  ASSERT_TRUE(ui().Click(L"BtnKLEntryJudge"));
  // The loaded value is 1, loose, so one click turns it to strict. It is sent as 0, although a
  // loaded 2 is shown as strict as well.
  ASSERT_TRUE(ui().Click(L"BtnKLEntryJudgeSwitch"));
  EXPECT_EQ(Text(L"lbKLEntryJudge"), LangText("STRING_KELIU_STRICT"));
  ASSERT_TRUE(ui().Click(L"BtnKLIpcParamSave"));
  ASSERT_EQ(Writes().size(), 4u);
  EXPECT_EQ(Writes().back().keliuIpc.wanted.ass, 0) << "strict";
  EXPECT_EQ(Writes().back().keliuIpc.current.ass, 1);
}

TEST_F(FrontdeskDeviceConfigCountingTest, TheCloudFilterIsWrittenOnlyWhenChanged) {
  Answer(emSettingKeliuCloudParam).value.nValue = 0;
  LoadGroup(CKeliuConfigPage::kKeliuCloudGroup);
  EXPECT_EQ(hub().device().settingReads.back().nKind, 16);
  EXPECT_TRUE(Shown(L"VtKLCloudParamCfg"));
  EXPECT_FALSE(Selected(L"BtnKLHumanFilterSwitch"));
  // The switch still matches the loaded 0, so this save sends nothing; after one click it differs
  // and goes out as 1.
  ASSERT_TRUE(ui().Click(L"BtnKLCloudParamSave"));
  EXPECT_TRUE(Writes().empty());
  ASSERT_TRUE(ui().Click(L"BtnKLHumanFilterSwitch"));
  ASSERT_TRUE(ui().Click(L"BtnKLCloudParamSave"));
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes().back().emType, static_cast<uint32_t>(emSettingKeliuCloudParam));
  EXPECT_EQ(Writes().back().value.nValue, 1);

  // A device without the setting: the page says so.
  dlg_->keliuPage().LoadKeliuGroup(CKeliuConfigPage::kKeliuCloudGroup);
  // false plays a device that does not know the setting, so no values are loaded and the tip takes
  // the group's place.
  ASSERT_TRUE(dlg_->OnCapabilityRsp(false, dlg_->currentRequest()));
  EXPECT_TRUE(Shown(L"KLTipPage"));
  EXPECT_EQ(Text(L"KLTipContent"), LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", L"Counter"));
}

}  // namespace
