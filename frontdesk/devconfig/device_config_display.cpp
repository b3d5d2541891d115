// The loaded values of the device configuration pages: each display writes
// the kept values of its setting types into the page's controls, shows
// only the rows the device reported and enables the inputs for users who
// may edit. Displays never send requests.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/progress.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "devconfig/week_period_ui.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

namespace {

// These two are compared with the answer's wOption: at 2 the AI page shows the entry and passing
// rows, at 8 the leaving row as well.
constexpr int kCapabilityAiRows2 = 2;
constexpr int kCapabilityAiRows3 = 8;
constexpr int kPermissionNamePosition = 131;
// GetHwndPlayState reports twice: its return value is compared with this constant, the emState it
// fills in with kPictureShownState.
constexpr int kPlayStatePlaying = 1;
constexpr int kPictureShownState = 8;
constexpr int kLiveMode = 1;
// Counts the terminating zero, so a serial keeps at most 63 bytes.
constexpr size_t kPreviewSerialBytes = 64;
// Must equal kCaptureFacePictureWidth, which the save divides by; if the two differed, loading and
// saving a face width would change it.
constexpr int kFacePictureWidth = 1920;
constexpr const wchar_t* kGreySwitchOn = L"file='enable_30x16_gray.png'";
constexpr const wchar_t* kGreySwitchOff = L"file='disable_30x16_gray.png'";
constexpr const wchar_t* kSwitchOn = L"file='BTN_IMAGE_FLIP.png' source='0,0,30,16'";
constexpr const wchar_t* kSwitchOff = L"file='BTN_IMAGE_FLIP.png' source='30,0,60,16'";

// The setting types each kind keeps, main-stream types first where a kind
// has a sub-stream twin.
struct KindTypes {
  int32_t kind;
  // An initializer_list does not own its elements. The two tables below live as long as the
  // program and so do their lists; an entry built from a temporary list must not be kept.
  std::initializer_list<int> types;
};
// KeepReadAnswer fetches just the types listed for the kind, so ValueOf gives null for a type left
// out here and the rows that depend on it stay hidden or unfilled.
const KindTypes kDeviceConfigKindTypes[] = {
    {1, {7, 9, 0, 1, 2}},
    {3, {17, 19, 10, 11, 12}},
    {2, {3, 4, 5, 6, 24, 25, 23, 28}},
    {4, {13, 14, 15, 16, 21, 22, 20, 29}},
    {5, {34}},
    {6, {35, 36}},
    {8, {26, 27, 30}},
    {9, {37}},
    {10, {38}},
    {11, {40, 41}},
    {12, {42, 43, 44}},
    {13, {45}},
    {14, {46, 47}},
    {15, {48}},
    {16, {49}},
};

// The setting types a page shows and writes back whole. Until each has come
// back for this channel the page stays loading: a read the camera refused
// while another read of the kind came back would otherwise leave an
// editable page holding no values, or the last channel's, and its next
// write would send zeros over the camera's settings.
const KindTypes kDeviceConfigRequiredTypes[] = {{6, {35}},     {8, {26}},     {9, {37}},
                                                {11, {40, 41}}, {12, {42, 43}}, {13, {45}}};

// "a*b" of a resolution, "a-b" of a range.
std::wstring DeviceConfigPairText(int a, const wchar_t* between, int b) {
  return std::to_wstring(a) + between + std::to_wstring(b);
}

// Megabytes are turned into gigabytes with one decimal: used 1536 of 30720 gives "1.5/30.0G".
// Gigabytes are printed as the whole numbers they arrive in, and any other unit gives an empty
// text.
std::wstring DeviceConfigSdSpaceText(const SdkSettingStorageLayout& card) {
  const std::string unit = vexbase::FieldText(card.vol_unit, sizeof(card.vol_unit));
  char text[64] = {};
  if (unit == "M") {
    std::snprintf(text, sizeof(text), "%.1f/%.1fG", card.used_vol / 1024.0, card.total_vol / 1024.0);
  } else if (unit == "G") {
    std::snprintf(text, sizeof(text), "%d/%d%s", card.used_vol, card.total_vol, unit.c_str());
  }
  return vexbase::Utf8ToWide(text);
}

}  // namespace

