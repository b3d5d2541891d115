// The customer-flow page: three groups (counting areas, the counting
// camera's parameters and the cloud's human filter), each loaded, shown
// and written on its own. The areas are drawn over a fresh snapshot of the
// camera; the firmware version decides what may be drawn.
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

#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/keliu_firmware_rule.h"
#include "base/notify_boxes.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"

namespace {

// Request kinds of the three groups. LoadKeliuGroup stores one in request_.nKind, and
// TakeOwnPagesWrite switches on that same field to decide which group a write answer belongs to.
constexpr int32_t kKeliuAreaKind = 14;
constexpr int32_t kKeliuIpcKind = 15;
constexpr int32_t kKeliuCloudKind = 16;
constexpr uint16_t kKeliuCapabilityWord = 8;
constexpr int kKeliuTags = 7;
constexpr int kKeliuMaxPoints = kRulePoints;
constexpr DWORD kKeliuRowBorder = 0xFFFEE6CF;
constexpr DWORD kKeliuRowText = 0xFF525252;
constexpr DWORD kKeliuChosen = 0xFFFF860D;
constexpr DWORD kKeliuWhite = 0xFFFFFFFF;
constexpr size_t kKeliuPathBytes = 255;
// The one value of the judge setting that means loose. The switch works the other way round:
// selected is strict and is written as 0, unselected is written as this.
constexpr int16_t kKeliuLooseJudge = 1;

// Names of the rows, row labels and draw options by area tag (1-5 the
// non-detection areas, 6 outside, 7 entering). A row is chosen by a click
// on its label, a button carrying the row's tag.
const wchar_t* const kKeliuRows[kKeliuTags] = {L"HtKLNondetectArea1", L"HtKLNondetectArea2", L"HtKLNondetectArea3",
                                               L"HtKLNondetectArea4", L"HtKLNondetectArea5", L"HtKLOutsideArea",
                                               L"HtKLInsideArea"};
const wchar_t* const kKeliuRowLabels[kKeliuTags] = {L"LbKLNondetectArea1", L"LbKLNondetectArea2", L"LbKLNondetectArea3",
                                                    L"LbKLNondetectArea4", L"LbKLNondetectArea5", L"LbKLOutsideArea",
                                                    L"LbKLInsideArea"};
const wchar_t* const kKeliuDrawOptions[kKeliuTags] = {L"OpKLNondetectDraw1", L"OpKLNondetectDraw2",
                                                      L"OpKLNondetectDraw3", L"OpKLNondetectDraw4",
                                                      L"OpKLNondetectDraw5", L"OpKLOutsideDraw", L"OpKLInsideDraw"};
// Only the non-detection areas have a clear button, so indexing this with tag - 1 needs a check
// against kKeliuRegions first, not against kKeliuTags.
const wchar_t* const kKeliuClearButtons[kKeliuRegions] = {L"BtnKLNondetectClear1", L"BtnKLNondetectClear2",
                                                          L"BtnKLNondetectClear3", L"BtnKLNondetectClear4",
                                                          L"BtnKLNondetectClear5"};

// The integer parameters: edit, hint label, default, range.
struct KeliuParam {
  const wchar_t* edit;
  const wchar_t* hint;
  int byDefault;
  int minimum;
  int maximum;
  bool emptyBecomesZero;  // else: below the minimum becomes the minimum
};
// The order is fixed by position. SaveKeliuIpcParams pairs entries 0 to 4 with dis, dur, fr, rs
// and hm and takes entry 5 for pic_num, and ShowKeliuIpcParams fills the edits in the same order.
// Moving a row here without changing both would put values into the wrong fields.
constexpr KeliuParam kKeliuParams[] = {
    {L"etKLMinMoveDistance", L"lbKLMinMoveDistance", 30, 10, 200, false},
    {L"etKLMinAliveTime", L"lbKLMinAliveTime", 1, 0, 5, true},
    {L"etKLMinFrameCount", L"lbKLMinFrameCount", 6, 0, 60, true},
    {L"etKLReidThresold", L"lbKLReidThresold", 75, 50, 100, false},
    {L"etKLHumanThresold", L"lbKLHumanThresold", 80, 50, 100, false},
    {L"etKLTrackUploadCount", L"lbKLTrackUploadCount", 1, 1, 3, false},
};
constexpr const wchar_t* kKeliuIouEdit = L"etKLAreaIou";

const wchar_t* const kKeliuAreaControls[] = {L"KLAreaDraw", L"BtnKLSnapshot", L"BtnKLAreaParamSave"};
const wchar_t* const kKeliuIpcControls[] = {L"BtnKLAlgorithmCfg",   L"BtnKLUploadRule",     L"BtnKLEntryJudge",
                                            L"BtnKLIpcParamSave",   L"etKLMinMoveDistance", L"etKLMinAliveTime",
                                            L"etKLMinFrameCount",   L"etKLReidThresold",    L"etKLHumanThresold",
                                            L"etKLAreaIou",         L"etKLTrackUploadCount", L"BtnKLEntryJudgeSwitch"};
const wchar_t* const kKeliuCloudControls[] = {L"BtnKLHumanFilterSwitch", L"BtnKLCloudParamSave"};

// Reads up to the first character that is no digit, so "12ab" gives 12, and text without a leading
// number, the empty text included, gives 0.
int KeliuLeadingInt(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

std::wstring KeliuTenths(float value) {
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
  return vexbase::Utf8ToWide(text);
}

// The IOU as the edit shows it: one decimal, cut into 0.0-1.0.
float KeliuIouOf(const std::wstring& text) {
  // wcstof also accepts "nan" and "inf". A NaN would pass through the clamp unchanged because its
  // comparisons are false, so anything not finite becomes 0 first. "1.7" gives 1.0 and "inf" gives
  // 0.0.
  const float value = std::wcstof(text.c_str(), nullptr);
  return std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
}

// A missing control, or one that is no option, counts as not selected, so callers can pass the
// result of FindControl unchecked.
bool KeliuSelected(const DirectUICore::CControlUI* control) {
  const auto* option = dynamic_cast<const DirectUICore::COptionUI*>(control);
  return option && option->IsSelected();
}

}  // namespace

// The name depends only on store, device and channel: store 3, device 12, channel 1 gives
// keliu_3_12_1.jpg. The request for a picture and the code that later shows it both build the path
// here, so they agree as long as request_ stays on the same channel.
std::string CDeviceConfigDlg::KeliuSnapshotPath() const {
  HubletCfg* config = GetConfigPtr();
  char name[96] = {};
  std::snprintf(name, sizeof(name), "keliu_%d_%d_%d.jpg", request_.dwStoreId, request_.dwDeviceAutoId,
                request_.dwChannelId);
  return (config ? config->GetPlayPicPath() : std::string()) + name;
}

// Resets the selection, the drawing state and the sub-page, and gives the controls the tags that
// the click handlers read back. It has to run before the first click, since a handler drops a tag
// outside its range.
void CDeviceConfigDlg::InitKeliuControls() {
  keliuSelected_ = 0;
  keliuDrawing_ = 0;
  keliuSubPage_ = kKeliuIpcGroup;
  for (int tag = 1; tag <= kKeliuTags; ++tag) {
    // Row, label and draw option of one area share a tag, so a click on either the label or the
    // draw option leads to the same area number.
    for (const wchar_t* name : {kKeliuRows[tag - 1], kKeliuRowLabels[tag - 1], kKeliuDrawOptions[tag - 1]}) {
      if (DirectUICore::CControlUI* control = FindControl(name)) control->SetTag(static_cast<uint64_t>(tag));
    }
    if (tag <= kKeliuRegions) {
      SetText(kKeliuRowLabels[tag - 1], LangFormat("STRING_KELIU_AREA_NONDETECT", tag));
      if (DirectUICore::CControlUI* clear = FindControl(kKeliuClearButtons[tag - 1])) clear->SetTag(static_cast<uint64_t>(tag));
    }
  }
  for (const KeliuParam& param : kKeliuParams) {
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(FindControl(param.edit))) {
      // The edit itself only gets the upper limit. The minimum is applied when the edit loses
      // focus and again when the values are saved.
      edit->SetMaxValue(static_cast<uint64_t>(param.maximum));
    }
    wchar_t hint[96] = {};
    // The translated text is the format string, so each language's version must take three
    // integers in the order default, minimum, maximum; for the move distance these are 30, 10 and
    // 200.
    std::swprintf(hint, std::size(hint), LangText("STRING_INPUT_NUM_FORMAT_TIP").c_str(), param.byDefault,
                  param.minimum, param.maximum);
    SetText(param.hint, hint);
  }
}

