// The device configuration pages showing what a read answer carried: the
// values of each setting type come from the device module (scripted here),
// rows show only what the device reported, inputs are editable only for
// the administrator role, and write answers update the kept values.
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/headless.h>

#include <cstring>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "devconfig/week_period_ui.h"
#include "video/cells/cell_wnd.h"
#include "devconfig/tests/devconfig_dlg_fixture.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// The values a test sets through Answer stay in place across several LoadPage calls, so the same
// device can be shown again with another role or capability.
class FrontdeskDeviceConfigDisplayTest : public DevconfigDialogFixture {
 protected:
  // Binds the dialog, opens the page and answers its read with the
  // scripted values.
  void LoadPage(int page, bool editor, int capability = 0) {
    // The role, capability and rate type are scripted before the page opens, because the dialog
    // may ask for them while binding and opening. Each call sets all three anew, so nothing of
    // these is left from an earlier load.
    hub().Script("HubletLogin.HasRole101", editor ? 1 : 0);
    hub().Script("HubletQzSdk.GetDeviceFunctionUser", capability);
    hub().Script("HubletDevice.GetDeviceRateType", 1);
    // Store 11, device 4711 and channel 1 are the ids that a write answer has to carry to be taken
    // by a dialog loaded this way.
    ASSERT_NO_FATAL_FAILURE(OpenPage(DevconfigChannelOf(L"Till camera", "SNDISPLAY", 11, 4711, 1, kSdCardDeviceType), page));
    // The request is handed back as its own answer. It needs no values, since the dialog fetches
    // those from the scripted settings.
    ASSERT_TRUE(dlg_->OnCapabilityRsp(true, dlg_->currentRequest()));
  }
  // Returning a reference lets a test fill the scripted answer in place. Changes made after
  // LoadPage show once the page is loaded again.
  SdkDeviceSettingParam& Answer(int type) { return hub().device().settingAnswers[type]; }

  // A missing control or one of another class gives a value that no test expects, so the
  // comparison fails with a message instead of a crash.
  int SliderValue(const wchar_t* name) {
    auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(Control(name));
    return slider ? slider->GetValue() : -99999;
  }
  // False stands for an unselected option and also for a name that is not an option.
  bool Selected(const wchar_t* name) {
    auto* option = dynamic_cast<DirectUICore::COptionUI*>(Control(name));
    return option && option->IsSelected();
  }
  // The fallback is -2 so that it differs from -1, the usual value for a combo without a
  // selection.
  int ComboSelection(const wchar_t* name) {
    auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Control(name));
    return combo ? combo->GetCurSel() : -2;
  }

};

TEST_F(FrontdeskDeviceConfigDisplayTest, TheStreamPageShowsTheReportedRowsEditableOnlyForTheAdministrator) {
  std::strcpy(Answer(emSettingBitrate).value.achRateType, "cbr");
  Answer(emSettingBitrate).value.nValue = 2048;
  // The device reports its current size and a list of two. The current size is the second entry,
  // so with the prompt at index 0 and 1920*1080 at 1, the selection has to be 2.
  SdkSettingValueLayout& resolution = Answer(emSettingResolvePower).value;
  resolution.nWidth = 1280;
  resolution.nHeight = 720;
  resolution.nValue = 2;
  resolution.anWidthList[0] = 1920;
  resolution.anHeightList[0] = 1080;
  resolution.anWidthList[1] = 1280;
  resolution.anHeightList[1] = 720;
  Answer(emSettingFramerate).value.nValue = 20;
  Answer(emSettingIFrameInterval).value.nValue = 50;
  LoadPage(0, true);

  EXPECT_TRUE(Shown(L"HLResolvPower"));
  EXPECT_EQ(Text(L"CbResolvPower"), L"1280*720");
  EXPECT_EQ(ComboSelection(L"CbResolvPower"), 2) << "the prompt, then the device's own list, the current one selected";
  // The device reports 2048 and the combo shows it in the larger unit: 2048 / 1024 = 2.
  EXPECT_EQ(Text(L"CbStream"), L"2Mbps");
  EXPECT_EQ(ComboSelection(L"CbRateType"), 0) << "cbr is the fixed rate";
  EXPECT_FALSE(Enabled(L"CbImageQuality")) << "a fixed rate has no quality choice";
  EXPECT_FALSE(Shown(L"HLImageQuality")) << "the device reported no quality";
  EXPECT_EQ(Text(L"CbFrame"), LangFormat("STRING_FRAME_RATE_DGP", 20));
  EXPECT_EQ(SliderValue(L"FrameSlider"), 50);
  for (const wchar_t* name : {L"CbResolvPower", L"CbRateType", L"CbStream", L"CbFrame", L"FrameSlider"}) {
    EXPECT_TRUE(Enabled(name)) << static_cast<int>(name[2]);
  }
  EXPECT_FALSE(dlg_->filling());

  // The same values for a user without the role: shown, not editable.
  LoadPage(0, false);
  EXPECT_EQ(Text(L"CbStream"), L"2Mbps");
  for (const wchar_t* name : {L"CbResolvPower", L"CbRateType", L"CbStream", L"CbFrame", L"FrameSlider"}) {
    // The rows must stay visible with their values while each input is disabled, so the role
    // decides about editing and not about reading.
    EXPECT_FALSE(Enabled(name)) << static_cast<int>(name[2]);
  }
  // A disabled slider also changes its background picture, so the image is checked along with the
  // enabled state.
  EXPECT_NE(Control(L"FrameSlider")->GetBkImage().find(L"DISABLE_SLIDER_BK.png"), std::wstring::npos);

  // Right 132 lets a user without the role choose the frame rate only.
  hub().Script("HubletLogin.HasRight", 1);
  // LoadPage scripts the role but not HasRight, so the 1 set above is still in force during this
  // load.
  LoadPage(0, false);
  EXPECT_TRUE(Enabled(L"CbFrame"));
  EXPECT_FALSE(Enabled(L"CbStream"));
}

