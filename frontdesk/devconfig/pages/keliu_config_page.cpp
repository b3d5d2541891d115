// The customer-flow page: three groups (counting areas, the counting
// camera's parameters and the cloud's human filter), each loaded, shown
// and written on its own. The areas are drawn over a fresh snapshot of the
// camera; the firmware version decides what may be drawn.
//
// The page's message map comes first: the dialog hands it every
// notification and window message before its own.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/hublet_device.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/edit.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devconfig/pages/keliu_config_page.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/keliu_firmware_rule.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"

// Turns clicks on the page into requests through the dialog's shared request record and its kept
// setting values. A group click loads that group. ShowKeliuPage then shows it if its value is
// there, and the area group first goes through a snapshot whose picture notice finally reveals it.
// A save builds a record from the controls, locks the group and sends the record; TakeKeliuWrite
// merges the answer into the kept values, unlocks the group and shows it again. The request's
// kind, the chosen and the drawn area tag and the current sub-page carry the state between these
// steps, and a visible tip page marks a load still under way.
UI_BEGIN_EVENT_TABLE(CKeliuConfigPage, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"BtnKLAreaParamSave", OnKeliuAreaSave)
UI_ON_NOTIFY(L"click", L"BtnKeliuAreaCfg", OnKeliuGroupClick)
UI_ON_NOTIFY(L"click", L"BtnIpcParamCfg", OnKeliuGroupClick)
UI_ON_NOTIFY(L"click", L"BtnCloudParamCfg", OnKeliuGroupClick)
UI_ON_NOTIFY(L"click", L"BtnKLAlgorithmCfg", OnKeliuSubPageClick)
UI_ON_NOTIFY(L"click", L"BtnKLUploadRule", OnKeliuSubPageClick)
UI_ON_NOTIFY(L"click", L"BtnKLEntryJudge", OnKeliuSubPageClick)
UI_ON_NOTIFY(L"click", L"BtnKLSnapshot", OnKeliuSnapshotClick)
UI_ON_NOTIFY(L"click", L"OpKLOutsideDraw", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLInsideDraw", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw1", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw2", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw3", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw4", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw5", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"LbKLOutsideArea", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLInsideArea", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea1", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea2", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea3", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea4", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea5", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectAdd", AddNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear1", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear2", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear3", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear4", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear5", ClearNondetectArea)
UI_ON_NOTIFY(L"killfocus", L"etKLMinMoveDistance", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLMinAliveTime", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLMinFrameCount", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLReidThresold", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLHumanThresold", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLAreaIou", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLTrackUploadCount", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"click", L"BtnKLEntryJudgeSwitch", OnEntryJudgeSwitch)
UI_ON_NOTIFY(L"click", L"BtnKLIpcParamSave", SaveKeliuIpcParams)
UI_ON_NOTIFY(L"click", L"BtnKLCloudParamSave", SaveKeliuCloudParams)
UI_ON_MESSAGE(WM_UI_KELIU_PICTURE, OnKeliuPicture)
UI_END_EVENT_TABLE()