// Starts a load: the tip page covers the group, the old values are dropped and the device is
// asked. ShowKeliuPage later decides from values_ what to show. The visible tip page also serves
// as the mark of a running load, which OnKeliuPicture tests.
void CDeviceConfigDlg::LoadKeliuGroup(int group) {
  if (request_.dwStoreId == 0 || request_.dwDeviceAutoId == 0) return;
  filling_ = false;
  SetShown(L"KLTipPage", true);
  SetText(L"KLTipContent", LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  for (const wchar_t* layout : {L"VtKeliuAreaCfg", L"VtKLIpcParamCfg", L"VtKLCloudParamCfg"}) SetShown(layout, false);
  const int32_t kind = group == kKeliuAreaGroup ? kKeliuAreaKind : group == kKeliuCloudGroup ? kKeliuCloudKind : kKeliuIpcKind;
  // The section bytes belong to one kind of request, so they are zeroed only when the kind
  // changes; loading the same group again keeps them.
  if (request_.nKind != kind) std::memset(request_.abSection, 0, sizeof(request_.abSection));
  request_.nKind = kind;
  request_.wOption = kKeliuCapabilityWord;
  // ShowKeliuPage takes a missing value as a group the device does not support, so values of an
  // earlier load must not remain here.
  values_.clear();
  const DeviceSettingView copy = request_;
  if (HubletDevice* device = GetDevicePtr()) device->GetDeviceSetting(copy, false);
}

// Turns mouse input on or off and leaves the enabled state alone, because a disabled button is how
// ShowKeliuSubPage marks the chosen group. The savers lock their group with this, and
// TakeOwnPagesWrite unlocks it with the answer.
void CDeviceConfigDlg::EnableKeliuGroup(int group, bool enable) {
  auto mouse = [this, enable](const wchar_t* name) {
    if (DirectUICore::CControlUI* control = FindControl(name)) control->SetMouseEnabled(enable);
  };
  // The group buttons are locked whichever group is meant. A group click during a write would
  // change request_.nKind, and the answer would then be taken for another group's.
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
void CDeviceConfigDlg::ShowKeliuSubPage(int page) {
  for (const wchar_t* name : {L"BtnKeliuAreaCfg", L"BtnIpcParamCfg", L"BtnCloudParamCfg"}) SetEnabled(name, true);
  for (const wchar_t* name : {L"KLTipPage", L"VtKeliuAreaCfg", L"VtKLIpcParamCfg", L"VtKLCloudParamCfg"}) {
    SetShown(name, false);
  }
  const wchar_t* groupButton = L"BtnIpcParamCfg";
  if (page == kKeliuAreaGroup) {
    groupButton = L"BtnKeliuAreaCfg";
    SetShown(L"VtKeliuAreaCfg", true);
  } else if (page == kKeliuCloudGroup) {
    groupButton = L"BtnCloudParamCfg";
    SetShown(L"VtKLCloudParamCfg", true);
  } else {
    SetShown(L"VtKLIpcParamCfg", true);
    for (const wchar_t* name : {L"BtnKLAlgorithmCfg", L"BtnKLUploadRule", L"BtnKLEntryJudge"}) SetEnabled(name, true);
    for (const wchar_t* name : {L"VtKLAlgorithmCfg", L"HtKLUploadRule", L"HtKLEntryJudge"}) SetShown(name, false);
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
      // Remembered because SaveKeliuIpcParams writes only the fields of this sub-page.
      keliuSubPage_ = page;
      SetShown(sub.layout, true);
    }
    for (const SubPage& sub : kSubPages) {
      if (sub.page == keliuSubPage_) SetEnabled(sub.button, false);
    }
  }
  SetEnabled(groupButton, false);
}

void CDeviceConfigDlg::ShowKeliuUnsupported() {
  SetShown(L"KLTipPage", true);
  SetText(L"KLTipContent", LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", channel_.name));
}

// Shows a group once its values are loaded. The camera and cloud groups appear at once; the areas
// first need a picture to lie on, so that path continues in OnKeliuPicture.
void CDeviceConfigDlg::ShowKeliuPage(int group) {
  // The user may have moved to another page while the load was running; the result then must not
  // touch the controls.
  if (currentPage_ != kKeliuPage) return;
  keliuSupported_ = true;
  if (group == kKeliuAreaGroup && ValueOf(emSettingKeliuArea)) return TakeKeliuSnapshot();
  if (group == kKeliuIpcGroup && ValueOf(emSettingKeliuIpcParam)) {
    EnableKeliuGroup(kKeliuIpcGroup, true);
    ShowKeliuSubPage(kKeliuIpcGroup);
    return ShowKeliuIpcParams();
  }
  if (group == kKeliuCloudGroup && ValueOf(emSettingKeliuCloudParam)) {
    EnableKeliuGroup(kKeliuCloudGroup, true);
    ShowKeliuSubPage(kKeliuCloudGroup);
    return ShowKeliuCloudParams();
  }
  ShowKeliuUnsupported();
}

// Asks the device for a new picture of the channel and returns without waiting for it. The area
// controls stay locked meanwhile, and OnKeliuPicture takes the result.
void CDeviceConfigDlg::TakeKeliuSnapshot() {
  HubletDevice* device = GetDevicePtr();
  SdkChannelInfo channel{};
  if (!device || device->GetDeviceInfo(request_.dwStoreId, request_.dwDeviceAutoId, request_.dwChannelId, &channel) == 0) {
    return;
  }
  EnableKeliuGroup(kKeliuAreaGroup, false);
  const std::string path = KeliuSnapshotPath();
  // Each picture of a channel goes to the same path. With the old file removed first, a failed
  // shot cannot leave an earlier picture there to be shown as the new one.
  if (GetFileLength(vexbase::Utf8ToWide(path)) > 0) ForceDeleteFile(path, true);
  if (keliuArea_) keliuArea_->SetTipText(LangText("STRING_PICTURE_LOADING"));
  SdkScreenshotDeviceParam shot{};
  shot.device_auto_id = request_.dwDeviceAutoId;
  shot.channel_id = request_.dwChannelId;
  vexbase::CopyToField(vexbase::FieldText(channel.achSerial, sizeof(channel.achSerial)), shot.device_sn,
                       sizeof(shot.device_sn));
  vexbase::CopyToField(path.substr(0, kKeliuPathBytes), shot.achPicturePath, sizeof(shot.achPicturePath));
  device->ScreenshotDevice(&shot);
}

// Handles the end of a snapshot, where a wParam of 0 means success. A visible tip page means the
// group is still loading: success shows the page with its areas, failure shows the unsupported
// text. Otherwise the page was already open and only the picture is replaced.
LRESULT CDeviceConfigDlg::OnKeliuPicture(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  DirectUICore::CControlUI* tipPage = FindControl(L"KLTipPage");
  const bool loading = tipPage && tipPage->IsVisible();
  if (wParam != 0 && loading) {
    SetText(L"KLTipContent", LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", channel_.name));
    return 0;
  }
  EnableKeliuGroup(kKeliuAreaGroup, true);
  if (wParam == 0 && loading) {
    ShowKeliuSubPage(kKeliuAreaGroup);
    ShowKeliuAreas();
    return 0;
  }
  // On an open page the areas are not loaded again, so shapes drawn but not yet saved are not
  // reset to the loaded ones by a new snapshot.
  if (keliuArea_) {
    keliuArea_->SetImageFile(vexbase::Utf8ToWide(KeliuSnapshotPath()));
    keliuArea_->SetTipText(wParam == 0 ? std::wstring() : LangText("STRING_PICTURE_LOAD_FAIL"));
  }
  return 0;
}

// Expects a tag from 1 to 7, since it indexes the table directly. One point is enough for the area
// to count as drawn and the tooltip to offer drawing it again.
void CDeviceConfigDlg::SetKeliuDrawTip(int tag) {
  DirectUICore::CControlUI* option = FindControl(kKeliuDrawOptions[tag - 1]);
  if (!option) return;
  const bool drawn = keliuArea_ && keliuArea_->PointCount(tag) >= 1;
  option->SetToolTip(drawn ? LangText("STRING_KELIU_REDRAW") : LangText("STRING_DRAW_AREA"));
}

// The loaded areas over the snapshot, the draw options' tooltips and what
// the firmware lets the user draw.
void CDeviceConfigDlg::ShowKeliuAreas() {
  const SdkDeviceSettingParam* areas = ValueOf(emSettingKeliuArea);
  if (!areas) return;
  // Set before the check for the drawing control, so it follows the loaded values even when that
  // control is missing.
  entryAreaDrawn_ = areas->keliuArea.nPointCount2 > 0;
  if (!keliuArea_) return;
  // The row colours must be reset while keliuSelected_ still holds the old tag; the next line
  // forgets it.
  if (keliuSelected_ > 0) SetKeliuRowColours(keliuSelected_, false);
  keliuSelected_ = 0;
  keliuDrawing_ = 0;
  keliuArea_->SetSelectedArea(0);
  keliuArea_->ClearArea(0);
  keliuArea_->SetDrawingArea(0);
  keliuArea_->SetImageFile(vexbase::Utf8ToWide(KeliuSnapshotPath()));
  const SdkSettingKeliuAreaLayout& a = areas->keliuArea;
  // The counts come with the loaded record and are capped here, so the drawing control is never
  // handed more than kKeliuMaxPoints points for an area.
  keliuArea_->SetOutsidePoints(a.point_list, std::min(a.nPointCount, kKeliuMaxPoints));
  keliuArea_->SetInsidePoints(a.point_list2, std::min(a.nPointCount2, kKeliuMaxPoints));
  for (int i = 0; i < kKeliuRegions; ++i) {
    keliuArea_->SetNondetectPoints(i, a.non_check_point[i], std::min(a.anRegionCount[i], kKeliuMaxPoints));
  }
  keliuArea_->SetTipText(L"");
  for (int tag = 1; tag <= kKeliuTags; ++tag) SetKeliuDrawTip(tag);
  std::string version;
  // Without a loaded version the rule is decided from an empty string.
  if (const SdkDeviceSettingParam* firmware = ValueOf(emSettingDeviceVersion)) {
    version = vexbase::FieldText(firmware->value.achText, sizeof(firmware->value.achText));
  }
  keliuFirmware_ = vexbase::Utf8ToWide(version);
  const KeliuFirmwareRule rule = DecideKeliuFirmwareRule(version);
  SetEnabled(L"BtnKLNondetectAdd", rule.drawingAllowed);
  keliuArea_->SetEntryOptional(rule.enteringOptional ? 1 : 0);
  SetShown(L"VtKLDraweTips", true);
  SetText(L"VtKLDraweTips", LangText(rule.enteringOptional ? "STRING_DRAW_TIPS2" : "STRING_DRAW_TIPS1"));
  if (DirectUICore::CControlUI* tip = FindControl(L"KLDeviceVersionTip")) {
    tip->SetToolTip(LangFormatText("STRING_KELIU_FIRMWARE_TIP", keliuFirmware_));
  }
  // When the firmware does not allow drawing, the add button stays disabled and the rows keep the
  // visibility they had.
  if (!rule.drawingAllowed) return;
  bool anyHidden = false;
  for (int n = 1; n <= kKeliuRegions; ++n) {
    const bool drawn = a.anRegionCount[n - 1] >= 1;
    // A non-detection row is visible exactly when its area has a point. Counts of 4, 0, 5, 0, 0
    // show rows 1 and 3, and the next click on the add button then brings up row 2.
    SetShown(kKeliuRows[n - 1], drawn);
    anyHidden = anyHidden || !drawn;
  }
  if (DirectUICore::CControlUI* add = FindControl(L"BtnKLNondetectAdd")) {
    add->SetToolTip(anyHidden ? LangText("STRING_ADD_NONDETECTION_AREA") : LangText("STRING_KELIU_LIMIT_REACHED"));
  }
}

void CDeviceConfigDlg::SetKeliuRowColours(int tag, bool selected) {
  if (DirectUICore::CControlUI* row = FindControl(kKeliuRows[tag - 1])) {
    row->SetBorderColor(selected ? kKeliuChosen : kKeliuRowBorder);
  }
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(kKeliuRowLabels[tag - 1]))) {
    label->SetTextColor(selected ? kKeliuChosen : kKeliuRowText);
  }
}

// Works as a toggle: the selected tag is unselected, another tag takes over the selection. Going
// from 2 to 6 puts row 2 back to its plain colours, marks row 6 and then tells the drawing
// control.
void CDeviceConfigDlg::SelectKeliuArea(int tag) {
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

// At most one area waits to be drawn. Its own option ends the drawing, another option moves it
// over. Each option that is let go gets its white border back and a tooltip matching the points it
// now has.
void CDeviceConfigDlg::ToggleKeliuAreaDraw(int tag) {
  if (tag < 1 || tag > kKeliuTags) return;
  auto release = [this](int waiting) {
    if (DirectUICore::CControlUI* option = FindControl(kKeliuDrawOptions[waiting - 1])) option->SetBorderColor(kKeliuWhite);
    SetKeliuDrawTip(waiting);
  };
  if (tag == keliuDrawing_) {
    release(tag);
    keliuDrawing_ = 0;
  } else {
    if (keliuDrawing_ > 0) release(keliuDrawing_);
    if (DirectUICore::CControlUI* option = FindControl(kKeliuDrawOptions[tag - 1])) {
      option->SetBorderColor(kKeliuChosen);
      option->SetToolTip(LangText("STRING_WAIT_DRAW"));
    }
    keliuDrawing_ = tag;
  }
  // If the drawing control is already on this area, stopping here keeps the points set so far;
  // going on would clear them.
  if (!keliuArea_ || keliuArea_->drawingArea() == keliuDrawing_) return;
  // An area chosen for drawing is drawn anew.
  if (keliuDrawing_ > 0) keliuArea_->ClearArea(keliuDrawing_);
  keliuArea_->SetDrawingArea(keliuDrawing_);
}

void CDeviceConfigDlg::OnKeliuGroupClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  // A group click loads from the device again, even for the group already shown, so entries that
  // were not saved are replaced by the loaded values.
  LoadKeliuGroup(name == L"BtnKeliuAreaCfg" ? kKeliuAreaGroup
                 : name == L"BtnCloudParamCfg" ? kKeliuCloudGroup
                                                 : kKeliuIpcGroup);
}

void CDeviceConfigDlg::OnKeliuSubPageClick(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  // Changing the sub-page only shows and hides layouts. Nothing is loaded, so text typed on the
  // other sub-pages stays in its edits.
  ShowKeliuSubPage(name == L"BtnKLUploadRule" ? kKeliuUploadPage
                   : name == L"BtnKLEntryJudge" ? kKeliuEntryPage
                                                : kKeliuIpcGroup);
}

void CDeviceConfigDlg::OnKeliuAreaDrawClick(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) ToggleKeliuAreaDraw(static_cast<int>(msg.sender->GetTag()));
}