// An unlisted kind gives an empty list, so KeepReadAnswer ends up with no values for it.
std::vector<int> CDeviceConfigDlg::TypesOfKind(int32_t kind) {
  for (const KindTypes& entry : kDeviceConfigKindTypes) {
    if (entry.kind == kind) return std::vector<int>(entry.types);
  }
  return {};
}

// Judges what KeepReadAnswer last stored. Kind 12, for example, needs types 42 and 43, while a
// missing 44 does not hold the page back.
bool CDeviceConfigDlg::HasPageValues() const {
  for (const KindTypes& entry : kDeviceConfigRequiredTypes) {
    if (entry.kind != request_.nKind) continue;
    for (int type : entry.types) {
      if (!ValueOf(type)) return false;
    }
  }
  // Reached with every required type present, and also for kinds that have no entry in the table,
  // which therefore never wait.
  return true;
}

// Takes over the answer as the current request and collects its values. The display methods read
// both request_ and values_, so this has to run before ShowLoadedPage.
void CDeviceConfigDlg::KeepReadAnswer(const DeviceSettingView& answer) {
  // The dialog's own serial is set aside because assigning the answer overwrites the whole struct;
  // it is put back right after.
  char serial[sizeof(request_.achDeviceSn)];
  std::memcpy(serial, request_.achDeviceSn, sizeof(serial));
  request_ = answer;
  std::memcpy(request_.achDeviceSn, serial, sizeof(serial));
  // Cleared before the device check, so a failed fetch leaves no values rather than those of the
  // previous channel.
  values_.clear();
  HubletDevice* device = GetDevicePtr();
  if (!device) return;
  for (int type : TypesOfKind(request_.nKind)) {
    SdkDeviceSettingParam record{};
    // A type whose result is not 1 gets no entry at all, which is how ValueOf and HasPageValues
    // tell a missing value from one that is zero.
    if (device->GetSettingAnswer(request_, type, &record) == 1) values_[type] = record;
  }
}

// The pointer leads into values_, so it must not be kept across KeepReadAnswer, which clears the
// container.
const SdkDeviceSettingParam* CDeviceConfigDlg::ValueOf(int type) const {
  auto found = values_.find(type);
  return found == values_.end() ? nullptr : &found->second;
}

// Without a login object the answer is false, and pages that ask here show their inputs read-only.
bool CDeviceConfigDlg::CanEditSettings() const {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRole101();
}

// The range is set before the value so that the value is placed on the scale the device reported,
// not on one left from an earlier load.
void CDeviceConfigDlg::ShowRangeSlider(const wchar_t* name, int minimum, int maximum, int value, bool editable) {
  if (auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(FindControl(name))) {
    slider->SetMinValue(minimum);
    slider->SetMaxValue(maximum);
  }
  ShowSlider(name, value, editable);
}

// Selects the item with the text; an item the list does not offer yet is
// added, so the loaded value is always what the box shows.
void CDeviceConfigDlg::SelectComboText(const wchar_t* name, const std::wstring& text) {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(name));
  if (!combo) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (DirectUICore::CControlUI* item = combo->GetItemAt(i); item && item->GetText() == text) {
      // The first match wins if the list holds the same text twice.
      combo->SelectItem(i, false, false);
      return;
    }
  }
  // AddItem's result is used directly as the index to select.
  combo->SelectItem(combo->AddItem(text), false, false);
}

// The label is written even when the button is missing or is not an option control.
void CDeviceConfigDlg::ShowSwitch(const wchar_t* button, const wchar_t* label, bool on, bool editable) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(FindControl(button));
  if (option) {
    option->SetEnabled(editable);
    option->Selected(on, false);
    // A switch the user may not change shows its state in grey, selected or not.
    const wchar_t* grey = on ? kGreySwitchOn : kGreySwitchOff;
    option->SetNormalImage(editable ? kSwitchOff : grey);
    option->SetSelectedImage(editable ? kSwitchOn : grey);
  }
  SetText(label, LangText(on ? "STRING_ENABLE" : "STRING_DISABLE"));
}