namespace {

// The three kinds go into the request's nKind on loading, and TakeKeliuWrite reads them back from
// there to tell which group an answer belongs to.
constexpr int32_t kKeliuAreaKind = 14;
constexpr int32_t kKeliuIpcKind = 15;
constexpr int32_t kKeliuCloudKind = 16;
constexpr uint16_t kKeliuCapabilityWord = 8;
// Tags count from 1, so every name table below is indexed with tag - 1; 0 means no area in
// keliuSelected_ and keliuDrawing_.
constexpr int kKeliuTags = 7;
// Upper bound for the point counts of a loaded answer before they reach the drawing control, so
// that a larger count does not run past the point arrays.
constexpr int kKeliuMaxPoints = kRulePoints;
constexpr DWORD kKeliuRowBorder = 0xFFFEE6CF;
constexpr DWORD kKeliuRowText = 0xFF525252;
constexpr DWORD kKeliuChosen = 0xFFFF860D;
constexpr DWORD kKeliuWhite = 0xFFFFFFFF;
constexpr size_t kKeliuPathBytes = 255;
// The loose value of the judge field; strict is written as 0. When shown, a value other than 1
// reads as strict.
constexpr int16_t kKeliuLooseJudge = 1;

// Names of the rows, row labels and draw options by area tag (1-5 the
// non-detection areas, 6 outside, 7 entering). A row is chosen by a click
// on its label, a button carrying the row's tag.
const wchar_t* const kKeliuRows[kKeliuTags] = {L"HtKLNondetectArea1", L"HtKLNondetectArea2", L"HtKLNondetectArea3",
                                               L"HtKLNondetectArea4", L"HtKLNondetectArea5", L"HtKLOutsideArea",
                                               L"HtKLInsideArea"};
// The labels carry the same tag as their row because the click arrives from the label, not from
// the row.
const wchar_t* const kKeliuRowLabels[kKeliuTags] = {L"LbKLNondetectArea1", L"LbKLNondetectArea2", L"LbKLNondetectArea3",
                                                    L"LbKLNondetectArea4", L"LbKLNondetectArea5", L"LbKLOutsideArea",
                                                    L"LbKLInsideArea"};
const wchar_t* const kKeliuDrawOptions[kKeliuTags] = {L"OpKLNondetectDraw1", L"OpKLNondetectDraw2",
                                                      L"OpKLNondetectDraw3", L"OpKLNondetectDraw4",
                                                      L"OpKLNondetectDraw5", L"OpKLOutsideDraw", L"OpKLInsideDraw"};
const wchar_t* const kKeliuClearButtons[kKeliuRegions] = {L"BtnKLNondetectClear1", L"BtnKLNondetectClear2",
                                                          L"BtnKLNondetectClear3", L"BtnKLNondetectClear4",
                                                          L"BtnKLNondetectClear5"};

// The integer parameters: edit, hint label, default, range.
struct KeliuParam {
  const wchar_t* edit;
  const wchar_t* hint;
  // Appears in the hint text only; it is never put into the edit.
  int byDefault;
  // Applied when the edit loses focus, unless emptyBecomesZero is set, and again by the clamp on
  // saving.
  int minimum;
  // Given to the edit as its largest value and applied again by the clamp on saving.
  int maximum;
  // Set for the parameters whose minimum is 0, where an empty edit is the one case to repair on
  // leaving it.
  bool emptyBecomesZero;  // else: below the minimum becomes the minimum
};
// The order is part of the contract: the first five rows match the field list in
// SaveKeliuIpcParams, row index 5 is read there by number for the upload page, and
// ShowKeliuIpcParams lists its values in the same order. A row added or moved here needs the same
// change in both.
constexpr KeliuParam kKeliuParams[] = {
    {L"etKLMinMoveDistance", L"lbKLMinMoveDistance", 30, 10, 200, false},
    {L"etKLMinAliveTime", L"lbKLMinAliveTime", 1, 0, 5, true},
    {L"etKLMinFrameCount", L"lbKLMinFrameCount", 6, 0, 60, true},
    {L"etKLReidThresold", L"lbKLReidThresold", 75, 50, 100, false},
    {L"etKLHumanThresold", L"lbKLHumanThresold", 80, 50, 100, false},
    {L"etKLTrackUploadCount", L"lbKLTrackUploadCount", 1, 1, 3, false},
};
// Kept out of the table above because it holds a decimal, which the integer reading and clamping
// there would cut off.
constexpr const wchar_t* kKeliuIouEdit = L"etKLAreaIou";

const wchar_t* const kKeliuAreaControls[] = {L"KLAreaDraw", L"BtnKLSnapshot", L"BtnKLAreaParamSave"};
const wchar_t* const kKeliuIpcControls[] = {L"BtnKLAlgorithmCfg",   L"BtnKLUploadRule",     L"BtnKLEntryJudge",
                                            L"BtnKLIpcParamSave",   L"etKLMinMoveDistance", L"etKLMinAliveTime",
                                            L"etKLMinFrameCount",   L"etKLReidThresold",    L"etKLHumanThresold",
                                            L"etKLAreaIou",         L"etKLTrackUploadCount", L"BtnKLEntryJudgeSwitch"};
const wchar_t* const kKeliuCloudControls[] = {L"BtnKLHumanFilterSwitch", L"BtnKLCloudParamSave"};

// Reads the number at the start of the text: "12abc" gives 12, while an empty text or one without
// leading digits gives 0.
int KeliuLeadingInt(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// One decimal, rounded: 0.456 becomes "0.5".
std::wstring KeliuTenths(float value) {
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
  return vexbase::Utf8ToWide(text);
}

// The IOU as the edit shows it: one decimal, cut into 0.0-1.0.
float KeliuIouOf(const std::wstring& text) {
  // wcstof gives 0 for text without a number but also accepts words such as "nan" and "inf". Those
  // become 0.0 before the clamp, since a NaN would pass through it unchanged. "1.7" gives 1.0 and
  // "-0.2" gives 0.0; rounding to one decimal is left to KeliuTenths.
  const float value = std::wcstof(text.c_str(), nullptr);
  return std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
}

// A missing control, or one that is not an option, counts as not selected.
bool KeliuSelected(const DirectUICore::CControlUI* control) {
  const auto* option = dynamic_cast<const DirectUICore::COptionUI*>(control);
  return option && option->IsSelected();
}

}  // namespace

// Store 12, device 34 and channel 1 give "keliu_12_34_1.jpg", appended to the configured picture
// path with no separator added here. The shot and the display each build the path anew from the
// request, so they meet in the same file only while the request names the same channel.
std::string CKeliuConfigPage::KeliuSnapshotPath() const {
  HubletCfg* config = GetConfigPtr();
  const DeviceSettingView& request = frame_.Request();
  char name[96] = {};
  std::snprintf(name, sizeof(name), "keliu_%d_%d_%d.jpg", request.dwStoreId, request.dwDeviceAutoId,
                request.dwChannelId);
  return (config ? config->GetPlayPicPath() : std::string()) + name;
}

void CKeliuConfigPage::Init() {
  // Stays null when the layout has no such control or one of another class, which is why the
  // methods below test it before use.
  keliuArea_ = dynamic_cast<CKeliuDrawAreaUI*>(frame_.Find(L"KLAreaDraw"));
  InitKeliuControls();
}

// Brings the page state to its start values, numbers the area controls and fills the hints. The
// tags must be set before the first click, because the shared click handlers learn the area from
// the sender's tag alone.
void CKeliuConfigPage::InitKeliuControls() {
  keliuSelected_ = 0;
  keliuDrawing_ = 0;
  keliuSubPage_ = kKeliuIpcGroup;
  for (int tag = 1; tag <= kKeliuTags; ++tag) {
    // Row, label and draw option of one area share a tag, so one handler can serve all the areas.
    for (const wchar_t* name : {kKeliuRows[tag - 1], kKeliuRowLabels[tag - 1], kKeliuDrawOptions[tag - 1]}) {
      if (DirectUICore::CControlUI* control = frame_.Find(name)) control->SetTag(static_cast<uint64_t>(tag));
    }
    if (tag <= kKeliuRegions) {
      frame_.SetText(kKeliuRowLabels[tag - 1], LangFormat("STRING_KELIU_AREA_NONDETECT", tag));
      if (DirectUICore::CControlUI* clear = frame_.Find(kKeliuClearButtons[tag - 1])) clear->SetTag(static_cast<uint64_t>(tag));
    }
  }
  for (const KeliuParam& param : kKeliuParams) {
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(frame_.Find(param.edit))) {
      edit->SetMaxValue(static_cast<uint64_t>(param.maximum));
    }
    wchar_t hint[96] = {};
    // The translated format has to take three integers in the order default, minimum, maximum; for
    // the first row these are 30, 10 and 200.
    std::swprintf(hint, std::size(hint), LangText("STRING_INPUT_NUM_FORMAT_TIP").c_str(), param.byDefault,
                  param.minimum, param.maximum);
    frame_.SetText(param.hint, hint);
  }
}