void CDeviceConfigDlg::OnKeliuAreaRowClick(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) SelectKeliuArea(static_cast<int>(msg.sender->GetTag()));
}

// Shows the lowest-numbered hidden row; the click after the fifth row
// shows nothing and disables the button.
void CDeviceConfigDlg::AddNondetectArea(DirectUICore::TNotifyUI&) {
  int shown = 0;
  for (int n = 1; n <= kKeliuRegions && shown == 0; ++n) {
    DirectUICore::CControlUI* row = FindControl(kKeliuRows[n - 1]);
    if (row && !row->IsVisible()) {
      row->SetVisible(true);
      shown = n;
    }
  }
  // Counted again after a row was shown, so the tooltip reports the limit as soon as the fifth row
  // appears, one click before the button is disabled.
  bool anyHidden = false;
  for (int n = 1; n <= kKeliuRegions; ++n) {
    DirectUICore::CControlUI* row = FindControl(kKeliuRows[n - 1]);
    anyHidden = anyHidden || (row && !row->IsVisible());
  }
  DirectUICore::CControlUI* add = FindControl(L"BtnKLNondetectAdd");
  if (add)
    add->SetToolTip(anyHidden ? LangText("STRING_ADD_NONDETECTION_AREA") : LangText("STRING_KELIU_LIMIT_REACHED"));
  if (shown == 0) {
    if (add) add->SetEnabled(false);
    return;
  }
  // SelectKeliuArea toggles, so calling it for a row that is already selected would unselect it.
  if (shown != keliuSelected_) SelectKeliuArea(shown);
}