// Chooses the page by request_.nKind, which comes from the answer kept last. Main and sub stream
// share a method: 1 with 3, 2 with 4. A kind without a case leaves the controls as they are.
void CDeviceConfigDlg::ShowLoadedPage() {
  switch (request_.nKind) {
    case 1: case 3: stream_.ShowStreamValues(); break;
    case 2: case 4: ShowPictureValues(); break;
    case 5: ShowNamePosition(); break;
    case 6: ShowMotionPage(); break;
    case 8: ShowFaceCapturePage(); break;
    case 9: ShowVehiclePage(); break;
    case 10: human_.ShowHumanValues(); break;
    case 11: ShowTransportPage(); break;
    case 12: ShowSdCardPage(); break;
    case 13: ShowAiPage(); break;
    case 14: keliu_.ShowKeliuPage(CKeliuConfigPage::kKeliuAreaGroup); break;
    case 15: keliu_.ShowKeliuPage(CKeliuConfigPage::kKeliuIpcGroup); break;
    case 16: keliu_.ShowKeliuPage(CKeliuConfigPage::kKeliuCloudGroup); break;
    default: break;
  }
}

// --- stream and picture

int CDeviceConfigDlg::PictureType(int mainType) const {
  // The sub stream's picture values are the main ones plus ten; its light
  // settings are the first set of the two, the main stream's the second.
  const bool sub = request_.nKind == 4;
  // Callers pass the main-stream name and must not pass an already mapped type, which would be
  // shifted again. With the default case a main type 3 becomes 13 on the sub stream, in line with
  // the lists for kinds 2 and 4.
  switch (mainType) {
    case emSettingWideDynamic: return sub ? emSettingWideDynamic : emSettingWideDynamic2;
    case emSettingBacklightComp: return sub ? emSettingBacklightComp : emSettingBacklightComp2;
    case emSettingLightInhibition: return sub ? emSettingLightInhibition : emSettingLightInhibition2;
    default: return sub ? mainType + 10 : mainType;
  }
}

void CDeviceConfigDlg::ShowPictureValues() {
  const bool editable = CanEditSettings();
  struct PictureRow {
    int type;
    const wchar_t* row;
    const wchar_t* slider;
  };
  constexpr PictureRow kRows[] = {{emSettingBrightness, L"HLLight", L"LightSlider"},
                                  {emSettingContrast, L"HLContrast", L"ContrastSlider"},
                                  {emSettingSaturation, L"HLSaturation", L"SaturationSlider"},
                                  {emSettingSharpening, L"HLSharpening", L"SharpeningSlider"}};
  for (const PictureRow& row : kRows) {
    const SdkDeviceSettingParam* value = ValueOf(PictureType(row.type));
    // A row without a value is hidden instead of showing a slider with a made-up position.
    SetShown(row.row, value != nullptr);
    if (value) ShowSlider(row.slider, value->value.nValue, editable);
  }
  // The title covers three groups, so one loaded value among them is enough to show it.
  SetShown(L"VLBackLightTitle", ValueOf(PictureType(emSettingBacklightComp)) ||
                                    ValueOf(PictureType(emSettingLightInhibition)) ||
                                    ValueOf(PictureType(emSettingWideDynamic)));
  ShowBacklight();
  ShowLightInhibition();
  // Other devices skip both calls, so their wide dynamic and image mode rows are not touched here.
  if (buttons_.faceCapable) {
    ShowWideDynamic();
    HideImageModeRows();
  }
}

// In this record nValue is the switch, nHeight the lower bound, nWidth the upper bound and nLevel
// the current value. With nHeight 1 and nWidth 100 the label reads "1-100".
void CDeviceConfigDlg::ShowBacklight() {
  const SdkDeviceSettingParam* backlight = ValueOf(PictureType(emSettingBacklightComp));
  SetShown(L"VtDevBackLight", backlight != nullptr);
  if (!backlight) return;
  const bool editable = CanEditSettings();
  const bool on = backlight->value.nValue != 0;
  ShowSwitch(L"BtnDevBackLigthState", L"LbDevBackLigthState", on, editable);
  SetShown(L"HtDevBackLight", on);
  // The box has a fixed height, so it has to shrink along with the hidden slider row or an empty
  // gap would stay below the switch.
  if (DirectUICore::CControlUI* box = FindControl(L"VtDevBackLight")) box->SetFixedHeight(on ? 51 : 18);
  // When the setting is off the slider keeps its earlier range and value, which nobody sees
  // because its row is hidden.
  if (!on) return;
  ShowRangeSlider(L"EditDevBackLight", backlight->value.nHeight, backlight->value.nWidth, backlight->value.nLevel,
                  editable);
  SetText(L"LbDevBackLight", DeviceConfigPairText(backlight->value.nHeight, L"-", backlight->value.nWidth));
}