// Starts loading one group: shows the loading tip in place of the group layouts, points the shared
// request at the group's kind and asks the device. The answer is not awaited here; ShowKeliuPage
// is the step that displays it.
void CKeliuConfigPage::LoadKeliuGroup(int group) {
  DeviceSettingView& request = frame_.Request();
  // Without a store and a device there is nothing to ask, and the page stays as it was.
  if (request.dwStoreId == 0 || request.dwDeviceAutoId == 0) return;
  // Besides informing the user, the visible tip page is the flag by which OnKeliuPicture tells a
  // first load from a retaken snapshot.
  frame_.SetShown(L"KLTipPage", true);
  frame_.SetText(L"KLTipContent", LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  for (const wchar_t* layout : {L"VtKeliuAreaCfg", L"VtKLIpcParamCfg", L"VtKLCloudParamCfg"}) frame_.SetShown(layout, false);
  // A number that is neither the area nor the cloud group loads the camera parameters.
  const int32_t kind = group == kKeliuAreaGroup ? kKeliuAreaKind : group == kKeliuCloudGroup ? kKeliuCloudKind : kKeliuIpcKind;
  // The section bytes belong to the kind they were filled for, so they are cleared when the kind
  // changes and kept when the same group is loaded again.
  if (request.nKind != kind) std::memset(request.abSection, 0, sizeof(request.abSection));
  request.nKind = kind;
  request.wOption = kKeliuCapabilityWord;
  // Has to come before the question goes out: ShowKeliuPage takes the presence of a value as the
  // sign that the group is supported, and an older value would mislead it.
  frame_.ForgetValues();
  const DeviceSettingView copy = request;
  if (HubletDevice* device = GetDevicePtr()) device->GetDeviceSetting(copy, false);
}

// Locks or unlocks a group by mouse input instead of the enabled state, because a disabled group
// button already means "selected" in the layout. The three group buttons are switched along with
// every group, so the user cannot move to another group while an answer is pending.
void CKeliuConfigPage::EnableKeliuGroup(int group, bool enable) {
  auto mouse = [this, enable](const wchar_t* name) {
    if (DirectUICore::CControlUI* control = frame_.Find(name)) control->SetMouseEnabled(enable);
  };
  for (const wchar_t* name : {L"BtnKeliuAreaCfg", L"BtnIpcParamCfg", L"BtnCloudParamCfg"}) mouse(name);
  if (group == kKeliuAreaGroup) {
    for (const wchar_t* name : kKeliuAreaControls) mouse(name);
    for (int i = 0; i < kKeliuTags; ++i) {
      mouse(kKeliuRows[i]);
      mouse(kKeliuRowLabels[i]);
      mouse(kKeliuDrawOptions[i]);
    }
    for (const wchar_t* name : kKeliuClearButtons) mouse(name);
  } else if (group == kKeliuCloudGroup) {
    for (const wchar_t* name : kKeliuCloudControls) mouse(name);
  } else {
    for (const wchar_t* name : kKeliuIpcControls) mouse(name);
  }
}

// The chosen group (and camera-parameter sub-page) shows; its button is
// disabled, which the layout draws as the selected look.
void CKeliuConfigPage::ShowKeliuSubPage(int page) {
  // Everything is reset first, so the code below only has to mark the one group that shows. Hiding
  // the tip page here also ends the loading state that OnKeliuPicture looks at.
  for (const wchar_t* name : {L"BtnKeliuAreaCfg", L"BtnIpcParamCfg", L"BtnCloudParamCfg"}) frame_.SetEnabled(name, true);
  for (const wchar_t* name : {L"KLTipPage", L"VtKeliuAreaCfg", L"VtKLIpcParamCfg", L"VtKLCloudParamCfg"}) {
    frame_.SetShown(name, false);
  }
  const wchar_t* groupButton = L"BtnIpcParamCfg";
  if (page == kKeliuAreaGroup) {
    groupButton = L"BtnKeliuAreaCfg";
    frame_.SetShown(L"VtKeliuAreaCfg", true);
  } else if (page == kKeliuCloudGroup) {
    groupButton = L"BtnCloudParamCfg";
    frame_.SetShown(L"VtKLCloudParamCfg", true);
  } else {
    // The sub-pages lie inside the camera-parameter layout, so the layout shows for each of them;
    // kKeliuIpcGroup stands for both the group and its first sub-page.
    frame_.SetShown(L"VtKLIpcParamCfg", true);
    for (const wchar_t* name : {L"BtnKLAlgorithmCfg", L"BtnKLUploadRule", L"BtnKLEntryJudge"}) frame_.SetEnabled(name, true);
    for (const wchar_t* name : {L"VtKLAlgorithmCfg", L"HtKLUploadRule", L"HtKLEntryJudge"}) frame_.SetShown(name, false);
    struct SubPage {
      int page;
      const wchar_t* button;
      const wchar_t* layout;
    };
    constexpr SubPage kSubPages[] = {{kKeliuIpcGroup, L"BtnKLAlgorithmCfg", L"VtKLAlgorithmCfg"},
                                     {kKeliuUploadPage, L"BtnKLUploadRule", L"HtKLUploadRule"},
                                     {kKeliuEntryPage, L"BtnKLEntryJudge", L"HtKLEntryJudge"}};
    for (const SubPage& sub : kSubPages) {
      if (sub.page != page) continue;
      // SaveKeliuIpcParams writes the values of the sub-page remembered here. The area and cloud
      // groups leave it untouched.
      keliuSubPage_ = page;
      frame_.SetShown(sub.layout, true);
    }
    for (const SubPage& sub : kSubPages) {
      if (sub.page == keliuSubPage_) frame_.SetEnabled(sub.button, false);
    }
  }
  frame_.SetEnabled(groupButton, false);
}

// Reuses the tip page of the loading step, with the channel's name put into the text.
void CKeliuConfigPage::ShowKeliuUnsupported() {
  frame_.SetShown(L"KLTipPage", true);
  frame_.SetText(L"KLTipContent", LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", frame_.ChannelName()));
}

// Shows a group once its answer is in. A missing value for the asked group ends in the unsupported
// tip.
void CKeliuConfigPage::ShowKeliuPage(int group) {
  // An answer that comes in while the dialog is on another page changes nothing here.
  if (frame_.currentPage() != DeviceConfigFrame::kKeliuPage) return;
  // The areas need a picture beneath them, so this group is not shown yet: the snapshot is taken
  // first and OnKeliuPicture shows the page when it arrives.
  if (group == kKeliuAreaGroup && frame_.ValueOf(emSettingKeliuArea)) return TakeKeliuSnapshot();
  if (group == kKeliuIpcGroup && frame_.ValueOf(emSettingKeliuIpcParam)) {
    EnableKeliuGroup(kKeliuIpcGroup, true);
    ShowKeliuSubPage(kKeliuIpcGroup);
    return ShowKeliuIpcParams();
  }
  if (group == kKeliuCloudGroup && frame_.ValueOf(emSettingKeliuCloudParam)) {
    EnableKeliuGroup(kKeliuCloudGroup, true);
    ShowKeliuSubPage(kKeliuCloudGroup);
    return ShowKeliuCloudParams();
  }
  ShowKeliuUnsupported();
}

// Asks the camera for a fresh picture; the result comes back later as WM_UI_KELIU_PICTURE.
void CKeliuConfigPage::TakeKeliuSnapshot() {
  HubletDevice* device = GetDevicePtr();
  SdkChannelInfo channel{};
  const DeviceSettingView& request = frame_.Request();
  // The channel record supplies the serial number that the screenshot request needs.
  if (!device || device->GetDeviceInfo(request.dwStoreId, request.dwDeviceAutoId, request.dwChannelId, &channel) == 0) {
    return;
  }
  // Locks the group while the picture is under way, so that nothing is drawn or saved over an
  // image about to be replaced.
  EnableKeliuGroup(kKeliuAreaGroup, false);
  const std::string path = KeliuSnapshotPath();
  // The file name is the same for each shot of a channel. Removing the old file first keeps an
  // earlier picture from passing for the new one.
  if (GetFileLength(vexbase::Utf8ToWide(path)) > 0) ForceDeleteFile(path, true);
  if (keliuArea_) keliuArea_->SetTipText(LangText("STRING_PICTURE_LOADING"));
  SdkScreenshotDeviceParam shot{};
  shot.device_auto_id = request.dwDeviceAutoId;
  shot.channel_id = request.dwChannelId;
  vexbase::CopyToField(vexbase::FieldText(channel.achSerial, sizeof(channel.achSerial)), shot.device_sn,
                       sizeof(shot.device_sn));
  // The limit counts bytes of the UTF-8 path, not characters.
  vexbase::CopyToField(path.substr(0, kKeliuPathBytes), shot.achPicturePath, sizeof(shot.achPicturePath));
  device->ScreenshotDevice(&shot);
}

// Takes the picture notice, where wParam 0 means the picture is there. With the tip page visible
// it completes the loading of the area group; otherwise it answers a retake from the snapshot
// button.
LRESULT CKeliuConfigPage::OnKeliuPicture(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  DirectUICore::CControlUI* tipPage = frame_.Find(L"KLTipPage");
  const bool loading = tipPage && tipPage->IsVisible();
  if (wParam != 0 && loading) {
    frame_.SetText(L"KLTipContent", LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", frame_.ChannelName()));
    return 0;
  }
  EnableKeliuGroup(kKeliuAreaGroup, true);
  // First load: the page is shown and the loaded areas are laid over the picture.
  if (wParam == 0 && loading) {
    ShowKeliuSubPage(kKeliuAreaGroup);
    ShowKeliuAreas();
    return 0;
  }
  // A retake changes the image and the tip but does not reload the areas, so polygons drawn and
  // not yet saved are not overwritten with the loaded ones.
  if (keliuArea_) {
    keliuArea_->SetImageFile(vexbase::Utf8ToWide(KeliuSnapshotPath()));
    keliuArea_->SetTipText(wParam == 0 ? std::wstring() : LangText("STRING_PICTURE_LOAD_FAIL"));
  }
  return 0;
}

// Offers "redraw" once the area has at least one point, otherwise "draw"; without the drawing
// control every area counts as undrawn. The tag indexes the table unchecked, so callers must pass
// 1 to 7.
void CKeliuConfigPage::SetKeliuDrawTip(int tag) {
  DirectUICore::CControlUI* option = frame_.Find(kKeliuDrawOptions[tag - 1]);
  if (!option) return;
  const bool drawn = keliuArea_ && keliuArea_->PointCount(tag) >= 1;
  option->SetToolTip(drawn ? LangText("STRING_KELIU_REDRAW") : LangText("STRING_DRAW_AREA"));
}

// The loaded areas over the snapshot, the draw options' tooltips and what
// the firmware lets the user draw.
void CKeliuConfigPage::ShowKeliuAreas() {
  const SdkDeviceSettingParam* areas = frame_.ValueOf(emSettingKeliuArea);
  if (!areas) return;
  // Set before the control is tested, so it follows the loaded data even when the layout has no
  // drawing control.
  entryAreaDrawn_ = areas->keliuArea.nPointCount2 > 0;
  if (!keliuArea_) return;
  // The old row gets its plain colours back while keliuSelected_ still names it; after the reset
  // below it could no longer be found.
  if (keliuSelected_ > 0) SetKeliuRowColours(keliuSelected_, false);
  keliuSelected_ = 0;
  keliuDrawing_ = 0;
  keliuArea_->SetSelectedArea(0);
  keliuArea_->ClearArea(0);
  keliuArea_->SetDrawingArea(0);
  keliuArea_->SetImageFile(vexbase::Utf8ToWide(KeliuSnapshotPath()));
  const SdkSettingKeliuAreaLayout& a = areas->keliuArea;
  keliuArea_->SetOutsidePoints(a.point_list, std::min(a.nPointCount, kKeliuMaxPoints));
  keliuArea_->SetInsidePoints(a.point_list2, std::min(a.nPointCount2, kKeliuMaxPoints));
  for (int i = 0; i < kKeliuRegions; ++i) {
    // The control counts the non-detection areas from 0 here, while tags start at 1: index 0 is
    // the area with tag 1.
    keliuArea_->SetNondetectPoints(i, a.non_check_point[i], std::min(a.anRegionCount[i], kKeliuMaxPoints));
  }
  keliuArea_->SetTipText(L"");
  // Comes after the points are set, because the tooltips depend on the point counts in the
  // control.
  for (int tag = 1; tag <= kKeliuTags; ++tag) SetKeliuDrawTip(tag);
  // Stays empty when no version was loaded, and the firmware rule is then decided from the empty
  // text.
  std::string version;
  if (const SdkDeviceSettingParam* firmware = frame_.ValueOf(emSettingDeviceVersion)) {
    version = vexbase::FieldText(firmware->value.achText, sizeof(firmware->value.achText));
  }
  keliuFirmware_ = vexbase::Utf8ToWide(version);
  const KeliuFirmwareRule rule = DecideKeliuFirmwareRule(version);
  frame_.SetEnabled(L"BtnKLNondetectAdd", rule.drawingAllowed);
  // The control is told whether the entering area may be left out, and the tip text below follows
  // the same decision.
  keliuArea_->SetEntryOptional(rule.enteringOptional ? 1 : 0);
  frame_.SetShown(L"VtKLDraweTips", true);
  frame_.SetText(L"VtKLDraweTips", LangText(rule.enteringOptional ? "STRING_DRAW_TIPS2" : "STRING_DRAW_TIPS1"));
  if (DirectUICore::CControlUI* tip = frame_.Find(L"KLDeviceVersionTip")) {
    tip->SetToolTip(LangFormatText("STRING_KELIU_FIRMWARE_TIP", keliuFirmware_));
  }
  // Where drawing is not allowed, the rows and the add button's tooltip stay as they are.
  if (!rule.drawingAllowed) return;
  bool anyHidden = false;
  for (int n = 1; n <= kKeliuRegions; ++n) {
    // A row shows when its area has points: counts of 4, 0, 5, 0, 0 show rows 1 and 3 and leave
    // three rows to add.
    const bool drawn = a.anRegionCount[n - 1] >= 1;
    frame_.SetShown(kKeliuRows[n - 1], drawn);
    anyHidden = anyHidden || !drawn;
  }
  if (DirectUICore::CControlUI* add = frame_.Find(L"BtnKLNondetectAdd")) {
    add->SetToolTip(anyHidden ? LangText("STRING_ADD_NONDETECTION_AREA") : LangText("STRING_KELIU_LIMIT_REACHED"));
  }
}

// Paints a row's border and label as chosen or plain. It neither checks the tag nor changes the
// selection; callers pass 1 to 7 and keep keliuSelected_ themselves.
void CKeliuConfigPage::SetKeliuRowColours(int tag, bool selected) {
  if (DirectUICore::CControlUI* row = frame_.Find(kKeliuRows[tag - 1])) {
    row->SetBorderColor(selected ? kKeliuChosen : kKeliuRowBorder);
  }
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(frame_.Find(kKeliuRowLabels[tag - 1]))) {
    label->SetTextColor(selected ? kKeliuChosen : kKeliuRowText);
  }
}

// Works as a toggle with at most one area chosen. With 3 chosen, a click on 6 restores row 3,
// paints row 6 and passes 6 to the control; a second click on 6 passes 0, meaning none. A tag
// outside 1 to 7 is ignored.
void CKeliuConfigPage::SelectKeliuArea(int tag) {
  if (tag < 1 || tag > kKeliuTags) return;
  if (tag == keliuSelected_) {
    SetKeliuRowColours(tag, false);
    keliuSelected_ = 0;
  } else {
    if (keliuSelected_ > 0) SetKeliuRowColours(keliuSelected_, false);
    SetKeliuRowColours(tag, true);
    keliuSelected_ = tag;
  }
  if (keliuArea_) keliuArea_->SetSelectedArea(keliuSelected_);
}

// Starts or stops drawing an area, with at most one waiting for its polygon. Choosing the waiting
// area again stops it; choosing another first releases the old one.
void CKeliuConfigPage::ToggleKeliuAreaDraw(int tag) {
  if (tag < 1 || tag > kKeliuTags) return;
  // Puts a draw option back to its resting look; the tooltip is worked out anew because points may
  // have been drawn meanwhile.
  auto release = [this](int waiting) {
    if (DirectUICore::CControlUI* option = frame_.Find(kKeliuDrawOptions[waiting - 1])) option->SetBorderColor(kKeliuWhite);
    SetKeliuDrawTip(waiting);
  };
  if (tag == keliuDrawing_) {
    release(tag);
    keliuDrawing_ = 0;
  } else {
    if (keliuDrawing_ > 0) release(keliuDrawing_);
    if (DirectUICore::CControlUI* option = frame_.Find(kKeliuDrawOptions[tag - 1])) {
      option->SetBorderColor(kKeliuChosen);
      option->SetToolTip(LangText("STRING_WAIT_DRAW"));
    }
    keliuDrawing_ = tag;
  }
  // When the control already works on this area, or on none just like the page, it is left alone;
  // going on would clear points for nothing.
  if (!keliuArea_ || keliuArea_->drawingArea() == keliuDrawing_) return;
  // An area chosen for drawing is drawn anew.
  if (keliuDrawing_ > 0) keliuArea_->ClearArea(keliuDrawing_);
  keliuArea_->SetDrawingArea(keliuDrawing_);
}

void CKeliuConfigPage::OnKeliuGroupClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  LoadKeliuGroup(name == L"BtnKeliuAreaCfg" ? kKeliuAreaGroup
                 : name == L"BtnCloudParamCfg" ? kKeliuCloudGroup
                                                 : kKeliuIpcGroup);
}

// Switching sub-pages asks the device for nothing, since ShowKeliuIpcParams has filled the
// controls of all three from one answer.
void CKeliuConfigPage::OnKeliuSubPageClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  ShowKeliuSubPage(name == L"BtnKLUploadRule" ? kKeliuUploadPage
                   : name == L"BtnKLEntryJudge" ? kKeliuEntryPage
                                                : kKeliuIpcGroup);
}

