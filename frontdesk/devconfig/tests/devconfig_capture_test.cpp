// The drawing pages of the device configuration dialog on the fake
// business layer: the face capture rule and the carport rectangle as the
// device module receives them, the parking names, the face cell's reports,
// and the human detection page's widget buttons, Ctrl selection and area
// saves (y sent from the bottom).
#include <vexor/directui/button.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <apigate/car_license_api.h>
#include <apigate/widget_records.h>
#include <vexor/base/text.h>

#include <cstring>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "devconfig/tests/devconfig_dlg_fixture.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

namespace {

// The tests fill the fake hub with setting answers, open the dialog on one page and answer its
// outstanding read through OnCapabilityRsp, so the page loads from the prepared record. They then
// act through clicks, keys, window messages or by writing the overlay's shape fields directly, and
// compare the dialog's controls or the records the fake device collected. An answer has to be
// stored before the read is answered, and a modal answer queued before the click that opens the
// box. The human detection fixture builds on the face capture one, adding a scene list whose
// widgets are read one at a time.
constexpr int kStreamPage = 0;

// Shared by the face capture and human detection tests, since both draw on the same overlay of the
// dialog. Shapes are written into the overlay rather than dragged with the mouse, so the
// coordinates under test are exact.
class FrontdeskDeviceConfigCaptureTest : public DevconfigDialogFixture {
 protected:
  // The function result is scripted first so that it is in place if the binding asks for it. A
  // fatal assertion leaves just the function it stands in, which is why the nested call is
  // wrapped.
  void Bind(int page) {
    hub().Script("HubletQzSdk.GetDeviceFunctionUser", 2);
    ASSERT_NO_FATAL_FAILURE(BindShown(L"Door camera", "SNCAPTURE", page));
  }
  // Plays the device's reply by handing the dialog its own current request back, so the reply
  // matches the read the page is waiting for. Records the page should show must be set through
  // Answer before this call.
  void LoadPage(int page) {
    ASSERT_NO_FATAL_FAILURE(Bind(page));
    ASSERT_TRUE(dlg_->OnCapabilityRsp(true, dlg_->currentRequest()));
    vexwin32::headless::PumpUntilIdle();
  }
  // Hands out the fake's own record by reference, so a test edits the coming answer in place.
  SdkDeviceSettingParam& Answer(int type) { return hub().device().settingAnswers[type]; }
  // This is the live list: a reference to its last record holds only until the next save, because
  // a growing vector may move its elements.
  const std::vector<SdkDeviceSettingParam>& Writes() { return hub().device().settingWrites; }
  CCellWnd& Overlay() { return *dlg_->overlay(); }
  // A cell of the dialog plays: the player module has its record.
  void Playing(const wchar_t* cellName) {
    // The cast gives null for a missing control or one of another type, and the assertion stops
    // before GetHWND is called on it. The play state is filed under the cell's window handle; its
    // 1920 by 1080 comes back as the picture size in the human area saves.
    auto* cell = dynamic_cast<CDeviceWndUI*>(Control(cellName));
    ASSERT_NE(cell, nullptr);
    PlayWndInfo state{};
    state.hWnd = 1;
    state.nVideoWidth = 1920;
    state.nVideoHeight = 1080;
    hub().qzsdk().playStates[cell->GetHWND()] = state;
  }
  // Replaces the drawn outline. The count goes back to 0 before the points are appended, otherwise
  // they would extend the shape left by the previous step.
  void SetPolygon(std::initializer_list<AreaPoint> points, int mode) {
    Overlay().mode = mode;
    Overlay().pointCount = 0;
    for (AreaPoint p : points) Overlay().AppendPoint(p);
  }
  bool Selected(const wchar_t* name) {
    auto* option = dynamic_cast<DirectUICore::COptionUI*>(Control(name));
    return option && option->IsSelected();
  }
  // A name that is not an option is passed over silently, so a renamed control would show up only
  // in the expectations that follow.
  void Tick(const wchar_t* name, bool on) {
    if (auto* option = dynamic_cast<DirectUICore::COptionUI*>(Control(name))) option->Selected(on, false);
  }
};

// One round of the face save: what the device reported, what was drawn, and what must be sent.
// linesEcho, faceMode and passSwitch go into bSetFmixRule, wAlgType and pass_store_switch of the
// loaded record; points says how many of the four corners are drawn.
struct FaceSaveCase {
  const char* what;
  uint8_t linesEcho;
  int16_t faceMode;
  int32_t passSwitch;
  int points;
  // The entry line as drawn, written to the overlay's line1; four zeros stand for no line drawn.
  CCellWnd::AreaLine drawnEntry;
  int32_t wantCount;
  SdkSettingPoint wantEntry[2];
  SdkSettingPoint wantPass[2];
};

// Runs the whole load, draw and save path for five combinations, because the lines sent depend on
// the echo flag, the mode, the pass switch and whether an entry line was drawn.
TEST_F(FrontdeskDeviceConfigCaptureTest, TheFaceCaptureSaveCarriesTheEchoPointsPupilLineAndLevelLines) {
  // Levelling gives the second end the first end's y. In row two the drawn (100,300)-(600,500) is
  // sent as (100,300)-(600,300), and the loaded pass line ending at y 650 is sent with 700. Row
  // three has the pass switch off, so the pass line keeps 650 while the loaded entry line goes
  // from 450 to 400. In mode 2 the drawn line is ignored, and without the echo flag the lines go
  // out as zeros.
  const FaceSaveCase cases[] = {
      {"no line echo", 0, 7, 1, 4, {{100, 300}, {600, 500}}, 4, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
      {"lines echoed, mode 7: the drawn slanted entry goes level", 1, 7, 1, 3, {{100, 300}, {600, 500}}, 3,
       {{100, 300}, {600, 300}}, {{50, 700}, {900, 700}}},
      {"lines echoed, no entry drawn: the loaded one levelled", 1, 7, 0, 3, {{0, 0}, {0, 0}}, 3,
       {{20, 400}, {800, 400}}, {{50, 700}, {900, 650}}},
      {"lines echoed, another mode: loaded lines as they are", 1, 2, 1, 3, {{100, 300}, {600, 500}}, 3,
       {{20, 400}, {800, 450}}, {{50, 700}, {900, 650}}},
      {"two points are no area", 0, 7, 0, 2, {{0, 0}, {0, 0}}, 0, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
  };
  for (const FaceSaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are emptied because the rounds share one hub: an old answer would leak into the
    // next load, and an old write would break the count of exactly one.
    hub().device().settingAnswers.clear();
    hub().device().settingWrites.clear();
    SdkDeviceSettingParam& rule = Answer(emSettingFaceRule);
    rule.byReserved = 9;
    rule.bSetFmixRule = c.linesEcho;
    rule.wAlgType = c.faceMode;
    rule.faceRule.face_rule_switch = 1;
    rule.faceRule.pass_store_switch = c.passSwitch;
    rule.faceRule.pass_store_osd_switch = 5;
    rule.faceRule.pass_store_width_ratio_level = 6;
    rule.faceRule.in_store_lines[0] = {20, 400};
    rule.faceRule.in_store_lines[1] = {800, 450};
    rule.faceRule.pass_store_lines[0] = {50, 700};
    rule.faceRule.pass_store_lines[1] = {900, 650};
    LoadPage(CDeviceConfigDlg::kCaptureAreaPage);
    const AreaPoint corners[] = {{100, 100}, {500, 100}, {500, 600}, {100, 600}};
    Overlay().mode = kAreaModeFlow;
    Overlay().pointCount = 0;
    for (int i = 0; i < c.points; ++i) Overlay().AppendPoint(corners[i]);
    // x2 is 0 here, so the width sent cannot come from the rectangle. It comes from the edit: 384
    // pixels of a 1920-pixel picture are 384 * 1000 / 1920 = 200 area points.
    Overlay().rect = {300, 500, 0, 480};
    Overlay().line1 = c.drawnEntry;
    // No second line is drawn, so the pass line values expected below stem from the loaded pair.
    Overlay().line2 = {};
    Control(L"EditMumDistance")->SetText(L"384");
    ASSERT_TRUE(ui().Click(L"BtnCapAreaSave"));
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_EQ(Writes().size(), 1u);
    const SdkDeviceSettingParam& sent = Writes().back();
    EXPECT_EQ(sent.emType, static_cast<uint32_t>(emSettingFaceRule));
    EXPECT_EQ(sent.dwStoreId, 12);
    EXPECT_EQ(sent.dwDeviceAutoId, 345);
    EXPECT_EQ(sent.byReserved, 9) << "the three echoed values";
    EXPECT_EQ(sent.bSetFmixRule, c.linesEcho);
    EXPECT_EQ(sent.wAlgType, c.faceMode);
    EXPECT_EQ(sent.faceRule.face_rule_switch, 1);
    ASSERT_EQ(sent.faceRule.nPointCount, c.wantCount);
    uint32_t packed = 0;
    // Checks the byte layout and not just the fields: corner 1 is (500,100), which must read as
    // 100 * 65536 + 500 = 6554100. The guard skips the two-point round, where no points are sent.
    // memcpy reads the bytes without breaking the aliasing rules.
    if (c.wantCount > 1) {
      std::memcpy(&packed, &sent.faceRule.point_list[1], sizeof(packed));
      EXPECT_EQ(packed, (100u << 16) | 500u) << "x in the low 16 bits, y in the high";
    }
    EXPECT_EQ(sent.faceRule.inter_pupil_rect.x, 300);
    EXPECT_EQ(sent.faceRule.inter_pupil_rect.y, 500);
    EXPECT_EQ(sent.faceRule.inter_pupil_rect.width, 200) << "384 of 1920 pixels";
    EXPECT_EQ(sent.faceRule.inter_pupil_rect.height, 20) << "y1 less y2";
    // The loaded 5 is passed on only together with the lines; without the echo flag the switch
    // goes out as 0.
    EXPECT_EQ(sent.faceRule.pass_store_osd_switch, c.linesEcho ? 5 : 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(sent.faceRule.in_store_lines[i].pos_x, c.wantEntry[i].pos_x) << i;
      EXPECT_EQ(sent.faceRule.in_store_lines[i].pos_y, c.wantEntry[i].pos_y) << i;
      EXPECT_EQ(sent.faceRule.pass_store_lines[i].pos_x, c.wantPass[i].pos_x) << i;
      EXPECT_EQ(sent.faceRule.pass_store_lines[i].pos_y, c.wantPass[i].pos_y) << i;
    }
    EXPECT_FALSE(ui().Enabled(L"BtnCapAreaSave")) << "until the answer";
  }
}

// x1 = 900 and 384 pixels: the line is cut to the edge and the edit shows
// the room left in pixels, which the save reads back as the cut length.
TEST_F(FrontdeskDeviceConfigCaptureTest, ACutFaceWidthShowsTheRoomInPixelsAndSavesTheCutLine) {
  Answer(emSettingFaceRule).faceRule.face_rule_switch = 1;
  LoadPage(CDeviceConfigDlg::kCaptureAreaPage);
  // 384 pixels are 200 area points, and 900 + 200 = 1100 lies past the right edge at 1000. x2
  // therefore stops at 1000, which leaves 100 points, or 192 pixels. The starting x2 of 950 shows
  // that the value was really recomputed.
  Overlay().rect = {900, 200, 950, 200};
  Control(L"EditMumDistance")->SetText(L"384");
  // The click gives the edit the focus so that the Return key reaches it.
  ASSERT_TRUE(ui().Click(L"EditMumDistance"));
  ASSERT_TRUE(ui().Key(VK_RETURN));
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(Overlay().rect.x2, 1000);
  EXPECT_EQ(Overlay().mode, kAreaModeFlow);
  EXPECT_EQ(Text(L"EditMumDistance"), L"192") << "100 of 1000 on a 1920-pixel picture";
  ASSERT_TRUE(ui().Click(L"BtnCapAreaSave"));
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes().back().faceRule.inter_pupil_rect.width, 100);

  // Clearing empties the shapes and the width, and the save waits.
  ASSERT_TRUE(ui().Click(L"OpFaceClear"));
  EXPECT_EQ(Overlay().rect.x2, 0);
  EXPECT_EQ(Overlay().pointCount, 0);
  EXPECT_EQ(Text(L"EditMumDistance"), L"");
  EXPECT_FALSE(ui().Enabled(L"BtnCapAreaSave"));
  EXPECT_EQ(Control(L"OpFaceClear")->GetBorderColor(), 0xFFACE8FFu);
  // Choosing another tool moves the coloured border, so the one just left must turn white again.
  ASSERT_TRUE(ui().Click(L"OpFaceArea"));
  EXPECT_EQ(AreaDrawState::GetInstance()->tool, kAreaToolFourCorner);
  EXPECT_EQ(Control(L"OpFaceArea")->GetBorderColor(), 0xFFACE8FFu);
  EXPECT_EQ(Control(L"OpFaceClear")->GetBorderColor(), 0xFFFFFFFFu);
}

// value and kind are the two parameters of WM_UI_DEVICE_CELL_STATE. Kind 0 carries the drawn width
// in area points; kind 1 makes the page look at the overlay's outline again.
struct CellStateCase {
  WPARAM value;
  LPARAM kind;
  const wchar_t* shown;
};

TEST_F(FrontdeskDeviceConfigCaptureTest, TheFaceCellsReportsShowTheWidthAndEnableTheSaveOnceTheAreaCounts) {
  Answer(emSettingFaceRule).faceRule.face_rule_switch = 1;
  LoadPage(CDeviceConfigDlg::kCaptureAreaPage);
  // Area points become pixels of a 1920-wide picture: 500 gives 960, and 1 gives 1.92, which is
  // shown as 2, so the value is rounded and not cut off.
  for (const CellStateCase& c : {CellStateCase{500, 0, L"960"}, CellStateCase{1, 0, L"2"}}) {
    SendMessageW(dlg_->GetHWND(), WM_UI_DEVICE_CELL_STATE, c.value, c.kind);
    EXPECT_EQ(Text(L"EditMumDistance"), c.shown) << c.value;
    EXPECT_TRUE(ui().Enabled(L"EditMumDistance"));
  }
  // The outline has to be in place before the message goes out, because the page judges the
  // overlay as it stands when the message arrives. SendMessageW returns after the handling, so the
  // button can be checked at once.
  SetPolygon({{100, 100}, {400, 100}}, kAreaModeFlow);
  SendMessageW(dlg_->GetHWND(), WM_UI_DEVICE_CELL_STATE, 0, 1);
  EXPECT_FALSE(ui().Enabled(L"BtnCapAreaSave")) << "two points are no area";
  // Three points are the fewest that count as an area.
  SetPolygon({{100, 100}, {400, 100}, {300, 400}}, kAreaModeFlow);
  SendMessageW(dlg_->GetHWND(), WM_UI_DEVICE_CELL_STATE, 0, 1);
  EXPECT_TRUE(ui().Enabled(L"BtnCapAreaSave"));
}

// The carport capture and carport naming pages have tabs no camera's
// capabilities or user's rights show: no user reaches them.
TEST_F(FrontdeskDeviceConfigCaptureTest, NoCapabilityOrRightShowsTheCarportTabs) {
  // The four capability values are crossed with both answers to the role question, eight rounds in
  // all, with HasRight scripted to grant throughout.
  const int capabilities[] = {0, 1, 2, 8};
  for (int capability : capabilities) {
    for (int editor : {0, 1}) {
      SCOPED_TRACE(std::to_string(capability) + (editor ? " editor" : " viewer"));
      hub().Script("HubletQzSdk.GetDeviceFunctionUser", capability);
      hub().Script("HubletLogin.HasRight", 1);
      // BindShown is called directly because Bind would script the function result back to 2 and
      // undo the capability of this round.
      ASSERT_NO_FATAL_FAILURE(BindShown(L"Door camera", "SNCAPTURE", kStreamPage));
      hub().Script("HubletLogin.HasRole101", editor);
      // Runs after the role is scripted, so the tabs are judged with that answer in force.
      dlg_->ShowLoading(true);
      for (int page : kDevconfigHiddenPages) {
        EXPECT_FALSE(Shown(kDevconfigPageButtons[page])) << page;
        EXPECT_FALSE(ClickPageTab(page)) << page;
      }
      // The refused tab clicks must also leave the dialog on the page it was bound to.
      EXPECT_EQ(dlg_->currentPage(), 0);
    }
  }
}

// --- human detection

SdkWidgetSceneItem Scene(const std::string& code, const std::string& id, const std::string& title) {
  // The zeroed record and the copies of at most size - 1 bytes keep the texts terminated; anything
  // longer is cut. Note where the arguments go: id lands in achModelID, and that is the number the
  // page later asks the device for.
  SdkWidgetSceneItem item{};
  std::strncpy(item.achWidgetID, code.c_str(), sizeof(item.achWidgetID) - 1);
  std::strncpy(item.achModelID, id.c_str(), sizeof(item.achModelID) - 1);
  std::strncpy(item.achTitle, title.c_str(), sizeof(item.achTitle) - 1);
  return item;
}

// Adds the widget side of the page. Opening with scenes makes the first one current and asks for
// its settings, and a click on another button asks for that one's, so a test answers with
// AnswerWidget before it goes on to the next step.
class FrontdeskDeviceConfigHumanTest : public FrontdeskDeviceConfigCaptureTest {
 protected:
  void OpenWithScenes(size_t count, const std::string& firstCode = "2000001") {
    Bind(CDeviceConfigDlg::kHumanPage);
    hub().device().settingReads.clear();  // the stream read of the binding
    hub().main().widgetScenes.clear();
    // Scene i gets the number 100 + i, so a widget's button index can be told from the number
    // asked for. Only the first scene takes firstCode, since that is the one that becomes current.
    for (size_t i = 0; i < count; ++i) {
      hub().main().widgetScenes.push_back(Scene(i == 0 ? firstCode : "2000001", std::to_string(100 + i),
                                                "Widget " + std::to_string(i)));
    }
    SendMessageW(dlg_->GetHWND(), WM_UI_WIDGET_SCENE, 0, 0);
    vexwin32::headless::PumpUntilIdle();
  }
  // Counted on the shown page (the read answer shows it).
  int VisibleWidgets() {
    Control(L"SetPage")->SetVisible(true);
    int shown = 0;
    for (int i = 0; i < CHumanDetectPage::kWidgetButtons; ++i) shown += dlg_->humanPage().widgetButton(i)->IsVisible() ? 1 : 0;
    return shown;
  }
  std::string AskedWidget() {
    // The widget number travels as zero-terminated text in the read's client bytes. At least one
    // read must have been made, as back() needs an element.
    const DeviceSettingView& read = hub().device().settingReads.back();
    return std::string(reinterpret_cast<const char*>(read.abClient));
  }
  // A click on a widget button where it is drawn, Ctrl held or not.
  void ClickWidget(int index, bool ctrl) {
    // Ctrl goes down and is pumped through before the click so that the click sees it held, and is
    // released afterwards or later clicks would count as Ctrl clicks too. The click lands in the
    // middle of the button's rectangle, so the layout must be up to date.
    DirectUICore::CControlUI* button = dlg_->humanPage().widgetButton(index);
    const RECT pos = button->GetPos();
    if (ctrl) vexwin32::headless::InjectKey(dlg_->GetHWND(), VK_CONTROL, true);
    vexwin32::headless::PumpUntilIdle();
    ui().ClickAt(dlg_->GetPaintManager(), POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
    if (ctrl) vexwin32::headless::InjectKey(dlg_->GetHWND(), VK_CONTROL, false);
    vexwin32::headless::PumpUntilIdle();
  }
  // The read answer of the current widget.
  void AnswerWidget(int32_t areaId) {
    // The record is filled before the reply because the page takes the area id from it into the
    // widget selection. The layout is updated last so that the buttons have their places for the
    // next ClickWidget.
    SdkDeviceSettingParam& area = Answer(kSettingHumanArea);
    area.humanArea.area_id = areaId;
    area.humanArea.effect = 1;
    ASSERT_TRUE(dlg_->OnCapabilityRsp(true, dlg_->currentRequest()));
    dlg_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
  }
};

struct SceneListCase {
  size_t scenes;
  int shown;
  bool tip;
};

TEST_F(FrontdeskDeviceConfigHumanTest, TheSceneListFillsAtMost32ButtonsSizedByTheirNames) {
  // No scene, exactly as many as there are buttons, and eight too many: 40 scenes still show 32.
  const SceneListCase cases[] = {{0, 0, true}, {32, 32, false}, {40, 32, false}};
  for (const SceneListCase& c : cases) {
    SCOPED_TRACE(c.scenes);
    OpenWithScenes(c.scenes);
    EXPECT_EQ(VisibleWidgets(), c.shown);
    if (c.tip) {
      EXPECT_TRUE(Shown(L"TipPage"));
      EXPECT_EQ(Text(L"TipContent"), LangText("STRING_ERR_DESC_GNP_322"));
      EXPECT_TRUE(hub().device().settingReads.empty());
      // The checks below need a current widget and a read, and an empty list gives neither.
      continue;
    }
    EXPECT_EQ(dlg_->humanPage().currentWidget(), 0);
    ASSERT_EQ(hub().device().settingReads.size(), 1u);
    EXPECT_EQ(hub().device().settingReads.back().nKind, 10);
    EXPECT_EQ(AskedWidget(), "100") << "the first scene's number";
    // The tag holds the scene's number: button 31 carries 100 + 31 = 131.
    EXPECT_EQ(dlg_->humanPage().widgetButton(31)->GetTag(), 131u);
  }

  // The two names lie far on either side of the width limits, so both bounds are hit. The tooltip
  // must still give the long name in full.
  hub().main().widgetScenes = {Scene("2000001", "7", "A"), Scene("2000001", "8", std::string(200, 'W'))};
  SendMessageW(dlg_->GetHWND(), WM_UI_WIDGET_SCENE, 0, 0);
  EXPECT_EQ(dlg_->humanPage().widgetButton(0)->GetFixedWidth(), 120) << "a short name keeps the narrowest button";
  EXPECT_EQ(dlg_->humanPage().widgetButton(1)->GetFixedWidth(), 480) << "a very long one the widest";
  EXPECT_EQ(dlg_->humanPage().widgetButton(1)->GetToolTip(), vexbase::Utf8ToWide(std::string(200, 'W')));

  // The widget whose settings need no read answers at once.
  hub().device().settingReads.clear();
  // Only scene 0 has the code that needs no read, and being the current one it decides that the
  // device is not asked.
  OpenWithScenes(2, CHumanDetectPage::kSceneWithoutRead);
  EXPECT_TRUE(hub().device().settingReads.empty());
  EXPECT_EQ(dlg_->currentRequest().nKind, 10) << "taken as answered";
  // Its area is drawn in the app centre: the page says where, with a link,
  // and offers nothing to edit.
  EXPECT_FALSE(Shown(L"vtHD_Page"));
  EXPECT_TRUE(Shown(L"LbHD_TipContent"));
  EXPECT_EQ(Control(L"LbHD_TipContent")->GetText(), LangText("STRING_HUMAN_AREA_MOVED_TIP"));
  EXPECT_FALSE(Control(L"BtnHumanSave")->IsEnabled());
  EXPECT_FALSE(Control(L"ChkHuman")->IsEnabled());
}

TEST_F(FrontdeskDeviceConfigHumanTest, CtrlChoosesSeveralWidgetsAndTheSaveWritesOneOutlineForThemFlipped) {
  OpenWithScenes(3);
  AnswerWidget(55);
  ASSERT_EQ(dlg_->humanPage().widgetSelection().size(), 1u);
  // The selection maps a button index to the area id loaded for it, so key 0 holds 55.
  EXPECT_EQ(dlg_->humanPage().widgetSelection().at(0), 55) << "the loaded area id of the widget";

  ClickWidget(1, true);
  EXPECT_EQ(dlg_->humanPage().widgetSelection().size(), 2u);
  EXPECT_EQ(AskedWidget(), "101");
  AnswerWidget(0);
  ClickWidget(2, false);
  EXPECT_EQ(dlg_->humanPage().widgetSelection().size(), 1u) << "a click without Ctrl drops the selection";
  EXPECT_EQ(AskedWidget(), "102");
  AnswerWidget(0);
  // The selection is now buttons 2 and 0, chosen in that order, which lets the save show that it
  // sorts them.
  ClickWidget(0, true);
  AnswerWidget(0);
  ASSERT_EQ(dlg_->humanPage().widgetSelection().size(), 2u);

  // The picture size in the record comes from the playing cell, so the play state must be there
  // before the save.
  Playing(L"VideoHuman");
  SetPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}}, kAreaModePolyline);
  Tick(L"ChkHuman", true);
  // Queued before the click because the save asks for confirmation while the click is being
  // handled; 1 is OK and 2 is Cancel.
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnHumanSave"));
  ASSERT_EQ(Writes().size(), 1u);
  const SdkDeviceSettingParam& sent = Writes().back();
  // Two selected widgets go out in one shared record, humanAreas, and not in the humanArea record
  // a single widget uses.
  ASSERT_EQ(sent.emType, 39u);
  const SdkSettingHumanAreasLayout& areas = sent.humanAreas;
  EXPECT_EQ(areas.nAreaCount, 2);
  EXPECT_STREQ(areas.achWidgets[0], "100") << "by button order";
  EXPECT_STREQ(areas.achWidgets[1], "102");
  EXPECT_EQ(areas.area_ids[2], -1) << "the unused places";
  EXPECT_EQ(areas.effect, 1);
  EXPECT_EQ(areas.width, 1920);
  EXPECT_EQ(areas.height, 1080);
  ASSERT_EQ(areas.nPointCount, 4);
  // The flip is 1000 - y, so the first corner's 100 becomes 900. Point 2 lies at 500 and flips
  // onto itself, so this corner is the one that proves it.
  EXPECT_EQ(areas.point_list[0].pos_x, 100);
  EXPECT_EQ(areas.point_list[0].pos_y, 900) << "y counted from the bottom";
  EXPECT_EQ(areas.point_list[2].pos_y, 500);
  EXPECT_FALSE(ui().Enabled(L"BtnHumanSave"));

