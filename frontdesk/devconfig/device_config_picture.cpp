// The picture page's writes (brightness to sharpness, wide dynamic range,
// backlight, light inhibition, the image-mode feature) and the image flip
// page, which is the player's own setting and writes nothing to the camera.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>

#include <cstring>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "ui/lang_text.h"

namespace {

// Ties a slider to the setting it writes; mainType goes through StreamType first, so one row
// serves whichever stream is being edited.
struct PictureSlider {
  const wchar_t* name;
  int mainType;
};
constexpr PictureSlider kPictureSliders[] = {{L"LightSlider", emSettingBrightness},
                                             {L"ContrastSlider", emSettingContrast},
                                             {L"SaturationSlider", emSettingSaturation},
                                             {L"SharpeningSlider", emSettingSharpening}};

// The flip switches by axis (0 horizontal, 1 vertical); selected means the
// picture is shown as it comes.
constexpr const wchar_t* kFlipSwitches[] = {L"BtnImageFlipH", L"BtnImageFlipV"};

}  // namespace

// The item order is a contract: OnWideDynamicSelect takes index 1 as opened and anything else as
// closed.
void CDeviceConfigDlg::InitWideDynamicList() {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbWideDynamic"));
  if (!combo) return;
  if (combo->GetCount() > 0) combo->RemoveAll();
  combo->AddItem(LangText("STRING_CLOSED_DGG"));
  combo->AddItem(LangText("STRING_OPENED_DGG"));
  combo->SelectItem(0, false, false);
}

// One handler serves the four sliders and finds the row by the sender's name; a sender outside the
// table writes nothing. The filling_ test keeps values set while a page loads from being written
// back to the camera.
void CDeviceConfigDlg::OnPictureSliderChange(DirectUICore::TNotifyUI& msg) {
  if (filling_ || !msg.sender) return;
  for (const PictureSlider& slider : kPictureSliders) {
    if (msg.sender->GetName() != slider.name) continue;
    SdkDeviceSettingParam record = SettingRecord(StreamType(slider.mainType));
    record.value.nValue = SliderValueOf(slider.name);
    return SubmitSettingWrite(record);
  }
}

// A closed range keeps its level as the bitwise complement, so the camera
// can open it again at the same level.
void CDeviceConfigDlg::SendWideDynamic(bool opened) {
  const int level = SliderValueOf(L"WideLevelSlider");
  SdkDeviceSettingParam record = SettingRecord(LightType(emSettingWideDynamic2, emSettingWideDynamic));
  // With the slider at 40 the closed value is -41, and complementing it again gives 40. Level 0
  // closes as -1, which keeps it apart from a range opened at level 0.
  record.value.nValue = opened ? level : ~level;
  // Both controls are locked before the write goes out, and neither is enabled again here.
  SetEnabled(L"CbWideDynamic", false);
  SetEnabled(L"WideLevelSlider", false);
  SubmitSettingWrite(record);
}

// Shows the level row only for an opened range, then sends the state together with the slider's
// level. A missing combo counts as closed.
void CDeviceConfigDlg::OnWideDynamicSelect(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbWideDynamic"));
  const bool opened = combo && combo->GetCurSel() == 1;
  SetShown(L"HtWideLevel", opened);
  SendWideDynamic(opened);
}

// Writes the level uncomplemented, which is the opened form, so a change of level also means the
// range is open. It locks the same two controls as SendWideDynamic.
void CDeviceConfigDlg::OnWideLevelChange(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = SettingRecord(LightType(emSettingWideDynamic2, emSettingWideDynamic));
  record.value.nValue = SliderValueOf(L"WideLevelSlider");
  SetEnabled(L"CbWideDynamic", false);
  SetEnabled(L"WideLevelSlider", false);
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnBacklightSwitch(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = SettingRecord(LightType(emSettingBacklightComp2, emSettingBacklightComp));
  record.value.nValue = IsSelectedOption(L"BtnDevBackLigthState") ? 1 : 0;
  // The switch writes state and strength in one record. The loaded strength is sent back so that
  // switching does not alter it; the slider stands in only when no value has been loaded.
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingBacklightComp2, emSettingBacklightComp));
  record.value.nLevel = kept ? kept->value.nLevel : SliderValueOf(L"EditDevBackLight");
  SubmitSettingWrite(record);
}

// Moving a strength slider means the function is on.
void CDeviceConfigDlg::OnBacklightStrength(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = SettingRecord(LightType(emSettingBacklightComp2, emSettingBacklightComp));
  record.value.nValue = 1;
  record.value.nLevel = SliderValueOf(L"EditDevBackLight");
  SubmitSettingWrite(record);
}

// All three light inhibition fields travel in one record, so a caller that changes one has to
// supply the other two as well. The three handlers below take those from the loaded setting, or
// from the sliders when there is none.
void CDeviceConfigDlg::SendLightInhibition(int on, int darkBoost, int strength) {
  SdkDeviceSettingParam record =
      SettingRecord(LightType(emSettingLightInhibition2, emSettingLightInhibition));
  record.value.nValue = on;
  record.value.nLevel = darkBoost;
  record.value.nStrength = strength;
  SubmitSettingWrite(record);
}