// Removes a non-detection area from the page after the user confirms. The device keeps its copy
// until OnKeliuAreaSave sends the areas.
void CDeviceConfigDlg::ClearNondetectArea(DirectUICore::TNotifyUI& msg) {
  const int tag = msg.sender ? static_cast<int>(msg.sender->GetTag()) : 0;
  if (tag < 1 || tag > kKeliuRegions) return;
  if (ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_KELIU_DELETE_NONDETECT_TIP"), 1) != 1) {
    return;
  }
  SetShown(kKeliuRows[tag - 1], false);
  if (keliuSelected_ == tag) {
    SetKeliuRowColours(tag, false);
    keliuSelected_ = 0;
  }
  // A hidden row is available again, which undoes the disabling that AddNondetectArea does once
  // all five rows are shown.
  SetEnabled(L"BtnKLNondetectAdd", true);
  if (DirectUICore::CControlUI* add = FindControl(L"BtnKLNondetectAdd")) {
    add->SetToolTip(LangText("STRING_ADD_NONDETECTION_AREA"));
  }
  if (keliuArea_) {
    keliuArea_->SetSelectedArea(keliuSelected_);
    keliuArea_->ClearArea(tag);
  }
}

// Leaving an edit puts its text in range: empty reads 0, a number below
// the minimum becomes the minimum; the IOU is rewritten with one decimal.
void CDeviceConfigDlg::OnKeliuParamKillFocus(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring name = msg.sender->GetName();
  const std::wstring text = msg.sender->GetText();
  if (name == kKeliuIouEdit) {
    msg.sender->SetText(KeliuTenths(KeliuIouOf(text)));
    return;
  }
  for (const KeliuParam& param : kKeliuParams) {
    if (name != param.edit) continue;
    // The flagged parameters have a minimum of 0, so only empty text needs replacing. For the
    // others empty text reads as 0, which lies below their minimum: an emptied move distance
    // becomes 10, and so does a typed 5.
    if (param.emptyBecomesZero) {
      if (text.empty()) msg.sender->SetText(L"0");
    } else if (KeliuLeadingInt(text) < param.minimum) {
      msg.sender->SetText(std::to_wstring(param.minimum));
    }
    return;
  }
}