  // The answer's points come back top-down, its ids to the widgets.
  SdkDeviceSettingParam answer = sent;
  // The ids follow the order of the widgets sent: place 1 belongs to button 2, which must
  // therefore get 82. The changed point returns with y 1000 - 200 = 800.
  answer.humanAreas.area_ids[0] = 81;
  answer.humanAreas.area_ids[1] = 82;
  answer.humanAreas.point_list[0] = {300, 200};
  ASSERT_TRUE(dlg_->OnParamRsp(&answer, 0));
  EXPECT_EQ(dlg_->humanPage().widgetSelection().at(2), 82);
  EXPECT_EQ(dlg_->ValueOf(kSettingHumanArea)->humanArea.point_list[0].pos_y, 800);
}

TEST_F(FrontdeskDeviceConfigHumanTest, OneWidgetsSaveIsRefusedForAMissingOrCrossingOutlineAndFlipsY) {
  OpenWithScenes(1);
  AnswerWidget(0);
  Playing(L"VideoHuman");

  Tick(L"ChkHuman", true);
  // Two points are refused before any confirmation, so no modal answer is queued for this click or
  // the next.
  SetPolygon({{100, 100}, {600, 100}}, kAreaModePolyline);
  ASSERT_TRUE(ui().Click(L"BtnHumanSave"));
  EXPECT_EQ(Text(L"LbHumanTip"), LangText("STRING_HUMAN_DETECT_TIP"));
  // The edge from (100,100) to (600,500) meets the one from (600,100) to (100,500) at (350,300).
  SetPolygon({{100, 100}, {600, 500}, {600, 100}, {100, 500}}, kAreaModePolyline);
  ASSERT_TRUE(ui().Click(L"BtnHumanSave"));
  EXPECT_EQ(Text(L"LbHumanTip"), LangText("STRING_HUMAN_DETECT_TIP2")) << "a bow tie";
  EXPECT_EQ(Overlay().pointCount, 0) << "the drawing starts again";
  EXPECT_TRUE(Writes().empty());

  SetPolygon({{100, 100}, {600, 100}, {300, 400}}, kAreaModePolyline);
  // Cancelling keeps the outline: the second click saves the same three points without drawing
  // them again.
  ui().AnswerModal(2);
  ASSERT_TRUE(ui().Click(L"BtnHumanSave"));
  EXPECT_TRUE(Writes().empty()) << "cancelled";
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnHumanSave"));
  ASSERT_EQ(Writes().size(), 1u);
  const SdkSettingHumanAreaLayout& area = Writes().back().humanArea;
  EXPECT_EQ(Writes().back().emType, static_cast<uint32_t>(kSettingHumanArea));
  EXPECT_STREQ(area.achWidget, "100");
  EXPECT_EQ(area.effect, 1);
  ASSERT_EQ(area.nPointCount, 3);
  EXPECT_EQ(area.point_list[2].pos_x, 300);
  // 1000 - 400 = 600.
  EXPECT_EQ(area.point_list[2].pos_y, 600);
}