// One switch governs two sliders. The dark area boost uses nHeight to nWidth with nLevel as its
// value; the inhibition uses the first entries of anHeightList and anWidthList with nStrength.
void CDeviceConfigDlg::ShowLightInhibition() {
  const SdkDeviceSettingParam* inhibition = ValueOf(PictureType(emSettingLightInhibition));
  SetShown(L"VtDevLightinhib", inhibition != nullptr);
  if (!inhibition) return;
  const bool editable = CanEditSettings();
  const bool on = inhibition->value.nValue != 0;
  ShowSwitch(L"BtnDevLightinhibState", L"LbDevLightinhibState", on, editable);
  SetShown(L"HtDevDarkAreaBoost", on);
  SetShown(L"HtDevLightinhib", on);
  // Taller than the backlight box because two slider rows open under the switch instead of one.
  if (DirectUICore::CControlUI* box = FindControl(L"VtDevLightinhib")) box->SetFixedHeight(on ? 84 : 18);
  if (!on) return;
  const SdkSettingValueLayout& v = inhibition->value;
  ShowRangeSlider(L"EditDevDarkAreaBoost", v.nHeight, v.nWidth, v.nLevel, editable);
  SetText(L"LbDevDarkAreaBoost", DeviceConfigPairText(v.nHeight, L"-", v.nWidth));
  ShowRangeSlider(L"EditDevLightinhib", v.anHeightList[0], v.anWidthList[0], v.nStrength, editable);
  SetText(L"LbDevLightinhib", DeviceConfigPairText(v.anHeightList[0], L"-", v.anWidthList[0]));
}

// A closed wide dynamic keeps its level as the bitwise complement.
void CDeviceConfigDlg::ShowWideDynamic() {
  const SdkDeviceSettingParam* wide = ValueOf(PictureType(emSettingWideDynamic));
  SetShown(L"HLWideDynamic", wide != nullptr);
  // Hidden first, so the level row stays hidden when the device reported no wide dynamic value.
  SetShown(L"HtWideLevel", false);
  if (!wide) return;
  // The sign carries the state and zero counts as open. A kept 5 is open at level 5; a kept -6 is
  // closed, and ~(-6) gives back level 5. Plain negation would give 6, and could not tell an open
  // level 0 from a closed one, which is -1.
  const bool opened = wide->value.nValue >= 0;
  // Item 0 is closed and item 1 opened, so a list with fewer than two items is left alone.
  if (auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbWideDynamic")); combo && combo->GetCount() >= 2) {
    combo->SelectItem(opened ? 1 : 0, false, false);
  }
  const bool editable = CanEditSettings();
  // The level is written even when closed, so the hidden slider already holds it if the row is
  // shown later.
  ShowSlider(L"WideLevelSlider", opened ? wide->value.nValue : ~wide->value.nValue, editable);
  SetShown(L"HtWideLevel", opened);
  SetEnabled(L"CbWideDynamic", editable);
}

void CDeviceConfigDlg::HideImageModeRows() {
  for (const wchar_t* row : {L"VLImageModeTitle", L"HtBackLight", L"HLImageMode", L"HLFaceSence"}) SetShown(row, false);
}

// --- name position

void CDeviceConfigDlg::ShowNamePosition() {
  SetText(L"EditOsdName", channel_.name);
  SetEnabled(L"EditOsdName", false);
  // Each load starts from "please select": a position near neither corner
  // keeps it.
  if (auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbOsdNamePosition")); combo && combo->GetCount() > 0) {
    combo->SelectItem(0, false, false);
  }
  if (const SdkDeviceSettingParam* position = ValueOf(emSettingOSDChannelName)) {
    SelectNamePosition(position->value.nStrength, position->value.nLevel);
  }
  // This page accepts the separate permission as an alternative to the editing role, and the OK
  // button follows the same rule as the box.
  const bool allowed = CanEditSettings() || HasPermission(kPermissionNamePosition);
  SetEnabled(L"CbOsdNamePosition", allowed);
  SetShown(L"BtnOk", allowed);
}

// --- motion