TEST_F(FrontdeskDeviceConfigDisplayTest, TheNamePositionIsEditableForTheRoleOrRight131) {
  struct NameCase {
    bool editor;
    int right;
    bool editable;
  };
  // The rows are neither role nor right, role alone, and right alone. They show that either of the
  // two is enough.
  const NameCase cases[] = {{false, 0, false}, {true, 0, true}, {false, 1, true}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.editor << "/" << c.right);
    hub().Script("HubletLogin.HasRight", c.right);
    Answer(emSettingOSDChannelName).value.nLevel = 1;
    LoadPage(3, c.editor);
    ASSERT_EQ(dlg_->currentRequest().nKind, 5);
    // The name comes from the bound channel and not from the answer. The edit stays disabled in
    // all three rows, even for the administrator; what the role or right opens is the position.
    EXPECT_EQ(Text(L"EditOsdName"), L"Till camera");
    EXPECT_FALSE(Enabled(L"EditOsdName"));
    EXPECT_EQ(Enabled(L"CbOsdNamePosition"), c.editable);
    EXPECT_EQ(Shown(L"BtnOk"), c.editable);
  }
}

TEST_F(FrontdeskDeviceConfigDisplayTest, ThePicturePageShowsLightAndWideDynamicValues) {
  struct WideCase {
    int32_t value;
    int selection;
    int level;
    bool levelShown;
  };
  // The sign carries the on or off state and the number the level. For -51 the range is off with
  // level 50, which is 51 less one; for 50 it is on with level 50. The level row is hidden while
  // it is off, but its slider keeps the value.
  const WideCase cases[] = {{-51, 0, 50, false}, {50, 1, 50, true}};
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.value);
    // Dropping the answers keeps a setting reported for the first row from showing in the second.
    hub().device().settingAnswers.clear();
    // The face capability chooses the sub stream: its picture kind.
    Answer(emSettingSubBrightness).value.nValue = 60;
    SdkSettingValueLayout& backlight = Answer(emSettingBacklightComp).value;
    backlight.nValue = 1;
    backlight.nLevel = 30;
    // The height field holds the lower and the width field the upper end of the range, which is
    // why the label below reads 10-100.
    backlight.nWidth = 100;
    backlight.nHeight = 10;
    Answer(emSettingWideDynamic).value.nValue = c.value;
    LoadPage(1, true, 2);  // the face capability shows the wide dynamic range
    // LoadPage scripts rate type 1, yet the kind is 4: capability 2 outweighs the rate type here.
    ASSERT_EQ(dlg_->currentRequest().nKind, 4);
    EXPECT_TRUE(Shown(L"HLLight"));
    EXPECT_EQ(SliderValue(L"LightSlider"), 60);
    EXPECT_FALSE(Shown(L"HLContrast"));
    EXPECT_TRUE(Shown(L"VLBackLightTitle"));
    EXPECT_TRUE(Shown(L"HtDevBackLight"));
    // The block is 51 high with its slider row open. With the compensation off it shrinks to 18,
    // as checked at the end of the test.
    EXPECT_EQ(Control(L"VtDevBackLight")->GetFixedHeight(), 51);
    EXPECT_EQ(SliderValue(L"EditDevBackLight"), 30);
    EXPECT_EQ(Text(L"LbDevBackLight"), L"10-100");
    EXPECT_EQ(Text(L"LbDevBackLigthState"), LangText("STRING_ENABLE"));
    EXPECT_FALSE(Shown(L"VtDevLightinhib")) << "not reported";
    EXPECT_EQ(ComboSelection(L"CbWideDynamic"), c.selection);
    EXPECT_EQ(SliderValue(L"WideLevelSlider"), c.level);
    EXPECT_EQ(Shown(L"HtWideLevel"), c.levelShown);
    EXPECT_FALSE(Shown(L"HLImageMode"));
  }

  // Without the role the sliders are disabled and the switch is grey.
  Answer(emSettingBacklightComp).value.nValue = 0;
  // The answers of the last row are still in place; apart from the compensation being switched
  // off, the role is what changes here.
  LoadPage(1, false, 2);
  EXPECT_FALSE(Enabled(L"LightSlider"));
  EXPECT_NE(Control(L"LightSlider")->GetBkImage().find(L"DISABLE_SLIDER_BK.png"), std::wstring::npos);
  auto* sw = dynamic_cast<DirectUICore::COptionUI*>(Control(L"BtnDevBackLigthState"));
  ASSERT_NE(sw, nullptr);
  EXPECT_FALSE(sw->IsEnabled());
  EXPECT_EQ(sw->GetNormalImage(), L"file='disable_30x16_gray.png'");
  EXPECT_FALSE(Shown(L"HtDevBackLight"));
  EXPECT_EQ(Control(L"VtDevBackLight")->GetFixedHeight(), 18);
}