void CKeliuConfigPage::OnKeliuAreaDrawClick(DirectUICore::TNotifyUI& msg) {
  // The tag set in InitKeliuControls is the area number; the range check is left to
  // ToggleKeliuAreaDraw.
  if (msg.sender) ToggleKeliuAreaDraw(static_cast<int>(msg.sender->GetTag()));
}

void CKeliuConfigPage::OnKeliuAreaRowClick(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) SelectKeliuArea(static_cast<int>(msg.sender->GetTag()));
}

// Shows the lowest-numbered hidden row; the click after the fifth row
// shows nothing and disables the button.
void CKeliuConfigPage::AddNondetectArea(DirectUICore::TNotifyUI&) {
  // Number of the row revealed by this click; 0 means none was hidden, and a non-zero value also
  // ends the loop.
  int shown = 0;
  for (int n = 1; n <= kKeliuRegions && shown == 0; ++n) {
    DirectUICore::CControlUI* row = frame_.Find(kKeliuRows[n - 1]);
    if (row && !row->IsVisible()) {
      row->SetVisible(true);
      shown = n;
    }
  }
  bool anyHidden = false;
  // Looks again after the reveal so the tooltip counts the new row: with rows 1 to 4 visible, the
  // click shows row 5 and the tooltip already says the limit is reached.
  for (int n = 1; n <= kKeliuRegions; ++n) {
    DirectUICore::CControlUI* row = frame_.Find(kKeliuRows[n - 1]);
    anyHidden = anyHidden || (row && !row->IsVisible());
  }
  DirectUICore::CControlUI* add = frame_.Find(L"BtnKLNondetectAdd");
  if (add)
    add->SetToolTip(anyHidden ? LangText("STRING_ADD_NONDETECTION_AREA") : LangText("STRING_KELIU_LIMIT_REACHED"));
  if (shown == 0) {
    if (add) add->SetEnabled(false);
    return;
  }
  // SelectKeliuArea toggles, so calling it for the row already chosen would take the choice away.
  if (shown != keliuSelected_) SelectKeliuArea(shown);
}