void CDeviceConfigDlg::ShowMotionPage() {
  // Values go in before the preview starts. The rectangle is stored in the overlay even if the
  // cell has no picture yet, and only the drawing of it depends on one.
  const SdkDeviceSettingParam* motion = ValueOf(emSettingMoveSensitivity);
  if (!motion) return;
  ShowMotionValues();
  StartCellPreview(L"VideoMove");
  SetText(L"BtnMStart", LangText("STRING_START_PAINT_DGG"));
}

void CDeviceConfigDlg::ShowMotionValues() {
  const SdkDeviceSettingParam* motion = ValueOf(emSettingMoveSensitivity);
  if (!motion) return;
  const bool editable = CanEditSettings();
  SetEnabled(L"ChkMove", editable);
  SetEnabled(L"BtnMStart", editable);
  SetEnabled(L"BtnMClear", false);
  // The range inside the sensitivity record is the fallback; a separate range record replaces both
  // ends when it was loaded.
  int minimum = motion->motion.nSensitivityMin;
  int maximum = motion->motion.nSensitivityMax;
  if (const SdkDeviceSettingParam* range = ValueOf(emSettingMoveSensitivityRange)) {
    minimum = range->motion.nSensitivityMin;
    maximum = range->motion.nSensitivityMax;
  }
  int sensitivity = motion->motion.nSensitivity;
  // Both ends at zero mean that no range is known, so the slider is shown disabled whatever the
  // user's role.
  if (minimum != 0 || maximum != 0) {
    // A value outside the range goes to the minimum on either side: with 1 to 100, both 0 and 120
    // become 1. The edit below shows this adjusted number, so it agrees with the slider.
    if (sensitivity < minimum || sensitivity > maximum) sensitivity = minimum;
    ShowRangeSlider(L"SliderMove", minimum, maximum, sensitivity, editable);
  } else {
    ShowSlider(L"SliderMove", sensitivity, false);
  }
  SetSelected(L"ChkMove", motion->motion.nMotionSwitch != 0);
  SetText(L"EditMove", std::to_wstring(sensitivity));
  if (overlay_) {
    overlay_->rect = {motion->motion.nRegionLeft, motion->motion.nRegionTop, motion->motion.nRegionRight,
                      motion->motion.nRegionBottom};
  }
  ShowOverlayShape(L"VideoMove", kAreaModeGrid);
}

// --- face capture and vehicle

void CDeviceConfigDlg::ShowFaceCapturePage() {
  const SdkDeviceSettingParam* rule = ValueOf(emSettingFaceRule);
  // With the combined rule, a rule that is switched off leaves the page unfilled and starts no
  // preview. Without the combined rule the switch does not matter here.
  if (!rule || !(rule->faceRule.face_rule_switch != 0 || !buttons_.combinedFaceRule)) return;
  ShowFaceCaptureValues();
  EnableFaceCapture(CanEditSettings());
  StartCellPreview(L"VideoFace");
}

void CDeviceConfigDlg::ShowFaceCaptureValues() {
  const SdkDeviceSettingParam* rule = ValueOf(emSettingFaceRule);
  if (!rule) return;
  SetSelected(L"ChkEnableFace", rule->faceRule.face_rule_switch != 0);
  // The width is kept in the 0-1000 space; the edit shows it on a
  // 1920-pixel picture, rounded up.
  const int width = rule->faceRule.inter_pupil_rect.width;
  // Rounding up keeps the width unchanged through a save, because FaceWidthLength truncates on the
  // way back. Width 101 is 193.92 pixels and shows as 194, and 194 * 1000 / 1920 gives 101 again;
  // 193 would give 100.
  SetText(L"EditMumDistance", std::to_wstring((width * kFacePictureWidth + 999) / 1000));
  if (overlay_) {
    const SdkRuleRect& r = rule->faceRule.inter_pupil_rect;
    // A level pupil line is saved with height 0, since the save stores y1 minus y2. At y 300 the
    // first form gives -300, so the second is taken and 0 + 300 puts the end at the same height as
    // the start.
    const int vertical = r.height - r.y >= 0 ? r.height - r.y : r.height + r.y;
    overlay_->rect = {r.x, r.y, r.x + r.width, vertical};
    SetOverlayPoints(rule->faceRule.point_list, rule->faceRule.nPointCount);
  }
  // Both line tools are hidden first, so a choice shown for an earlier channel does not linger.
  // The entry line then needs the combined rule and algorithm type 7, the pass-by line just its
  // switch.
  SetShown(L"OpFaceFmix", false);
  SetShown(L"OpFaceFmixPass", false);
  if (buttons_.combinedFaceRule && rule->wAlgType == 7) SetShown(L"OpFaceFmix", true);
  if (rule->faceRule.pass_store_switch == 1) SetShown(L"OpFaceFmixPass", true);
  ShowOverlayShape(L"VideoFace", kAreaModeFlow);
}