TEST_F(FrontdeskDeviceConfigDisplayTest, MotionSdCardAndFaceCaptureShowTheirValues) {
  SdkSettingMotionLayout& motion = Answer(emSettingMoveSensitivity).motion;
  // The reported 5 lies below the range of 10 to 100 scripted further down, so the slider and the
  // edit both have to show 10.
  motion.nSensitivity = 5;
  motion.nMotionSwitch = 1;
  motion.nRegionLeft = 100;
  motion.nRegionTop = 150;
  motion.nRegionRight = 700;
  motion.nRegionBottom = 650;
  Answer(emSettingMoveSensitivityRange).motion.nSensitivityMin = 10;
  Answer(emSettingMoveSensitivityRange).motion.nSensitivityMax = 100;
  LoadPage(4, true);
  EXPECT_EQ(SliderValue(L"SliderMove"), 10) << "a sensitivity outside the range becomes its minimum";
  EXPECT_EQ(Text(L"EditMove"), L"10");
  EXPECT_TRUE(Selected(L"ChkMove"));
  // A loaded region does not start drawing: the clear button stays disabled and the other button
  // still offers to start.
  EXPECT_FALSE(Enabled(L"BtnMClear"));
  EXPECT_EQ(Text(L"BtnMStart"), LangText("STRING_START_PAINT_DGG"));
  ASSERT_NE(dlg_->overlay(), nullptr);
  EXPECT_EQ(dlg_->overlay()->rect.x1, 100) << "the loaded region goes to the overlay";
  EXPECT_EQ(dlg_->overlay()->rect.y1, 150);
  EXPECT_EQ(dlg_->overlay()->rect.x2, 700);
  EXPECT_EQ(dlg_->overlay()->rect.y2, 650);

  struct SpaceCase {
    const char* unit;
    int32_t used, total;
    const wchar_t* shown;
  };
  // Megabytes are turned into gigabytes with one decimal: 1536 / 1024 = 1.5 and 30720 / 1024 =
  // 30.0. Gigabytes are shown as they come, and a unit that is neither gives an empty text.
  const SpaceCase spaces[] = {{"M", 1536, 30720, L"1.5/30.0G"}, {"G", 2, 29, L"2/29G"}, {"K", 2, 29, L""}};
  for (const SpaceCase& c : spaces) {
    SdkSettingStorageLayout& card = Answer(emSettingSDCardInfo).storage;
    std::strcpy(card.vol_unit, c.unit);
    card.used_vol = c.used;
    card.total_vol = c.total;
    card.record_status = kRecordStatusRecording;
    Answer(emSettingRecordMode).storage.mode = kRecordModePlan;
    Answer(emSettingStoragePlan).storage.week[2][0] = SdkPlanPeriod{{8, 0, 0}, {12, 0, 0}};
    // The page is loaded again for each row, so the empty text of the last row also proves that
    // the text of the row before was replaced.
    LoadPage(11, true);
    EXPECT_EQ(Text(L"LbSDCardSpace"), c.shown) << c.unit;
  }
  // This option works the other way round from most: a card that is recording leaves it
  // unselected.
  EXPECT_FALSE(Selected(L"BtnSDCardRecord")) << "status 2 is recording";
  EXPECT_TRUE(Selected(L"BtnSDCardPlan"));
  EXPECT_TRUE(Shown(L"HtSDCardMode"));
  EXPECT_TRUE(Shown(L"VtSDCardTime"));
  EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(2), 1) << "the loaded plan";

  // The third value is a width used twice. Scaled to the picture it is 500 * 1920 / 1000 = 960,
  // and added to the left edge it gives 100 + 500 = 600.
  Answer(emSettingFaceRule).faceRule.inter_pupil_rect = {100, 200, 500, 600};
  // Of the three points just the last is set, so checking it shows that the copy reaches the end
  // of the list.
  Answer(emSettingFaceRule).faceRule.nPointCount = 3;
  Answer(emSettingFaceRule).faceRule.point_list[2] = {300, 800};
  Answer(emSettingFaceRule).faceRule.face_rule_switch = 1;
  LoadPage(6, true, 2);
  EXPECT_EQ(Text(L"EditMumDistance"), L"960") << "500 of 1000 on a 1920-pixel picture";
  EXPECT_EQ(dlg_->overlay()->rect.x2, 600) << "left plus width";
  EXPECT_EQ(dlg_->overlay()->rect.y2, 400) << "the fourth value less the top";
  ASSERT_EQ(dlg_->overlay()->pointCount, 3);
  EXPECT_EQ(dlg_->overlay()->points[2].y, 800);
  EXPECT_TRUE(Selected(L"ChkEnableFace"));
  EXPECT_TRUE(Enabled(L"BtnCapAreaSave"));
}