// Only the label follows the switch; the setting is written when the user saves.
void CDeviceConfigDlg::OnEntryJudgeSwitch(DirectUICore::TNotifyUI& msg) {
  SetText(L"lbKLEntryJudge", LangText(KeliuSelected(msg.sender) ? "STRING_KELIU_STRICT" : "STRING_KELIU_LOOSE"));
}

void CDeviceConfigDlg::OnKeliuAreaSave(DirectUICore::TNotifyUI&) {
  if (!keliuArea_ || request_.dwStoreId == 0) return;
  SdkDeviceSettingParam param = SettingRecord(emSettingKeliuArea);
  // The drawing control fills the record and returns a message for the user if the shapes cannot
  // be saved. Empty text means the record is ready; otherwise nothing is sent and the page stays
  // usable.
  const std::wstring problem = keliuArea_->GetAreaParam(&param);
  if (!problem.empty()) return ShowNotifyMsg(problem, GetHWND());
  param.dwBAutoId = request_.dwBAutoId;
  std::memcpy(param.achDeviceSn, request_.achDeviceSn, sizeof(param.achDeviceSn));
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
  EnableKeliuGroup(kKeliuAreaGroup, false);
}

// Only the shown sub-page's values are written, and only when one changed:
// the business layer picks the endpoint from the value that differs.
void CDeviceConfigDlg::SaveKeliuIpcParams(DirectUICore::TNotifyUI&) {
  const SdkDeviceSettingParam* kept = ValueOf(emSettingKeliuIpcParam);
  SdkDeviceSettingParam param = SettingRecord(emSettingKeliuIpcParam);
  const SdkKeliuIpcValues loaded = kept ? kept->keliuIpc.current : SdkKeliuIpcValues{};
  // Both halves start from the loaded values, so after reading the controls they differ only where
  // the user changed something. TakeOwnPagesWrite relies on that difference as well when the
  // answer comes.
  param.keliuIpc.current = loaded;
  param.keliuIpc.wanted = loaded;
  SdkKeliuIpcValues& wanted = param.keliuIpc.wanted;
  // An empty edit keeps the loaded value. The range is applied here too, so the saved value does
  // not depend on the edit having lost focus: a typed 120 for a threshold is sent as 100.
  auto read = [this](const KeliuParam& spec, int16_t old) -> int16_t {
    const std::wstring text = ControlText(spec.edit);
    const int value = text.empty() ? old : KeliuLeadingInt(text);
    return static_cast<int16_t>(std::clamp(value, spec.minimum, spec.maximum));
  };
  if (keliuSubPage_ == kKeliuUploadPage) {
    wanted.pic_num = read(kKeliuParams[5], loaded.pic_num);
    // Leaves before the group is locked. Without a write there is no answer, and the answer is
    // what unlocks the controls.
    if (wanted.pic_num == loaded.pic_num) return;
  } else if (keliuSubPage_ == kKeliuEntryPage) {
    wanted.ass = KeliuSelected(FindControl(L"BtnKLEntryJudgeSwitch")) ? 0 : kKeliuLooseJudge;
    if (wanted.ass == loaded.ass) return;
  } else {
    // Same order as the first five entries of kKeliuParams; the loop below joins them by index.
    int16_t* fields[] = {&wanted.dis, &wanted.dur, &wanted.fr, &wanted.rs, &wanted.hm};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = read(kKeliuParams[i], *fields[i]);
    const std::wstring iou = ControlText(kKeliuIouEdit);
    if (!iou.empty()) wanted.overlap = KeliuIouOf(iou);
    const bool same = wanted.dis == loaded.dis && wanted.dur == loaded.dur && wanted.fr == loaded.fr &&
                      wanted.rs == loaded.rs && wanted.hm == loaded.hm && wanted.overlap == loaded.overlap;
    if (same) return;
  }
  EnableKeliuGroup(kKeliuIpcGroup, false);
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
}