// Hides a non-detection row and removes its polygon from the control once the user agrees. The
// device learns of it only when the areas are saved.
void CKeliuConfigPage::ClearNondetectArea(DirectUICore::TNotifyUI& msg) {
  const int tag = msg.sender ? static_cast<int>(msg.sender->GetTag()) : 0;
  // The outside and entering areas, tags 6 and 7, cannot be removed this way.
  if (tag < 1 || tag > kKeliuRegions) return;
  // Only the answer 1 goes on; any other leaves the area as it is.
  if (ShowModalNotifyMsg(frame_.Window(), LangText("STRING_TIP"), LangText("STRING_KELIU_DELETE_NONDETECT_TIP"), 1) != 1) {
    return;
  }
  frame_.SetShown(kKeliuRows[tag - 1], false);
  if (keliuSelected_ == tag) {
    SetKeliuRowColours(tag, false);
    keliuSelected_ = 0;
  }
  // A row is free again, so the add button is usable even if an earlier click at the limit had
  // disabled it.
  frame_.SetEnabled(L"BtnKLNondetectAdd", true);
  if (DirectUICore::CControlUI* add = frame_.Find(L"BtnKLNondetectAdd")) {
    add->SetToolTip(LangText("STRING_ADD_NONDETECTION_AREA"));
  }
  if (keliuArea_) {
    keliuArea_->SetSelectedArea(keliuSelected_);
    keliuArea_->ClearArea(tag);
  }
}