TEST_F(FrontdeskDeviceConfigDisplayTest, TheAiPageShowsItsRowsAndFreezesWhatCannotBeSet) {
  Answer(emSettingAIParam).value.anWidthList[0] = 0;  // entering counted
  Answer(emSettingAIParam).value.anWidthList[1] = 1;  // passing not
  LoadPage(12, true, 2);
  EXPECT_TRUE(Shown(L"htAIParamEntry"));
  EXPECT_TRUE(Shown(L"htAIParamPass"));
  EXPECT_FALSE(Shown(L"htAIParamLeave"));
  EXPECT_TRUE(Selected(L"BtnEntryStore"));
  EXPECT_FALSE(Selected(L"BtnPassStore"));
  // Freezing works through the mouse flag and not the enabled state, so the test asks for the
  // mouse flag. A switch that is merely off can still be clicked.
  EXPECT_TRUE(Control(L"BtnPassStore")->IsMouseEnabled());
  EXPECT_FALSE(Shown(L"htAIParamTip"));

  // Capability 8 without a drawn entering area: entering and leaving off
  // and frozen, passing and the overlay usable.
  LoadPage(12, true, 8);
  EXPECT_TRUE(Shown(L"htAIParamLeave"));
  EXPECT_TRUE(Shown(L"htAIParamTip"));
  EXPECT_EQ(Text(L"LbAIParamTip"), LangText("STRING_AI_NO_ENTRY_AREA_TIP"));
  // The scripted answer still says that entering is counted, so the switch is off because of the
  // absent area and not because of the reported value.
  EXPECT_FALSE(Selected(L"BtnEntryStore"));
  EXPECT_FALSE(Control(L"BtnEntryStore")->IsMouseEnabled());
  EXPECT_FALSE(Control(L"BtnLeaveStore")->IsMouseEnabled());
  EXPECT_TRUE(Control(L"BtnPassStore")->IsMouseEnabled());
  EXPECT_TRUE(Control(L"BtnKeliuOSD")->IsMouseEnabled());

  // Not supported: the administrator's tip, every switch frozen, the save
  // button visible but disabled.
  ASSERT_TRUE(dlg_->OnCapabilityRsp(false, dlg_->currentRequest()));
  // Other pages answer a failed read by showing the tip page. This one keeps its rows on screen
  // and explains itself in its own tip line.
  EXPECT_FALSE(Shown(L"TipPage"));
  EXPECT_EQ(Text(L"LbAIParamTip"), LangText("STRING_AI_ADMIN_ONLY_TIP"));
  for (const wchar_t* name : {L"BtnEntryStore", L"BtnPassStore", L"BtnLeaveStore", L"BtnKeliuOSD"}) {
    EXPECT_FALSE(Control(name)->IsMouseEnabled()) << static_cast<int>(name[3]);
  }
  EXPECT_TRUE(Shown(L"BtnAiParamSave"));
  EXPECT_FALSE(Enabled(L"BtnAiParamSave"));

  LoadPage(12, false, 2);
  EXPECT_FALSE(Shown(L"BtnAiParamSave")) << "no save button without the role";
  EXPECT_FALSE(Control(L"BtnEntryStore")->IsMouseEnabled());
}

