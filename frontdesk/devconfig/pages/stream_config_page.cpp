// The stream page: the resolution, rate type, quality, bitrate, frame rate
// and key-frame interval of the stream the frame has chosen. Every change is
// one write at once; the lists are filled here and selected by value when a
// page loads (inside the frame's filling flag, so loading never writes).
//
// The page's message map comes first: the dialog hands it every
// notification before its own.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/progress.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "devconfig/pages/stream_config_page.h"
#include "ui/lang_text.h"

// Moves stream settings between the dialog's controls and device setting records. InitLists fills
// the combos with fixed choices, and ShowStreamValues later selects the loaded values by comparing
// item texts or their leading numbers. In the other direction, each handler reads its control,
// fills a record typed for the chosen stream and submits it straight away. The handlers return
// early while the frame's filling flag is set, so programmatic selection has to happen inside that
// flag or it would be written back to the device. Item texts and item order therefore carry
// meaning: changing a list also changes what is matched and written.
UI_BEGIN_EVENT_TABLE(CStreamConfigPage, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"itemselect", L"CbResolvPower", OnResolutionSelect)
UI_ON_NOTIFY(L"itemselect", L"CbRateType", OnRateTypeSelect)
UI_ON_NOTIFY(L"itemselect", L"CbImageQuality", OnQualitySelect)
UI_ON_NOTIFY(L"itemselect", L"CbStream", OnBitrateSelect)
UI_ON_NOTIFY(L"itemselect", L"CbFrame", OnFrameRateSelect)
UI_ON_NOTIFY(L"valuechanged", L"FrameSlider", OnFrameIntervalChange)
UI_END_EVENT_TABLE()