// Leaving an edit puts its text in range: empty reads 0, a number below
// the minimum becomes the minimum; the IOU is rewritten with one decimal.
void CKeliuConfigPage::OnKeliuParamKillFocus(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring name = msg.sender->GetName();
  const std::wstring text = msg.sender->GetText();
  // The shown text is also what saving reads, so "0.456" left in the edit becomes "0.5" and is
  // saved as 0.5.
  if (name == kKeliuIouEdit) {
    msg.sender->SetText(KeliuTenths(KeliuIouOf(text)));
    return;
  }
  for (const KeliuParam& param : kKeliuParams) {
    if (name != param.edit) continue;
    // Empty text reads as 0, so for the other parameters the minimum check covers it too: an empty
    // distance or "5" becomes "10". Values above the maximum are not handled here but by the
    // edit's own limit and the clamp on saving.
    if (param.emptyBecomesZero) {
      if (text.empty()) msg.sender->SetText(L"0");
    } else if (KeliuLeadingInt(text) < param.minimum) {
      msg.sender->SetText(std::to_wstring(param.minimum));
    }
    return;
  }
}

// Changes only the label beside the switch; the value itself is read from the switch on saving.
void CKeliuConfigPage::OnEntryJudgeSwitch(DirectUICore::TNotifyUI& msg) {
  frame_.SetText(L"lbKLEntryJudge", LangText(KeliuSelected(msg.sender) ? "STRING_KELIU_STRICT" : "STRING_KELIU_LOOSE"));
}