// The save button is switched here with the rest, but later events decide it anew:
// OnDeviceCellState after each finished stroke, and OnCapAreaSave, which turns it off.
void CDeviceConfigDlg::EnableFaceCapture(bool on) {
  for (const wchar_t* name : {L"ChkEnableFace", L"OpFaceMum", L"OpFaceArea", L"OpFaceFmix", L"OpFaceFmixPass",
                              L"OpFaceClear", L"EditMumDistance", L"BtnCapAreaSave"}) {
    SetEnabled(name, on);
  }
}

void CDeviceConfigDlg::ShowVehiclePage() {
  if (!ValueOf(emSettingCarportRule)) return;
  SetEnabled(L"BtnCarStart", CanEditSettings());
  // OnCarStartClick enables clearing while a rectangle is being drawn.
  SetEnabled(L"BtnCarClear", false);
  // The field order has to match what OnCarStartClick writes, or a saved rectangle would come back
  // with its corners mixed up.
  if (const SdkDeviceSettingParam* area = ValueOf(emSettingCarportRule); area && overlay_) {
    // The car-park rectangle: x1 nWidth, y1 nHeight, x2 nStrength, y2 nLevel.
    overlay_->rect = {area->value.nWidth, area->value.nHeight, area->value.nStrength, area->value.nLevel};
  }
  ShowOverlayShape(L"VideoCapCar", kAreaModeRect);
  StartCellPreview(L"VideoCapCar");
  // OnCarStartClick tells start from stop by this caption. If a reload left the stop caption in
  // place, the next click would save instead of starting to draw.
  SetText(L"BtnCarStart", LangText("STRING_START_PAINT_DGG"));
}

// --- transport, SD card

void CDeviceConfigDlg::ShowTransportPage() {
  const SdkDeviceSettingParam* live = ValueOf(emSettingGBLiveProtocol);
  const SdkDeviceSettingParam* playback = ValueOf(emSettingGBPlaybackProtocol);
  // Both protocols must be loaded before the buttons become usable, in line with the required
  // types of kind 11.
  if (!live || !playback) return;
  ShowTransportValues();
  for (const wchar_t* name : {L"BtnLiveTcp", L"BtnLiveUdp", L"BtnPlaybackTcp", L"BtnPlaybackUdp"}) SetEnabled(name, true);
}

void CDeviceConfigDlg::ShowTransportValues() {
  if (const SdkDeviceSettingParam* live = ValueOf(emSettingGBLiveProtocol)) {
    // Any nonzero value counts as TCP, zero as UDP; playback below follows the same rule.
    SetSelected(live->value.nValue != 0 ? L"BtnLiveTcp" : L"BtnLiveUdp", true);
  }
  if (const SdkDeviceSettingParam* playback = ValueOf(emSettingGBPlaybackProtocol)) {
    SetSelected(playback->value.nValue != 0 ? L"BtnPlaybackTcp" : L"BtnPlaybackUdp", true);
  }
}

void CDeviceConfigDlg::ShowSdCardPage() {
  // The card information and the record mode are required. The storage plan is optional and is
  // checked where it is used.
  if (!ValueOf(emSettingSDCardInfo) || !ValueOf(emSettingRecordMode)) return;
  ShowSdCardValues();
  EnableSdCard(true);
}