// Without a current widget nothing can be written: the button stays usable.
TEST_F(FrontdeskDeviceConfigHumanTest, ASaveWithoutAWidgetSendsNothingAndKeepsTheButton) {
  OpenWithScenes(0);
  // The button is enabled by hand so that the last check can tell whether the save switched it
  // off. With a playing cell and a proper triangle set up, neither of them is what stops the
  // write.
  Control(L"BtnHumanSave")->SetEnabled(true);
  Playing(L"VideoHuman");
  SetPolygon({{100, 100}, {600, 100}, {300, 400}}, kAreaModePolyline);
  dlg_->humanPage().SaveHumanArea();
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(Enabled(L"BtnHumanSave"));
}

TEST_F(FrontdeskDeviceConfigHumanTest, APosBoundChannelLoadsItsWidgetAndAnUnboundOneShowsTheHint) {
  OpenWithScenes(2);
  hub().device().settingReads.clear();
  // The binding is looked up under store 12 and names device 345 with a channel. Channel 2 is not
  // the dialog's own, so nothing is read; channel 1 further down matches and leads to one read.
  hub().device().posBindings[12] = {{345, 2}};
  SendMessageW(dlg_->GetHWND(), WM_UI_NO_BOUND_DEVICE, 0, 0);
  EXPECT_TRUE(hub().device().settingReads.empty());
  EXPECT_TRUE(Shown(L"LbHD_TipContent"));
  EXPECT_EQ(Text(L"LbHD_TipContent"), LangText("STRING_ERR_DESC_GNP_323"));
  EXPECT_FALSE(Shown(L"vtHD_Page"));
  EXPECT_TRUE(dlg_->humanPage().widgetButton(1)->IsEnabled());
  // The current widget's button is the disabled one, and the others must stay clickable while the
  // hint is shown.
  EXPECT_FALSE(dlg_->humanPage().widgetButton(0)->IsEnabled()) << "the current one";

  hub().device().posBindings[12] = {{345, 1}};
  SendMessageW(dlg_->GetHWND(), WM_UI_NO_BOUND_DEVICE, 0, 0);
  ASSERT_EQ(hub().device().settingReads.size(), 1u);
  EXPECT_EQ(AskedWidget(), "100");
}

}  // namespace
