// The face capture area page (capture polygon, pupil line, entry and
// pass-by lines), the carport rectangle page and the parking-space names.
// The shapes are drawn in the dialog's overlay over the live picture; the
// saves read them back from there.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_main.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/control.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"

namespace {

// The typed face width is in pixels of a 1920-pixel-wide picture; the
// line is kept in the 0-1000 space.
constexpr int kCaptureFacePictureWidth = 1920;
constexpr int kCaptureAreaSpace = 1000;
constexpr int32_t kCaptureLinesFaceMode = 7;
constexpr DWORD kCaptureChosenBorder = 0xFFACE8FF;
constexpr DWORD kCaptureOtherBorder = 0xFFFFFFFF;

struct FaceOption {
  const wchar_t* name;
  int tool;
};
constexpr FaceOption kFaceOptions[] = {{L"OpFaceMum", kAreaToolRect},
                                       {L"OpFaceArea", kAreaToolFourCorner},
                                       {L"OpFaceFmix", kAreaToolLine1},
                                       {L"OpFaceFmixPass", kAreaToolLine2},
                                       {L"OpFaceClear", kAreaToolNone}};

int CaptureLeadingNumber(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

bool CaptureHasArea(const CCellWnd& overlay) {
  return (overlay.mode == kAreaModeFlow || overlay.mode == kAreaModePolyline) && overlay.pointCount >= 3;
}

SdkSettingPoint CapturePoint(AreaPoint point) {
  return SdkSettingPoint{static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
}

// A counting line sent level: a drawn one replaces the loaded one, and
// the end takes the start's height either way.
void CaptureLevelLine(SdkSettingPoint* line, const CCellWnd& overlay, const CCellWnd::AreaLine& drawn) {
  if (overlay.mode == kAreaModeFlow && !drawn.IsEmpty()) {
    line[0] = CapturePoint(drawn.start);
    line[1] = CapturePoint(drawn.end);
  }
  line[1].pos_y = line[0].pos_y;
}

}  // namespace

void CDeviceConfigDlg::MarkFaceOption(const wchar_t* chosen) {
  for (const FaceOption& option : kFaceOptions) {
    if (DirectUICore::CControlUI* control = FindControl(option.name)) {
      control->SetBorderColor(std::wcscmp(option.name, chosen) == 0 ? kCaptureChosenBorder : kCaptureOtherBorder);
    }
  }
}

void CDeviceConfigDlg::OnFaceOptionClick(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring name = msg.sender->GetName();
  for (const FaceOption& option : kFaceOptions) {
    if (name != option.name) continue;
    AreaDrawState::GetInstance()->tool = option.tool;
    MarkFaceOption(option.name);
    if (option.tool == kAreaToolRect) SetEnabled(L"EditMumDistance", !ControlText(L"EditMumDistance").empty());
    if (option.tool == kAreaToolNone) {
      DrawArea::SetMode(kAreaModeClear, overlay_);
      SetText(L"EditMumDistance", L"");
      SetEnabled(L"BtnCapAreaSave", false);
    }
    return;
  }
}

// The line's length in the area space, cut where it would pass the right
// edge.
int CDeviceConfigDlg::FaceWidthLength(int x1) const {
  const int length = CaptureLeadingNumber(ControlText(L"EditMumDistance")) * kCaptureAreaSpace / kCaptureFacePictureWidth;
  return x1 + length > kCaptureAreaSpace ? kCaptureAreaSpace - x1 : length;
}

// A width cut at the edge shows the room that is left in the same pixel
// units the save reads, so the saved line is the one drawn.
void CDeviceConfigDlg::OnFaceWidthReturn(DirectUICore::TNotifyUI&) {
  if (!overlay_) return;
  const int typed = CaptureLeadingNumber(ControlText(L"EditMumDistance")) * kCaptureAreaSpace / kCaptureFacePictureWidth;
  overlay_->rect.x2 = overlay_->rect.x1 + typed;
  if (overlay_->rect.x2 > kCaptureAreaSpace) {
    overlay_->rect.x2 = kCaptureAreaSpace;
    const int room = kCaptureAreaSpace - overlay_->rect.x1;
    SetText(L"EditMumDistance", std::to_wstring(room * kCaptureFacePictureWidth / kCaptureAreaSpace));
  }
  overlay_->mode = kAreaModeFlow;
  overlay_->Repaint();
}

void CDeviceConfigDlg::OnCapAreaSave(DirectUICore::TNotifyUI&) {
  if (filling_ || !overlay_) return;
  SdkDeviceSettingParam param = SettingRecord(emSettingFaceRule);
  const SdkDeviceSettingParam* kept = ValueOf(emSettingFaceRule);
  if (kept) {
    param.byReserved = kept->byReserved;
    param.bSetFmixRule = kept->bSetFmixRule;
    param.wAlgType = kept->wAlgType;
  }
  SdkSettingFaceRuleLayout& rule = param.faceRule;
  auto* enable = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"ChkEnableFace"));
  rule.face_rule_switch = enable && enable->IsSelected() ? 1 : 0;
  if (CaptureHasArea(*overlay_)) {
    rule.nPointCount = std::min(overlay_->pointCount, kRulePoints);
    for (int i = 0; i < rule.nPointCount; ++i) rule.point_list[i] = CapturePoint(overlay_->points[i]);
  }
  rule.inter_pupil_rect.x = overlay_->rect.x1;
  rule.inter_pupil_rect.y = overlay_->rect.y1;
  rule.inter_pupil_rect.width = FaceWidthLength(overlay_->rect.x1);
  rule.inter_pupil_rect.height = overlay_->rect.y1 - overlay_->rect.y2;
  if (kept && param.bSetFmixRule != 0) {
    const SdkSettingFaceRuleLayout& loaded = kept->faceRule;
    rule.pass_store_switch = loaded.pass_store_switch;
    rule.pass_store_osd_switch = loaded.pass_store_osd_switch;
    rule.pass_store_width_ratio_level = loaded.pass_store_width_ratio_level;
    std::copy(std::begin(loaded.in_store_lines), std::end(loaded.in_store_lines), rule.in_store_lines);
    std::copy(std::begin(loaded.pass_store_lines), std::end(loaded.pass_store_lines), rule.pass_store_lines);
    if (kept->wAlgType == kCaptureLinesFaceMode) {
      CaptureLevelLine(rule.in_store_lines, *overlay_, overlay_->line1);
      if (rule.pass_store_switch == 1) CaptureLevelLine(rule.pass_store_lines, *overlay_, overlay_->line2);
    }
  }
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
  SetEnabled(L"BtnCapAreaSave", false);
}