// Sends the drawn areas. The control fills the record and returns a message if they cannot be
// saved; the message is then shown and nothing is sent.
void CKeliuConfigPage::OnKeliuAreaSave(DirectUICore::TNotifyUI&) {
  const DeviceSettingView& request = frame_.Request();
  if (!keliuArea_ || request.dwStoreId == 0) return;
  SdkDeviceSettingParam param = frame_.SettingRecord(emSettingKeliuArea);
  const std::wstring problem = keliuArea_->GetAreaParam(&param);
  if (!problem.empty()) return ShowNotifyMsg(problem, frame_.Window());
  param.dwBAutoId = request.dwBAutoId;
  // Copies as many bytes as the record's field holds, so the request's serial field must be at
  // least that long.
  std::memcpy(param.achDeviceSn, request.achDeviceSn, sizeof(param.achDeviceSn));
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
  // Stays locked until TakeKeliuWrite handles the answer.
  EnableKeliuGroup(kKeliuAreaGroup, false);
}

// Only the shown sub-page's values are written, and only when one changed:
// the business layer picks the endpoint from the value that differs.
void CKeliuConfigPage::SaveKeliuIpcParams(DirectUICore::TNotifyUI&) {
  const SdkDeviceSettingParam* kept = frame_.ValueOf(emSettingKeliuIpcParam);
  SdkDeviceSettingParam param = frame_.SettingRecord(emSettingKeliuIpcParam);
  // Without a loaded value all fields start from zero.
  const SdkKeliuIpcValues loaded = kept ? kept->keliuIpc.current : SdkKeliuIpcValues{};
  // Both halves start equal, so after the edits below only the shown sub-page's fields can differ.
  // TakeKeliuWrite relies on the same difference to see what was written.
  param.keliuIpc.current = loaded;
  param.keliuIpc.wanted = loaded;
  SdkKeliuIpcValues& wanted = param.keliuIpc.wanted;
  // An empty edit keeps the old value, and the result is clamped either way: "5" for the distance
  // gives 10, "70" gives 70. The table's ranges all fit into 16 bits.
  auto read = [this](const KeliuParam& spec, int16_t old) -> int16_t {
    const std::wstring text = frame_.ControlText(spec.edit);
    const int value = text.empty() ? old : KeliuLeadingInt(text);
    return static_cast<int16_t>(std::clamp(value, spec.minimum, spec.maximum));
  };
  if (keliuSubPage_ == kKeliuUploadPage) {
    wanted.pic_num = read(kKeliuParams[5], loaded.pic_num);
    if (wanted.pic_num == loaded.pic_num) return;
  } else if (keliuSubPage_ == kKeliuEntryPage) {
    // A selected switch means strict, written as 0.
    wanted.ass = KeliuSelected(frame_.Find(L"BtnKLEntryJudgeSwitch")) ? 0 : kKeliuLooseJudge;
    if (wanted.ass == loaded.ass) return;
  } else {
    // Same order as the first five rows of kKeliuParams. Each field still holds the loaded value
    // when it is passed to read, so it serves as the fallback for an empty edit.
    int16_t* fields[] = {&wanted.dis, &wanted.dur, &wanted.fr, &wanted.rs, &wanted.hm};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = read(kKeliuParams[i], *fields[i]);
    const std::wstring iou = frame_.ControlText(kKeliuIouEdit);
    if (!iou.empty()) wanted.overlap = KeliuIouOf(iou);
    const bool same = wanted.dis == loaded.dis && wanted.dur == loaded.dur && wanted.fr == loaded.fr &&
                      wanted.rs == loaded.rs && wanted.hm == loaded.hm && wanted.overlap == loaded.overlap;
    // Leaves before the group is locked; with nothing sent, no answer would come to unlock it.
    if (same) return;
  }
  EnableKeliuGroup(kKeliuIpcGroup, false);
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
}