void CDeviceConfigDlg::SaveKeliuCloudParams(DirectUICore::TNotifyUI&) {
  SdkDeviceSettingParam param = SettingRecord(emSettingKeliuCloudParam);
  param.dwBAutoId = request_.dwBAutoId;
  param.value.nValue = KeliuSelected(FindControl(L"BtnKLHumanFilterSwitch")) ? 1 : 0;
  const SdkDeviceSettingParam* kept = ValueOf(emSettingKeliuCloudParam);
  // Both sides are reduced to 0 or 1 before comparing. A loaded value of 3 with the switch on is 1
  // against 1 and writes nothing; with no loaded record the old state counts as off.
  if (param.value.nValue == (kept && kept->value.nValue != 0 ? 1 : 0)) return;
  EnableKeliuGroup(kKeliuCloudGroup, false);
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
}

void CDeviceConfigDlg::ShowKeliuIpcParams() {
  const SdkDeviceSettingParam* kept = ValueOf(emSettingKeliuIpcParam);
  if (!kept) return;
  const SdkKeliuIpcValues& v = kept->keliuIpc.current;
  // Must match kKeliuParams in order and length, because the loop runs over that table and uses
  // its index here.
  const int16_t shown[] = {v.dis, v.dur, v.fr, v.rs, v.hm, v.pic_num};
  for (size_t i = 0; i < std::size(kKeliuParams); ++i) SetText(kKeliuParams[i].edit, std::to_wstring(shown[i]));
  SetText(kKeliuIouEdit, KeliuTenths(v.overlap));
  // Only this one value shows as loose; any other reads as strict and turns the switch on.
  const bool loose = v.ass == kKeliuLooseJudge;
  SetText(L"lbKLEntryJudge", LangText(loose ? "STRING_KELIU_LOOSE" : "STRING_KELIU_STRICT"));
  SetSelected(L"BtnKLEntryJudgeSwitch", !loose);
}