// The face-rule echo is taken over the kept capture-area values as the 92
// bytes of the rule, whatever the result; the human area only on success.
TEST_F(FrontdeskDeviceConfigDisplayTest, WriteAnswersUpdateTheKeptValuesByTheirRules) {
  Answer(emSettingFaceRule).faceRule.face_rule_switch = 1;
  // The eight bytes behind the rule are marked so that a copy longer than the rule would overwrite
  // them and be noticed.
  std::memset(Answer(emSettingFaceRule).abValues + sizeof(SdkSettingFaceRuleLayout), 0x5A, 8);
  LoadPage(6, true, 2);
  SdkDeviceSettingParam echo{};
  echo.dwStoreId = 11;
  echo.dwDeviceAutoId = 4711;
  echo.dwChannelId = 1;
  echo.emType = emSettingFaceRule;
  // Neighbouring bytes differ by 7, so a shifted copy would not match. Bytes 92 to 99 get 133 to
  // 182, none of them 0x5A (90), so an overlong copy cannot look like the marker.
  for (size_t i = 0; i < kDeviceSettingValueBytes; ++i) echo.abValues[i] = static_cast<uint8_t>(i * 7 + 1);
  // The result 311 reports a failure and the rule is taken nevertheless, unlike the human area
  // below.
  ASSERT_TRUE(dlg_->OnParamRsp(&echo, 311));
  const SdkDeviceSettingParam* kept = dlg_->ValueOf(emSettingFaceRule);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::memcmp(kept->abValues, echo.abValues, sizeof(SdkSettingFaceRuleLayout)), 0);
  for (size_t i = sizeof(SdkSettingFaceRuleLayout); i < sizeof(SdkSettingFaceRuleLayout) + 8; ++i) {
    EXPECT_EQ(kept->abValues[i], 0x5A) << "byte " << i << " lies beyond the rule";
  }

  // The human area takes the rule's 92 bytes only from a successful write;
  // its page reads no settings but asks for its widget scenes.
  LoadPage(0, true, 2);
  // The human page is reached by its tab from a loaded page, because it has no settings read of
  // its own for LoadPage to rely on.
  ASSERT_TRUE(ClickPageTab(CDeviceConfigDlg::kHumanPage));
  EXPECT_TRUE(hub().Called("HubletMain.GetWidgetScene"));
  ASSERT_EQ(dlg_->currentRequest().nKind, 10);
  echo.emType = kSettingHumanArea;
  // A second pattern keeps the earlier echo from passing for this one. It also puts 22 at byte 92
  // (92 * 3 + 2 = 278, less 256), so the 0 expected there at the end shows that the copy stopped
  // after the rule.
  for (size_t i = 0; i < kDeviceSettingValueBytes; ++i) echo.abValues[i] = static_cast<uint8_t>(i * 3 + 2);
  ASSERT_TRUE(dlg_->OnParamRsp(&echo, 1));
  // Since no value was kept for this type before, null proves that the failed answer did not even
  // create an entry.
  EXPECT_EQ(dlg_->ValueOf(kSettingHumanArea), nullptr) << "nothing taken from a failed write";
  ASSERT_TRUE(dlg_->OnParamRsp(&echo, 0));
  ASSERT_NE(dlg_->ValueOf(kSettingHumanArea), nullptr);
  EXPECT_EQ(std::memcmp(dlg_->ValueOf(kSettingHumanArea)->abValues, echo.abValues, sizeof(SdkSettingFaceRuleLayout)), 0);
  EXPECT_EQ(dlg_->ValueOf(kSettingHumanArea)->abValues[sizeof(SdkSettingFaceRuleLayout)], 0) << "only the rule's bytes";
}

}  // namespace