void CKeliuConfigPage::SaveKeliuCloudParams(DirectUICore::TNotifyUI&) {
  SdkDeviceSettingParam param = frame_.SettingRecord(emSettingKeliuCloudParam);
  param.dwBAutoId = frame_.Request().dwBAutoId;
  param.value.nValue = KeliuSelected(frame_.Find(L"BtnKLHumanFilterSwitch")) ? 1 : 0;
  const SdkDeviceSettingParam* kept = frame_.ValueOf(emSettingKeliuCloudParam);
  // A missing value counts as off and any non-zero one as on, so a kept 2 with the switch on
  // compares as 1 and 1 and nothing is sent.
  if (param.value.nValue == (kept && kept->value.nValue != 0 ? 1 : 0)) return;
  EnableKeliuGroup(kKeliuCloudGroup, false);
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
}

// Fills the controls of all three sub-pages from the kept values, after a load and after each
// write answer.
void CKeliuConfigPage::ShowKeliuIpcParams() {
  const SdkDeviceSettingParam* kept = frame_.ValueOf(emSettingKeliuIpcParam);
  if (!kept) return;
  const SdkKeliuIpcValues& v = kept->keliuIpc.current;
  // Must have as many entries as kKeliuParams and in the same order, since one index runs over
  // both.
  const int16_t shown[] = {v.dis, v.dur, v.fr, v.rs, v.hm, v.pic_num};
  for (size_t i = 0; i < std::size(kKeliuParams); ++i) frame_.SetText(kKeliuParams[i].edit, std::to_wstring(shown[i]));
  frame_.SetText(kKeliuIouEdit, KeliuTenths(v.overlap));
  const bool loose = v.ass == kKeliuLooseJudge;
  frame_.SetText(L"lbKLEntryJudge", LangText(loose ? "STRING_KELIU_LOOSE" : "STRING_KELIU_STRICT"));
  frame_.SetSelected(L"BtnKLEntryJudgeSwitch", !loose);
}

void CKeliuConfigPage::ShowKeliuCloudParams() {
  const SdkDeviceSettingParam* kept = frame_.ValueOf(emSettingKeliuCloudParam);
  frame_.SetSelected(L"BtnKLHumanFilterSwitch", kept && kept->value.nValue != 0);
}

// The write answers of the customer-flow groups; each group is usable again
// whatever the result.
bool CKeliuConfigPage::TakeKeliuWrite(const SdkDeviceSettingParam& answer, bool success) {
  // The group is taken from the request, not from the answer. This holds because the group buttons
  // are locked during a write, so no click on them can change the kind meanwhile. Other kinds
  // return false, which tells the caller the answer was not for this page.
  switch (frame_.Request().nKind) {
    case kKeliuAreaKind:
      if (success) frame_.KeptValue(emSettingKeliuArea).keliuArea = answer.keliuArea;
      EnableKeliuGroup(kKeliuAreaGroup, true);
      // Draws from the kept value, so after a failed write the areas last loaded or saved replace
      // the drawn ones.
      ShowKeliuAreas();
      return true;
    case kKeliuIpcKind: {
      if (success) {
        SdkKeliuIpcValues& kept = frame_.KeptValue(emSettingKeliuIpcParam).keliuIpc.current;
        const SdkSettingKeliuIpcLayout& written = answer.keliuIpc;
        // The first difference between current and wanted shows which sub-page was written: with
        // pic_num 1 and 2, only pic_num is taken over. If neither pic_num nor the judge differs,
        // the write came from the algorithm page and its six fields are kept together.
        if (written.current.pic_num != written.wanted.pic_num) {
          kept.pic_num = written.wanted.pic_num;
        } else if (written.current.ass != written.wanted.ass) {
          kept.ass = written.wanted.ass;
        } else {
          kept.dis = written.wanted.dis;
          kept.dur = written.wanted.dur;
          kept.fr = written.wanted.fr;
          kept.rs = written.wanted.rs;
          kept.hm = written.wanted.hm;
          kept.overlap = written.wanted.overlap;
        }
      }
      EnableKeliuGroup(kKeliuIpcGroup, true);
      // After a failed write this puts the edits back to the kept values.
      ShowKeliuIpcParams();
      return true;
    }
    case kKeliuCloudKind:
      if (success) frame_.KeptValue(emSettingKeliuCloudParam).value.nValue = answer.value.nValue;
      EnableKeliuGroup(kKeliuCloudGroup, true);
      ShowKeliuCloudParams();
      return true;
    default:
      return false;
  }
}