void CDeviceConfigDlg::ShowKeliuCloudParams() {
  const SdkDeviceSettingParam* kept = ValueOf(emSettingKeliuCloudParam);
  SetSelected(L"BtnKLHumanFilterSwitch", kept && kept->value.nValue != 0);
}

// The write answers of the customer-flow groups and of several widgets'
// human area; each group is usable again whatever the result.
bool CDeviceConfigDlg::TakeOwnPagesWrite(const SdkDeviceSettingParam& answer, bool success) {
  switch (request_.nKind) {
    case kKeliuAreaKind:
      if (success) values_[emSettingKeliuArea].keliuArea = answer.keliuArea;
      EnableKeliuGroup(kKeliuAreaGroup, true);
      ShowKeliuAreas();
      return true;
    case kKeliuIpcKind: {
      if (success) {
        SdkKeliuIpcValues& kept = values_[emSettingKeliuIpcParam].keliuIpc.current;
        const SdkSettingKeliuIpcLayout& written = answer.keliuIpc;
        // A write carries one sub-page, so the first difference tells which one it was, and only
        // its fields are merged. With pic_num at 1 in current and 3 in wanted, the kept pic_num
        // becomes 3 and the rest stays. If neither pic_num nor ass differs, the algorithm values
        // were written.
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
      ShowKeliuIpcParams();
      return true;
    }
    case kKeliuCloudKind:
      if (success) values_[emSettingKeliuCloudParam].value.nValue = answer.value.nValue;
      EnableKeliuGroup(kKeliuCloudGroup, true);
      ShowKeliuCloudParams();
      return true;
    default:
      break;
  }
  // Kinds other than the three groups are told apart by the type in the answer, not by the
  // request.
  if (answer.emType != static_cast<uint32_t>(kSettingHumanAreas)) return false;
  TakeHumanAreasWrite(answer);
  ShowHumanValues();
  return true;
}
