// The stream page: which stream is edited, and the resolution, rate type,
// quality, bitrate, frame rate and key-frame interval of that stream. Every
// change is one write at once; the lists are filled here and selected by
// value when a page loads (inside the filling flag, so loading never writes).
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "ui/lang_text.h"

namespace {

// The order decides only how the list looks and that 25 is selected at first; a rate is found
// again by the number in its item text, not by its place.
constexpr int kStreamFrameRates[] = {25, 22, 20, 18, 16, 15, 12, 10, 8, 6, 4, 2, 1};
// The texts are also the data: the kbps to write are parsed back out of them. A bitrate added here
// has to move kOtherBitrateItem too, since that is the index right after the last entry.
constexpr const wchar_t* kStreamBitrates[] = {L"64Kbps", L"128Kbps", L"256Kbps", L"384Kbps",
                                              L"512Kbps", L"768Kbps", L"1Mbps", L"2Mbps"};
// The ninth bitrate item: hidden, it shows a device bitrate the list lacks.
constexpr int kOtherBitrateItem = 8;
constexpr const wchar_t* kFixedResolutions[] = {L"640*480", L"704*576", L"1280*720", L"1280*960", L"1920*1080"};
// Caps how many width and height entries are read, whatever count the device reports.
constexpr int kDeviceResolutions = 8;
constexpr size_t kResolutionTextBytes = 15;

// Pairs the label key of a quality with the word written to the camera. The list is filled in
// table order, so a list index is also a table index.
struct StreamQuality {
  const char* key;
  const char* wire;
};
// In list order, from the lowest quality up.
constexpr StreamQuality kStreamQualities[] = {{"STRING_DEVICEPARAM_IMAGEWOREST", "worest"},
                                              {"STRING_DEVICEPARAM_IMAGEWORSE", "worse"},
                                              {"STRING_DEVICEPARAM_IMAGEGENERAL", "good"},
                                              {"STRING_DEVICEPARAM_IMAGEBETTER", "better"},
                                              {"STRING_DEVICEPARAM_IMAGEBEST", "best"}};
constexpr int kDefaultQualityItem = 1;
constexpr int kPlayStateLive = 1;

// Null when the control is missing or is not a combo, so each caller has to cope with null.
DirectUICore::CComboUI* StreamCombo(const CDeviceConfigDlg& dlg, const wchar_t* name) {
  return dynamic_cast<DirectUICore::CComboUI*>(dlg.FindControl(name));
}

// The leading decimal number of an item text ("20 frame/s", "512Kbps").
int LeadingNumberOf(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// A bitrate item's kbps: one-digit numbers are megabits.
int BitrateItemKbps(const std::wstring& text) {
  // "2Mbps" gives 2048 and "512Kbps" gives 512. An empty text parses as 0 and stays 0.
  const int number = LeadingNumberOf(text);
  return number <= 9 ? number * 1024 : number;
}

std::wstring StreamItemText(DirectUICore::CComboUI* combo, int index) {
  DirectUICore::CControlUI* item = combo ? combo->GetItemAt(index) : nullptr;
  return item ? item->GetText() : std::wstring();
}

std::wstring SelectedItemText(DirectUICore::CComboUI* combo) {
  return combo && combo->GetCurSel() >= 0 ? StreamItemText(combo, combo->GetCurSel()) : std::wstring();
}

// The translated format has to begin with the number, because SelectFrameRate and
// OnFrameRateSelect read the rate back from the start of the item text.
void AddFrameRateItems(DirectUICore::CComboUI* combo) {
  for (int frames : kStreamFrameRates) combo->AddItem(LangFormat("STRING_FRAME_RATE_DGP", frames));
}

// Emptying first lets a list be initialised again without doubling its items. A null combo is
// accepted.
void RefillCombo(DirectUICore::CComboUI* combo) {
  if (combo && combo->GetCount() > 0) combo->RemoveAll();
}

}  // namespace

// --- the lists

void CDeviceConfigDlg::InitSettingLists() {
  // The combo handlers return at once while this is set, so the selections made below cannot turn
  // into writes. It is a plain flag without nesting: whoever clears it ends the protection for
  // all.
  filling_ = true;
  InitFrameRateList();
  InitBitrateList();
  InitRateTypeList();
  InitImageQualityList();
  InitResolutionList(false);
  InitWideDynamicList();
  InitNamePositionList();
  LoadFlipSwitches();
  filling_ = false;
}

void CDeviceConfigDlg::InitFrameRateList() {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbFrame");
  if (!combo) return;
  RefillCombo(combo);
  AddFrameRateItems(combo);
  combo->SelectItem(0, false, false);
}

void CDeviceConfigDlg::OnLanguageChange() {
  if (DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbFrame")) {
    filling_ = true;
    // The items come back in the same order, so the old index still names the same rate in the new
    // language.
    const int selected = combo->GetCurSel();
    combo->RemoveAll();
    AddFrameRateItems(combo);
    combo->SelectItem(selected, false, false);
    filling_ = false;
  }
  DirectUICore::CAppWindow::OnLanguageChange();
}

void CDeviceConfigDlg::InitBitrateList() {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbStream");
  if (!combo) return;
  RefillCombo(combo);
  for (const wchar_t* text : kStreamBitrates) combo->AddItem(text);
  // This empty item lands at kOtherBitrateItem, after the eight fixed ones; SelectBitrate gives it
  // its text when it is needed.
  combo->AddItem(L"");
  if (DirectUICore::CControlUI* other = combo->GetItemAt(kOtherBitrateItem)) other->SetVisible(false);
  combo->SelectItem(0, false, false);
}

void CDeviceConfigDlg::InitRateTypeList() {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbRateType");
  if (!combo) return;
  RefillCombo(combo);
  // Fixed comes first and variable second; OnRateTypeSelect and OnBitrateSelect test for index 1
  // to tell variable.
  combo->AddItem(LangText("STRING_DEVICEPARAM_FIXEDRATE"));
  combo->AddItem(LangText("STRING_DEVICEPARAM_VARIABLERATE"));
  combo->SelectItem(0, false, false);
}

void CDeviceConfigDlg::InitImageQualityList() {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbImageQuality");
  if (!combo) return;
  RefillCombo(combo);
  for (const StreamQuality& quality : kStreamQualities) combo->AddItem(LangText(quality.key));
  combo->SelectItem(kDefaultQualityItem, false, false);
}

// The device's own resolutions when the loaded stream kind reported some,
// else the fixed five; the prompt item first.
void CDeviceConfigDlg::InitResolutionList(bool useDeviceList) {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbResolvPower");
  if (!combo) return;
  RefillCombo(combo);
  combo->AddItem(LangText("STRING_SEL_PL_DGP"));
  // Kinds 1 and 3 are the main and sub stream pages, as PageSettingKind numbers them. For another
  // kind the resolution is not looked up and the fixed list is used.
  const bool streamKind = request_.nKind == 1 || request_.nKind == 3;
  const SdkDeviceSettingParam* resolution =
      streamKind ? ValueOf(request_.nKind == 3 ? emSettingSubResolvePower : emSettingResolvePower) : nullptr;
  if (useDeviceList && resolution && resolution->value.nValue > 0) {
    const SdkSettingValueLayout& v = resolution->value;
    int selected = 0;
    for (int i = 0; i < v.nValue && i < kDeviceResolutions; ++i) {
      const int index = combo->AddItem(std::to_wstring(v.anWidthList[i]) + L"*" + std::to_wstring(v.anHeightList[i]));
      // 0 can mean "no match yet" because the prompt already holds index 0. Of duplicate sizes the
      // first is selected; if none equals the current size, the prompt is.
      if (selected == 0 && v.anWidthList[i] == v.nWidth && v.anHeightList[i] == v.nHeight) selected = index;
    }
    combo->SelectItem(selected, false, false);
    return;
  }
  for (const wchar_t* text : kFixedResolutions) combo->AddItem(text);
  combo->SelectItem(0, false, false);
}

// --- selection by value

void CDeviceConfigDlg::SelectFrameRate(int frames) {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbFrame");
  for (int i = 0; combo && i < combo->GetCount(); ++i) {
    if (LeadingNumberOf(StreamItemText(combo, i)) == frames) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
}

// The item whose number is the rate in whole megabits from 1024 kbps up (1536
// shows "1Mbps"), else in kbps; any other rate is shown as its own "%dKbps"
// in the hidden item.
void CDeviceConfigDlg::SelectBitrate(int kbps) {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbStream");
  if (!combo) return;
  const int number = kbps < 1024 ? kbps : kbps / 1024;
  // The search stops before the hidden item, whose text may be left over from an earlier rate. For
  // example, 3072 becomes 3, matches no fixed item and is shown as "3072Kbps", which
  // BitrateItemKbps reads back as 3072.
  for (int i = 0; i < combo->GetCount() && i < kOtherBitrateItem; ++i) {
    if (LeadingNumberOf(StreamItemText(combo, i)) == number) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
  DirectUICore::CControlUI* other = combo->GetItemAt(kOtherBitrateItem);
  if (!other) return;
  other->SetText(std::to_wstring(kbps) + L"Kbps");
  combo->SelectItem(kOtherBitrateItem, false, false);
}

void CDeviceConfigDlg::SelectResolution(const std::wstring& text) {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbResolvPower");
  if (!combo) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const std::wstring item = StreamItemText(combo, i);
    // An item may carry a trailing P that the wanted text lacks. Without a match the first item is
    // selected, unlike the rate and quality lists, which keep their selection.
    if (item == text || item == text + L"P") {
      combo->SelectItem(i, false, false);
      return;
    }
  }
  if (combo->GetCount() > 0) combo->SelectItem(0, false, false);
}

// Gives the same translated label that InitRateTypeList puts in the list, so SelectRateType can
// match by text. An unknown word gives an empty text.
std::wstring CDeviceConfigDlg::RateTypeText(const std::string& wire) {
  if (wire == "cbr") return LangText("STRING_DEVICEPARAM_FIXEDRATE");
  if (wire == "vbr") return LangText("STRING_DEVICEPARAM_VARIABLERATE");
  return {};
}

void CDeviceConfigDlg::SelectRateType(const std::wstring& text) {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbRateType");
  for (int i = 0; combo && i < combo->GetCount(); ++i) {
    if (StreamItemText(combo, i) == text) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
}

std::wstring CDeviceConfigDlg::QualityText(const std::string& wire) {
  for (const StreamQuality& quality : kStreamQualities) {
    if (wire == quality.wire) return LangText(quality.key);
  }
  return {};
}

// The empty text that QualityText returns for an unknown word skips the search, so the selection
// stays.
void CDeviceConfigDlg::SelectQuality(const std::wstring& text) {
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbImageQuality");
  for (int i = 0; combo && i < combo->GetCount() && !text.empty(); ++i) {
    if (StreamItemText(combo, i) == text) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
}

// The background is swapped along with the state, so a slider that is switched through here also
// looks enabled or disabled.
void CDeviceConfigDlg::EnableSlider(const wchar_t* name, bool on) {
  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(FindControl(name));
  if (!slider) return;
  slider->SetEnabled(on);
  slider->SetBkImage(on ? L"file='STREAM_SLIDER_BK.png' dest='0,7,310,10' source='0,0,310,3'"
                        : L"file='DISABLE_SLIDER_BK.png' dest='0,7,310,10' source='0,0,310,3'");
}

// --- writes

void CDeviceConfigDlg::SubmitSettingWrite(const SdkDeviceSettingParam& record) {
  // Setting writes of the pages pass through here. Without a store or a device the record is
  // dropped silently, and the caller is not told.
  if (request_.dwStoreId == 0 || request_.dwDeviceAutoId == 0) return;
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&record);
}

// A missing slider reads as 0, which callers cannot tell from a slider standing at 0.
int CDeviceConfigDlg::SliderValueOf(const wchar_t* name) const {
  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(FindControl(name));
  return slider ? slider->GetValue() : 0;
}

bool CDeviceConfigDlg::IsSelectedOption(const wchar_t* name) const {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(FindControl(name));
  return option && option->IsSelected();
}

// --- the stream page's handlers

// The choice is kept for the device, the page reloads for the other
// stream, and a live window of the channel restarts on it.
void CDeviceConfigDlg::OnStreamButton(bool sub) {
  // Choosing the stream already shown ends here, so it neither reloads the page nor restarts the
  // picture.
  if (filling_ || subStream_ == (sub ? 1 : 0)) return;
  subStream_ = sub ? 1 : 0;
  // The rate type counts the other way round from subStream_: 1 is the main stream, 0 the sub
  // stream.
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceRateType(request_.achDeviceSn, sub ? 0 : 1);
  ShowLoading(false);
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo playing{};
  // The restart happens only if the channel is playing and its state is live; it reuses the window
  // and restart flag that the player reported.
  if (player && player->GetChannelPlayState(request_.dwStoreId, request_.dwDeviceAutoId, request_.dwChannelId,
                                            &playing) == 1 &&
      playing.emState == kPlayStateLive) {
    player->ReStartPlay(VexHandleFromValue(playing.hWnd), playing.nRestartFlag);
  }
}

void CDeviceConfigDlg::OnResolutionSelect(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  std::string text = vexbase::WideToUtf8(SelectedItemText(StreamCombo(*this, L"CbResolvPower")));
  // The text is cut before it is parsed; "1920*1080" takes 9 bytes and fits.
  if (text.size() > kResolutionTextBytes) text.resize(kResolutionTextBytes);
  const size_t star = text.find('*');
  // Without a '*', as with an empty selection, there is no size to write. "1280*720" splits into
  // 1280 and 720.
  if (star == std::string::npos) return;
  SdkDeviceSettingParam record = SettingRecord(StreamType(emSettingResolvePower));
  record.value.nWidth = std::atoi(text.substr(0, star).c_str());
  record.value.nHeight = std::atoi(text.substr(star + 1).c_str());
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnRateTypeSelect(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbRateType");
  // Only index 1 means variable; a missing combo counts as fixed. The bitrate list is open for a
  // fixed rate and the quality list for a variable one, never both.
  const bool fixedRate = !combo || combo->GetCurSel() != 1;
  SetEnabled(L"CbStream", fixedRate);
  SetEnabled(L"CbImageQuality", !fixedRate);
  SdkDeviceSettingParam record = SettingRecord(StreamType(emSettingBitrate));
  std::strcpy(record.value.achRateType, fixedRate ? "cbr" : "vbr");
  // Rate type and bitrate share one record, so the selected bitrate goes along even when the type
  // is variable.
  record.value.nValue = BitrateItemKbps(SelectedItemText(StreamCombo(*this, L"CbStream")));
  SubmitSettingWrite(record);
  SetEnabled(L"CbRateType", false);
}

void CDeviceConfigDlg::OnQualitySelect(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  DirectUICore::CComboUI* combo = StreamCombo(*this, L"CbImageQuality");
  const int index = combo ? combo->GetCurSel() : -1;
  // The index goes straight into the table, so both "nothing selected" (-1) and an index past the
  // end have to stop here.
  if (index < 0 || index >= static_cast<int>(std::size(kStreamQualities))) return;
  SdkDeviceSettingParam record = SettingRecord(StreamType(emSettingImageQuality));
  std::strcpy(record.value.achText, kStreamQualities[index].wire);
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnBitrateSelect(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  const int kbps = BitrateItemKbps(SelectedItemText(StreamCombo(*this, L"CbStream")));
  SdkDeviceSettingParam record = SettingRecord(StreamType(emSettingBitrate));
  record.value.nValue = kbps;
  DirectUICore::CComboUI* rateType = StreamCombo(*this, L"CbRateType");
  // The current rate type is repeated with the new bitrate, since the record carries both. As in
  // OnRateTypeSelect, a missing combo counts as fixed.
  std::strcpy(record.value.achRateType, rateType && rateType->GetCurSel() == 1 ? "vbr" : "cbr");
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnFrameRateSelect(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = SettingRecord(StreamType(emSettingFramerate));
  record.value.nValue = LeadingNumberOf(SelectedItemText(StreamCombo(*this, L"CbFrame")));
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnFrameIntervalChange(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  const int interval = SliderValueOf(L"FrameSlider");
  SdkDeviceSettingParam record = SettingRecord(StreamType(emSettingIFrameInterval));
  // A slider at 0 is sent as 1, so an interval of 0 is never written; other values go out
  // unchanged.
  record.value.nValue = interval == 0 ? 1 : interval;
  SubmitSettingWrite(record);
}