// The first click starts drawing; the second stops and saves what was
// drawn, all zeros when nothing was (which is how a cleared car park is
// saved).
void CDeviceConfigDlg::OnCarStartClick(DirectUICore::TNotifyUI&) {
  const std::wstring start = LangText("STRING_START_PAINT_DGG");
  if (ControlText(L"BtnCarStart") == start) {
    AreaDrawState::GetInstance()->tool = kAreaToolRect;
    SetText(L"BtnCarStart", LangText("STRING_STOP_PAINT_DGG"));
    SetEnabled(L"BtnCarClear", true);
    return;
  }
  AreaDrawState::GetInstance()->tool = kAreaToolNone;
  SetText(L"BtnCarStart", start);
  SetEnabled(L"BtnCarClear", false);
  if (!overlay_) return;
  const CCellWnd::AreaRect& drawn = overlay_->rect;
  SdkDeviceSettingParam param = SettingRecord(emSettingCarportRule);
  std::memcpy(param.achDeviceSn, request_.achDeviceSn, sizeof(param.achDeviceSn));
  param.value.nWidth = drawn.x1;
  param.value.nHeight = drawn.y1;
  param.value.nLevel = std::min(drawn.y2, kCaptureAreaSpace);
  param.value.nStrength = std::min(drawn.x2, kCaptureAreaSpace);
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
}

void CDeviceConfigDlg::OnCarClearClick(DirectUICore::TNotifyUI&) {
  if (!overlay_) return;
  overlay_->rect = {};
  overlay_->Repaint();
}

// Only names changed since they were loaded are sent.
void CDeviceConfigDlg::OnCarportNamesSave(DirectUICore::TNotifyUI&) {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  for (const wchar_t* name : {L"EdtName1", L"EdtName2", L"EdtName3"}) {
    DirectUICore::CControlUI* edit = FindControl(name);
    if (!edit || edit->GetText() == edit->GetUserData()) continue;
    main->SetCheliuParkingName(static_cast<int>(edit->GetTag()), vexbase::WideToUtf8(edit->GetText()).c_str());
  }
}

// The face page's cell reports each finished stroke (kind 1) and the
// pupil line's length (any other kind, in the 0-1000 space).
LRESULT CDeviceConfigDlg::OnDeviceCellState(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (lParam != 1) {
    const int value = static_cast<int>(wParam);
    SetText(L"EditMumDistance",
            std::to_wstring((value * kCaptureFacePictureWidth + kCaptureAreaSpace - 1) / kCaptureAreaSpace));
    SetEnabled(L"EditMumDistance", true);
    return 0;
  }
  SetEnabled(L"BtnCapAreaSave", false);
  if (!overlay_ || !CaptureHasArea(*overlay_)) return 0;
  const bool flowShape = overlay_->mode == kAreaModeFlow;
  const bool entryDrawn = flowShape && !overlay_->line1.IsEmpty();
  const bool passDrawn = flowShape && !overlay_->line2.IsEmpty();
  const SdkDeviceSettingParam* kept = ValueOf(emSettingFaceRule);
  const bool linesUsed = kept && kept->wAlgType == kCaptureLinesFaceMode;
  const bool passSwitch = kept && kept->faceRule.pass_store_switch == 1;
  if (!buttons_.combinedFaceRule || !linesUsed || (entryDrawn && (!passSwitch || passDrawn))) {
    SetEnabled(L"BtnCapAreaSave", true);
  }
  return 0;
}