// Switching off still sends the boost and strength along, so the record written for "off" carries
// the levels too.
void CDeviceConfigDlg::OnLightInhibitionSwitch(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingLightInhibition2, emSettingLightInhibition));
  SendLightInhibition(IsSelectedOption(L"BtnDevLightinhibState") ? 1 : 0,
                      kept ? kept->value.nLevel : SliderValueOf(L"EditDevDarkAreaBoost"),
                      kept ? kept->value.nStrength : SliderValueOf(L"EditDevLightinhib"));
}

// Sends 1 for the state whatever the switch shows, so moving this slider also turns the function
// on. Only the boost is read from its slider first; the strength comes from the loaded value if
// there is one.
void CDeviceConfigDlg::OnDarkAreaBoost(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingLightInhibition2, emSettingLightInhibition));
  SendLightInhibition(1, SliderValueOf(L"EditDevDarkAreaBoost"),
                      kept ? kept->value.nStrength : SliderValueOf(L"EditDevLightinhib"));
}

// The mirror of OnDarkAreaBoost: the strength is new, the boost is the loaded one, and the
// function is sent as on.
void CDeviceConfigDlg::OnLightInhibitionStrength(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingLightInhibition2, emSettingLightInhibition));
  SendLightInhibition(1, kept ? kept->value.nLevel : SliderValueOf(L"EditDevDarkAreaBoost"),
                      SliderValueOf(L"EditDevLightinhib"));
}

// The feature write: level in the value, image mode (1 colour, 0
// transparent) and scene (1 big, 0 normal) as the pair.
void CDeviceConfigDlg::SendFeature(int level, int imageMode, int scene) {
  SdkDeviceSettingParam record =
      SettingRecord(LightType(emSettingThirdpartyFeature, emSettingThirdpartyFeature2));
  record.value.nValue = level;
  record.value.nWidth = imageMode;
  record.value.nHeight = scene;
  SubmitSettingWrite(record);
}

// Level, image mode and scene share one record, so the two not being changed are repeated from the
// loaded value. Without one they go out as 0, meaning transparent and normal.
void CDeviceConfigDlg::OnFeatureLevelChange(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingThirdpartyFeature, emSettingThirdpartyFeature2));
  // Locked until something else enables it; the slider's value can still be read for the write
  // below.
  SetEnabled(L"BackLightSlider", false);
  SendFeature(SliderValueOf(L"BackLightSlider"), kept ? kept->value.nWidth : 0, kept ? kept->value.nHeight : 0);
}

// Serves both image mode buttons: BtnColorMode sends 1, any other sender 0. Level and scene are
// repeated from the loaded value, or sent as 0.
void CDeviceConfigDlg::OnImageModeClick(DirectUICore::TNotifyUI& msg) {
  if (filling_ || !msg.sender) return;
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingThirdpartyFeature, emSettingThirdpartyFeature2));
  SendFeature(kept ? kept->value.nValue : 0, msg.sender->GetName() == L"BtnColorMode" ? 1 : 0,
              kept ? kept->value.nHeight : 0);
}

// Works like OnImageModeClick for the scene: BtnBigScence sends 1, any other sender 0, with level
// and image mode repeated.
void CDeviceConfigDlg::OnSceneClick(DirectUICore::TNotifyUI& msg) {
  if (filling_ || !msg.sender) return;
  const SdkDeviceSettingParam* kept = ValueOf(LightType(emSettingThirdpartyFeature, emSettingThirdpartyFeature2));
  SendFeature(kept ? kept->value.nValue : 0, kept ? kept->value.nWidth : 0,
              msg.sender->GetName() == L"BtnBigScence" ? 1 : 0);
}

// Reads the flip state for the device's serial number, once per axis; a flip value of 0 selects
// the switch. Without a player the switches stay as they are.
void CDeviceConfigDlg::LoadFlipSwitches() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // strnlen stops at the end of the field, so a serial that fills it without a terminator is still
  // read within bounds.
  const std::string serial(request_.achDeviceSn, strnlen(request_.achDeviceSn, sizeof(request_.achDeviceSn)));
  for (int axis = 0; axis < 2; ++axis) SetSelected(kFlipSwitches[axis], player->GetVideoImageFlip(serial, axis) == 0);
}

void CDeviceConfigDlg::OnImageFlipClick(DirectUICore::TNotifyUI& msg) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !msg.sender) return;
  const std::string serial(request_.achDeviceSn, strnlen(request_.achDeviceSn, sizeof(request_.achDeviceSn)));
  for (int axis = 0; axis < 2; ++axis) {
    if (msg.sender->GetName() == kFlipSwitches[axis]) {
      // The player's flag is the inverse of the switch: BtnImageFlipV read as unselected sets axis
      // 1 to flipped. This goes to the player directly and not through SubmitSettingWrite.
      player->SetVideoImageFlip(serial, axis, !IsSelectedOption(kFlipSwitches[axis]));
    }
  }
}