void CDeviceConfigDlg::ShowSdCardValues() {
  const SdkDeviceSettingParam* card = ValueOf(emSettingSDCardInfo);
  if (!card) return;
  const int status = card->storage.record_status;
  // The selected state stands for "not recording", the reverse of what the button's name suggests.
  SetSelected(L"BtnSDCardRecord", status != kRecordStatusRecording);
  SetText(L"LbSDCardSpace", DeviceConfigSdSpaceText(card->storage));
  // The mode inside the card record is a fallback for the separate record mode value, and zero
  // from either source is treated as normal recording so that one of the three buttons is
  // selected.
  int mode = card->storage.mode;
  if (const SdkDeviceSettingParam* recordMode = ValueOf(emSettingRecordMode)) mode = recordMode->storage.mode;
  if (mode == 0) mode = kRecordModeNormal;
  SetSelected(L"BtnSDCardNormal", mode == kRecordModeNormal);
  SetSelected(L"BtnSDCardDetect", mode == kRecordModeMotion);
  SetSelected(L"BtnSDCardPlan", mode == kRecordModePlan);
  SetShown(L"HtSDCardMode", status == kRecordStatusRecording);
  const SdkDeviceSettingParam* plan = ValueOf(emSettingStoragePlan);
  // The week plan matters only while the card is recording by plan; otherwise the week control is
  // hidden and is not given new values.
  const bool showPlan = status == kRecordStatusRecording && mode == kRecordModePlan;
  if (showPlan && plan && weekPeriod_) {
    const WeekPlan week = WeekPlanOf(plan->storage.week);
    weekPeriod_->SetPlan(&week);
  }
  SetShown(L"VtSDCardTime", showPlan);
}

void CDeviceConfigDlg::EnableSdCard(bool on) {
  for (const wchar_t* name : {L"BtnSDCardNormal", L"BtnSDCardDetect", L"BtnSDCardPlan", L"VtSDCardTime"}) {
    SetEnabled(name, on);
  }
}

// --- AI parameters

void CDeviceConfigDlg::ShowAiPage() {
  if (!ValueOf(emSettingAIParam)) return;
  // The switches are set before they are enabled, so a user cannot click one that still shows an
  // older state.
  ShowAiParams();
  EnableAiParams(true);
}

// Built anew on each call from the loaded record, the answer's wOption and the Keliu page's entry
// area, so ShowAiParams and EnableAiParams judge by the same current state. Without a loaded
// record the four switch values keep the defaults of AiValues.
CDeviceConfigDlg::AiValues CDeviceConfigDlg::CurrentAiValues() const {
  AiValues values;
  if (const SdkDeviceSettingParam* ai = ValueOf(emSettingAIParam)) {
    values.entry = ai->value.anWidthList[0];
    values.passing = ai->value.anWidthList[1];
    values.leaving = ai->value.anWidthList[2];
    values.osd = ai->value.anWidthList[3];
  }
  values.capability = request_.wOption;
  values.entryAreaDrawn = keliu_.entryAreaDrawn();
  return values;
}

void CDeviceConfigDlg::ShowAiParams() {
  const AiValues ai = CurrentAiValues();
  SetShown(L"htAIParamEntry", ai.capability == kCapabilityAiRows2 || ai.capability == kCapabilityAiRows3);
  SetShown(L"htAIParamPass", ai.capability == kCapabilityAiRows2 || ai.capability == kCapabilityAiRows3);
  SetShown(L"htAIParamLeave", ai.capability == kCapabilityAiRows3);
  // A negative entry value means the switches cannot be shown: they are left as they are, and
  // EnableAiParams shows the administrator tip and blocks them.
  if (ai.entry < 0) return;
  SetSelected(L"BtnEntryStore", ai.entry <= 0);
  SetSelected(L"BtnPassStore", ai.passing <= 0);
  SetSelected(L"BtnLeaveStore", ai.leaving <= 0);
  // Comes after the loaded values because it overrides them: at capability 8 without a drawn entry
  // area, the entry and leaving switches are unselected whatever the device reported.
  if (ai.capability == kCapabilityAiRows3 && !ai.entryAreaDrawn) {
    SetSelected(L"BtnEntryStore", false);
    SetSelected(L"BtnLeaveStore", false);
  }
  SetSelected(L"BtnKeliuOSD", ai.osd <= 0);
}