namespace {

// The item text is built from these numbers and parsed back for the write, so no parallel index
// table exists. Item 0, the initial selection, is 25.
constexpr int kStreamFrameRates[] = {25, 22, 20, 18, 16, 15, 12, 10, 8, 6, 4, 2, 1};
// The text is the only source of the value written. BitrateItemKbps takes a number up to 9 as
// megabits, so a two-digit megabit entry would be written as kbps. The number of entries must stay
// equal to kOtherBitrateItem, since the hidden item is added right after them.
constexpr const wchar_t* kStreamBitrates[] = {L"64Kbps", L"128Kbps", L"256Kbps", L"384Kbps",
                                              L"512Kbps", L"768Kbps", L"1Mbps", L"2Mbps"};
// The ninth bitrate item: hidden, it shows a device bitrate the list lacks.
constexpr int kOtherBitrateItem = 8;
// Split at the star when written, so a new entry needs the same width*height form.
constexpr const wchar_t* kFixedResolutions[] = {L"640*480", L"704*576", L"1280*720", L"1280*960", L"1920*1080"};
// Upper limit on the entries read from the device's width and height lists, whatever count the
// record reports.
constexpr int kDeviceResolutions = 8;
// Longest UTF-8 text parsed as a resolution; "1920*1080" takes 9 bytes.
constexpr size_t kResolutionTextBytes = 15;

// Ties a list item to the device's word for it. The row's position is also the combo index, which
// OnQualitySelect uses to look up the word.
struct StreamQuality {
  // Language key of the item text; the text is looked up anew for both filling and matching.
  const char* key;
  // The exact word exchanged with the device. It is compared and sent as spelled here, so the
  // spelling must not be tidied.
  const char* wire;
};
// In list order, from the lowest quality up.
constexpr StreamQuality kStreamQualities[] = {{"STRING_DEVICEPARAM_IMAGEWOREST", "worest"},
                                              {"STRING_DEVICEPARAM_IMAGEWORSE", "worse"},
                                              {"STRING_DEVICEPARAM_IMAGEGENERAL", "good"},
                                              {"STRING_DEVICEPARAM_IMAGEBETTER", "better"},
                                              {"STRING_DEVICEPARAM_IMAGEBEST", "best"}};
// Index into kStreamQualities, here the "worse" row, selected until a loaded value replaces it.
constexpr int kDefaultQualityItem = 1;
// The right that enables the frame-rate combo for a user who may not edit the other settings.
constexpr int kPermissionFrameRate = 132;

// Null when the control is missing or is not a combo, so callers test the result before using it.
DirectUICore::CComboUI* StreamCombo(const DeviceConfigFrame& frame, const wchar_t* name) {
  return dynamic_cast<DirectUICore::CComboUI*>(frame.Find(name));
}

// The leading decimal number of an item text ("20 frame/s", "512Kbps").
int LeadingNumberOf(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// A bitrate item's kbps: one-digit numbers are megabits.
int BitrateItemKbps(const std::wstring& text) {
  // "2Mbps" gives 2 and becomes 2048, while "512Kbps" stays 512. A text without a leading number
  // gives 0.
  const int number = LeadingNumberOf(text);
  return number <= 9 ? number * 1024 : number;
}

// A null combo or a missing item yields an empty text, so callers can compare or parse without
// checks of their own.
std::wstring StreamItemText(DirectUICore::CComboUI* combo, int index) {
  DirectUICore::CControlUI* item = combo ? combo->GetItemAt(index) : nullptr;
  return item ? item->GetText() : std::wstring();
}

// A negative selection index means nothing is selected and gives an empty text.
std::wstring SelectedItemText(DirectUICore::CComboUI* combo) {
  return combo && combo->GetCurSel() >= 0 ? StreamItemText(combo, combo->GetCurSel()) : std::wstring();
}

// The number must come first in the translated text, because SelectFrameRate and OnFrameRateSelect
// read it back from there.
void AddFrameRateItems(DirectUICore::CComboUI* combo) {
  for (int frames : kStreamFrameRates) combo->AddItem(LangFormat("STRING_FRAME_RATE_DGP", frames));
}

// Only empties the combo; the caller adds the new items. Without this, a second fill would append
// duplicates and shift the indexes.
void RefillCombo(DirectUICore::CComboUI* combo) {
  if (combo && combo->GetCount() > 0) combo->RemoveAll();
}

}  // namespace

// --- the lists

void CStreamConfigPage::InitLists() {
  InitFrameRateList();
  InitBitrateList();
  InitRateTypeList();
  InitImageQualityList();
  // No device list is used at this stage; ShowStreamValues rebuilds the combo once a resolution
  // has been loaded.
  InitResolutionList(false);
}

void CStreamConfigPage::InitFrameRateList() {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbFrame");
  if (!combo) return;
  RefillCombo(combo);
  AddFrameRateItems(combo);
  combo->SelectItem(0, false, false);
}

void CStreamConfigPage::RefillFrameRates() {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbFrame");
  if (!combo) return;
  // The index is enough to restore the selection, since the items come back in the same order and
  // only their language changes. It must be read before RemoveAll.
  const int selected = combo->GetCurSel();
  combo->RemoveAll();
  AddFrameRateItems(combo);
  combo->SelectItem(selected, false, false);
}

void CStreamConfigPage::InitBitrateList() {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbStream");
  if (!combo) return;
  RefillCombo(combo);
  for (const wchar_t* text : kStreamBitrates) combo->AddItem(text);
  // An empty placeholder at index 8, directly after the eight fixed bitrates. SelectBitrate gives
  // it a text when a device value matches none of them.
  combo->AddItem(L"");
  if (DirectUICore::CControlUI* other = combo->GetItemAt(kOtherBitrateItem)) other->SetVisible(false);
  combo->SelectItem(0, false, false);
}

void CStreamConfigPage::InitRateTypeList() {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbRateType");
  if (!combo) return;
  RefillCombo(combo);
  // The order matters: the handlers treat index 1 as variable rate and any other index as fixed
  // rate.
  combo->AddItem(LangText("STRING_DEVICEPARAM_FIXEDRATE"));
  combo->AddItem(LangText("STRING_DEVICEPARAM_VARIABLERATE"));
  combo->SelectItem(0, false, false);
}

void CStreamConfigPage::InitImageQualityList() {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbImageQuality");
  if (!combo) return;
  RefillCombo(combo);
  for (const StreamQuality& quality : kStreamQualities) combo->AddItem(LangText(quality.key));
  combo->SelectItem(kDefaultQualityItem, false, false);
}

// The device's own resolutions when the loaded stream kind reported some,
// else the fixed five; the prompt item first.
void CStreamConfigPage::InitResolutionList(bool useDeviceList) {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbResolvPower");
  if (!combo) return;
  RefillCombo(combo);
  combo->AddItem(LangText("STRING_SEL_PL_DGP"));
  // The resolution is looked up only for request kinds 1 and 3, with 3 reading the sub-stream's
  // record. Other kinds fall through to the fixed list.
  const int32_t kind = frame_.Request().nKind;
  const bool streamKind = kind == 1 || kind == 3;
  const SdkDeviceSettingParam* resolution =
      streamKind ? frame_.ValueOf(kind == 3 ? emSettingSubResolvePower : emSettingResolvePower) : nullptr;
  // In a resolution record nValue is the number of list entries, while nWidth and nHeight hold the
  // current choice.
  if (useDeviceList && resolution && resolution->value.nValue > 0) {
    const SdkSettingValueLayout& v = resolution->value;
    // Index 0 is the prompt, so 0 also means no match yet. The first entry equal to the current
    // size wins, and without one the prompt stays selected.
    int selected = 0;
    for (int i = 0; i < v.nValue && i < kDeviceResolutions; ++i) {
      const int index = combo->AddItem(std::to_wstring(v.anWidthList[i]) + L"*" + std::to_wstring(v.anHeightList[i]));
      if (selected == 0 && v.anWidthList[i] == v.nWidth && v.anHeightList[i] == v.nHeight) selected = index;
    }
    combo->SelectItem(selected, false, false);
    return;
  }
  for (const wchar_t* text : kFixedResolutions) combo->AddItem(text);
  combo->SelectItem(0, false, false);
}

// --- the loaded values

// Only the rows the device reported show; the inputs are enabled for users
// who may edit (the frame rate also with its own right).
void CStreamConfigPage::ShowStreamValues() {
  // Request kind 3 shifts every lookup below by ten, from a main-stream setting number to its
  // sub-stream counterpart. The numbering of the settings has to keep that distance.
  const int sub = frame_.Request().nKind == 3 ? 10 : 0;
  const bool editable = frame_.CanEditSettings();
  const SdkDeviceSettingParam* resolution = frame_.ValueOf(emSettingResolvePower + sub);
  frame_.SetShown(L"HLResolvPower", resolution != nullptr);
  if (resolution) {
    // The list must be rebuilt before the selection, which searches the items by text.
    InitResolutionList(true);
    SelectResolution(std::to_wstring(resolution->value.nWidth) + L"*" + std::to_wstring(resolution->value.nHeight));
    frame_.SetEnabled(L"CbResolvPower", editable);
  }
  const SdkDeviceSettingParam* bitrate = frame_.ValueOf(emSettingBitrate + sub);
  frame_.SetShown(L"HLRateType", bitrate != nullptr);
  frame_.SetShown(L"HLRateLimit", bitrate != nullptr);
  if (bitrate) {
    // Quality can be chosen only at a variable rate, so "cbr" disables that combo even for a user
    // who may edit. The bitrate record decides this because it carries the rate type.
    const bool fixedRate = vexbase::FieldText(bitrate->value.achRateType, sizeof(bitrate->value.achRateType)) == "cbr";
    frame_.SetEnabled(L"CbImageQuality", !fixedRate && editable);
    SelectRateType(RateTypeText(vexbase::FieldText(bitrate->value.achRateType, sizeof(bitrate->value.achRateType))));
    SelectBitrate(bitrate->value.nValue);
    frame_.SetEnabled(L"CbRateType", editable);
    frame_.SetEnabled(L"CbStream", editable);
  }
  const SdkDeviceSettingParam* quality = frame_.ValueOf(emSettingImageQuality + sub);
  frame_.SetShown(L"HLImageQuality", quality != nullptr);
  if (quality) {
    SelectQuality(QualityText(vexbase::FieldText(quality->value.achText, sizeof(quality->value.achText))));
  }
  const SdkDeviceSettingParam* frameRate = frame_.ValueOf(emSettingFramerate + sub);
  frame_.SetShown(L"HLFrameRate", frameRate != nullptr);
  if (frameRate) {
    SelectFrameRate(frameRate->value.nValue);
    frame_.SetEnabled(L"CbFrame", editable || frame_.HasPermission(kPermissionFrameRate));
  }
  const SdkDeviceSettingParam* interval = frame_.ValueOf(emSettingIFrameInterval + sub);
  frame_.SetShown(L"HLFrameInterval", interval != nullptr);
  if (interval) frame_.ShowSlider(L"FrameSlider", interval->value.nValue, editable);
}

// --- selection by value

void CStreamConfigPage::SelectFrameRate(int frames) {
  // Compares numbers rather than whole texts, so the match works in any language. A rate outside
  // the list leaves the selection as it was.
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbFrame");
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
void CStreamConfigPage::SelectBitrate(int kbps) {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbStream");
  if (!combo) return;
  // 512 stays 512 and finds "512Kbps"; 2048 becomes 2 and finds "2Mbps"; 4096 becomes 4, finds
  // nothing and is shown as "4096Kbps".
  const int number = kbps < 1024 ? kbps : kbps / 1024;
  // Stops before the hidden item, whose text may be left over from an earlier device value.
  for (int i = 0; i < combo->GetCount() && i < kOtherBitrateItem; ++i) {
    if (LeadingNumberOf(StreamItemText(combo, i)) == number) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
  DirectUICore::CControlUI* other = combo->GetItemAt(kOtherBitrateItem);
  if (!other) return;
  // Written in kbps so that BitrateItemKbps reads the same number back: "4096Kbps" gives 4096.
  other->SetText(std::to_wstring(kbps) + L"Kbps");
  combo->SelectItem(kOtherBitrateItem, false, false);
}

void CStreamConfigPage::SelectResolution(const std::wstring& text) {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbResolvPower");
  if (!combo) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const std::wstring item = StreamItemText(combo, i);
    // Also accepts an item with a trailing "P", so "1280*720" matches "1280*720P".
    if (item == text || item == text + L"P") {
      combo->SelectItem(i, false, false);
      return;
    }
  }
  // An unlisted size falls back to the prompt instead of leaving an earlier resolution selected.
  if (combo->GetCount() > 0) combo->SelectItem(0, false, false);
}

// Gives the same text InitRateTypeList put in the combo, which is what lets SelectRateType find
// it. An unknown word gives an empty text.
std::wstring CStreamConfigPage::RateTypeText(const std::string& wire) {
  if (wire == "cbr") return LangText("STRING_DEVICEPARAM_FIXEDRATE");
  if (wire == "vbr") return LangText("STRING_DEVICEPARAM_VARIABLERATE");
  return {};
}

void CStreamConfigPage::SelectRateType(const std::wstring& text) {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbRateType");
  for (int i = 0; combo && i < combo->GetCount(); ++i) {
    if (StreamItemText(combo, i) == text) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
}

// Translates the device's word into the item text; a word not in the table gives an empty text,
// which SelectQuality ignores.
std::wstring CStreamConfigPage::QualityText(const std::string& wire) {
  for (const StreamQuality& quality : kStreamQualities) {
    if (wire == quality.wire) return LangText(quality.key);
  }
  return {};
}

void CStreamConfigPage::SelectQuality(const std::wstring& text) {
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbImageQuality");
  for (int i = 0; combo && i < combo->GetCount() && !text.empty(); ++i) {
    if (StreamItemText(combo, i) == text) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
}

// --- the stream page's handlers

void CStreamConfigPage::OnResolutionSelect(DirectUICore::TNotifyUI&) {
  if (frame_.filling()) return;
  std::string text = vexbase::WideToUtf8(SelectedItemText(StreamCombo(frame_, L"CbResolvPower")));
  if (text.size() > kResolutionTextBytes) text.resize(kResolutionTextBytes);
  const size_t star = text.find('*');
  // Text without a star, such as that of an empty selection, is no resolution and writes nothing.
  if (star == std::string::npos) return;
  SdkDeviceSettingParam record = frame_.SettingRecord(frame_.StreamType(emSettingResolvePower));
  // "1280*720" splits into 1280 and 720. atoi stops at the first non-digit, so a trailing "P" does
  // no harm.
  record.value.nWidth = std::atoi(text.substr(0, star).c_str());
  record.value.nHeight = std::atoi(text.substr(star + 1).c_str());
  frame_.SubmitSettingWrite(record);
}

void CStreamConfigPage::OnRateTypeSelect(DirectUICore::TNotifyUI&) {
  if (frame_.filling()) return;
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbRateType");
  const bool fixedRate = !combo || combo->GetCurSel() != 1;
  // The two inputs exclude each other: a fixed rate is steered by its bitrate, a variable one by
  // its quality.
  frame_.SetEnabled(L"CbStream", fixedRate);
  frame_.SetEnabled(L"CbImageQuality", !fixedRate);
  SdkDeviceSettingParam record = frame_.SettingRecord(frame_.StreamType(emSettingBitrate));
  std::strcpy(record.value.achRateType, fixedRate ? "cbr" : "vbr");
  // Rate type and bitrate share one setting record, so the current bitrate is sent along with the
  // new type.
  record.value.nValue = BitrateItemKbps(SelectedItemText(StreamCombo(frame_, L"CbStream")));
  frame_.SubmitSettingWrite(record);
  // Blocks another change after the write; ShowStreamValues enables the combo again when it shows
  // a bitrate record to a user who may edit.
  frame_.SetEnabled(L"CbRateType", false);
}

void CStreamConfigPage::OnQualitySelect(DirectUICore::TNotifyUI&) {
  if (frame_.filling()) return;
  DirectUICore::CComboUI* combo = StreamCombo(frame_, L"CbImageQuality");
  const int index = combo ? combo->GetCurSel() : -1;
  // Guards the table lookup below against no selection or an index past the last row.
  if (index < 0 || index >= static_cast<int>(std::size(kStreamQualities))) return;
  SdkDeviceSettingParam record = frame_.SettingRecord(frame_.StreamType(emSettingImageQuality));
  std::strcpy(record.value.achText, kStreamQualities[index].wire);
  frame_.SubmitSettingWrite(record);
}

void CStreamConfigPage::OnBitrateSelect(DirectUICore::TNotifyUI&) {
  if (frame_.filling()) return;
  const int kbps = BitrateItemKbps(SelectedItemText(StreamCombo(frame_, L"CbStream")));
  SdkDeviceSettingParam record = frame_.SettingRecord(frame_.StreamType(emSettingBitrate));
  record.value.nValue = kbps;
  DirectUICore::CComboUI* rateType = StreamCombo(frame_, L"CbRateType");
  // The rate type goes with the bitrate because both are in the same record; a missing combo or no
  // selection counts as "cbr".
  std::strcpy(record.value.achRateType, rateType && rateType->GetCurSel() == 1 ? "vbr" : "cbr");
  frame_.SubmitSettingWrite(record);
}

void CStreamConfigPage::OnFrameRateSelect(DirectUICore::TNotifyUI&) {
  if (frame_.filling()) return;
  SdkDeviceSettingParam record = frame_.SettingRecord(frame_.StreamType(emSettingFramerate));
  // The number is taken from the item text, so "20 frame/s" writes 20.
  record.value.nValue = LeadingNumberOf(SelectedItemText(StreamCombo(frame_, L"CbFrame")));
  frame_.SubmitSettingWrite(record);
}

void CStreamConfigPage::OnFrameIntervalChange(DirectUICore::TNotifyUI&) {
  if (frame_.filling()) return;
  const int interval = frame_.SliderValueOf(L"FrameSlider");
  SdkDeviceSettingParam record = frame_.SettingRecord(frame_.StreamType(emSettingIFrameInterval));
  // The slider can report 0, but the smallest interval written is 1.
  record.value.nValue = interval == 0 ? 1 : interval;
  frame_.SubmitSettingWrite(record);
}