// The argument is a request, not the final word. True is narrowed by the loaded values and the
// user's role before it reaches the switches; false skips the tips and the save button's
// visibility and just disables.
void CDeviceConfigDlg::EnableAiParams(bool enable) {
  const AiValues ai = CurrentAiValues();
  const bool editor = CanEditSettings();
  if (enable) {
    SetShown(L"BtnAiParamSave", editor);
    if (ai.entry < 0) {
      SetShown(L"htAIParamTip", true);
      SetText(L"LbAIParamTip", LangText("STRING_AI_ADMIN_ONLY_TIP"));
      enable = false;
    } else {
      // An editor gets the switches even when the entry area is missing; the tip explains the two
      // that the last step blocks again.
      enable = editor;
      if (ai.capability == kCapabilityAiRows3 && !ai.entryAreaDrawn) {
        SetShown(L"htAIParamTip", true);
        SetText(L"LbAIParamTip", LangText("STRING_AI_NO_ENTRY_AREA_TIP"));
      } else if (ai.capability != kCapabilityAiRows3) {
        SetShown(L"htAIParamTip", false);
      }
    }
  }
  for (const wchar_t* name : {L"BtnEntryStore", L"BtnPassStore", L"BtnLeaveStore", L"BtnKeliuOSD"}) {
    if (DirectUICore::CControlUI* control = FindControl(name)) control->SetMouseEnabled(enable);
  }
  SetEnabled(L"BtnAiParamSave", enable);
  // Has to follow the loop above, which has just given all four switches the same state. Passing
  // and OSD keep that state because they do not depend on the entry area.
  if (ai.capability == kCapabilityAiRows3 && !ai.entryAreaDrawn) {
    for (const wchar_t* name : {L"BtnEntryStore", L"BtnLeaveStore"}) {
      if (DirectUICore::CControlUI* control = FindControl(name)) control->SetMouseEnabled(false);
    }
  }
}

// --- the overlay's shapes

void CDeviceConfigDlg::SetOverlayPoints(const SdkSettingPoint* points, int count) {
  if (!overlay_) return;
  // Emptied first so that AppendPoint builds the loaded polygon from nothing instead of extending
  // the previous one.
  overlay_->pointCount = 0;
  // Points beyond the overlay's capacity are dropped, and a zero or negative count leaves the
  // polygon empty.
  for (int i = 0; i < count && i < kCellWndMaxStoredPoints; ++i) {
    overlay_->AppendPoint(AreaPoint{static_cast<uint16_t>(points[i].pos_x), static_cast<uint16_t>(points[i].pos_y)});
  }
}

// The overlay draws the loaded shape once the cell shows a picture.
void CDeviceConfigDlg::ShowOverlayShape(const wchar_t* cellName, int mode) {
  auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(cellName));
  HubletQzSdk* player = GetQzSdkPtr();
  if (!overlay_ || !cell || !cell->GetHWND() || !player) return;
  // Starts zeroed, so if the player fills nothing in, emState is not the shown state and nothing
  // is drawn.
  PlayWndInfo state{};
  player->GetHwndPlayState(cell->GetHWND(), &state);
  // Returning here loses nothing: the caller has already put the rectangle or points in overlay_,
  // but the mode stays unchanged.
  if (state.emState != kPictureShownState) return;
  DrawArea::SetMode(mode, overlay_);
  overlay_->Repaint();
}

// --- live previews

// Plays the bound channel live in a page's cell: a cell already showing
// it is left alone, one showing another channel is stopped first.
void CDeviceConfigDlg::StartCellPreview(const wchar_t* cellName) {
  auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(cellName));
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !cell->GetHWND() || !player) return;
  PlayWndInfo state{};
  if (player->GetHwndPlayState(cell->GetHWND(), &state) == kPlayStatePlaying) {
    // Device and channel must both match, since one device can have several channels.
    if (state.nDeviceAutoId == request_.dwDeviceAutoId && state.nChannelIndex == request_.dwChannelId) return;
    player->StopPlayerWindow(cell->GetHWND(), 0);
  }
  CDeviceItem* item = OrgTreeCache::GetInstance()->FindDevice(request_.dwDeviceAutoId, request_.dwChannelId, nullptr);
  // A different channel has been stopped by now, so a device missing from the tree leaves the cell
  // without a picture rather than with the wrong one.
  if (!item) return;
  std::string serial = vexbase::WideToUtf8(item->serial);
  if (serial.size() >= kPreviewSerialBytes) serial.resize(kPreviewSerialBytes - 1);
  // Receives the serial after the cut, so the noted text is the same one the player is started
  // with.
  NoteLiveWindowOfChannel(serial);
  player->StartPlayWindow(serial.c_str(), cell->GetHWND(), kLiveMode, 0, 0);
}
