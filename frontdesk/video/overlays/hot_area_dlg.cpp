/*
 * Lays a picture over a video window and shows flow figures for the marked area that is clicked.
 * SaveAreaPicture stores the record and its key, requests the picture and starts a timer, on which
 * OnPictureTimer sets the picture and shows the overlay. A button press is passed to the video and
 * then goes to HitTest, which looks up the areas of key_, finds one through HotAreaIndexAt and
 * fills, places and shows popup_ until its own timer hides it. Before SaveAreaPicture has set
 * key_, a press finds no area.
 */
#include "video/overlays/hot_area_dlg.h"

#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>

#include "ui/controls/hot_area_ui.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr size_t kHotPicturePathChars = 511;

// `integer` must agree with the conversion in the language text, an int for %d or a double for %f,
// because variadic arguments are not converted to fit the format.
std::wstring HotFlowText(const char* key, double value, bool integer) {
  wchar_t text[128];
  const std::wstring format = LangText(key);
  if (integer) {
    std::swprintf(text, 128, format.c_str(), static_cast<int>(value));
  } else {
    std::swprintf(text, 128, format.c_str(), value);
  }
  return text;
}

}  // namespace

// Counts the edges crossed by a ray going right from the point; an odd number means inside. In the
// square (0,0) to (10,10), the point (5,5) crosses only the edge at x = 10, so it is inside.
bool HotPolygonContains(const std::vector<POINT>& polygon, POINT point) {
  const size_t count = polygon.size();
  bool inside = false;
  for (size_t i = 0; i < count; ++i) {
    const POINT& a = polygon[i];
    const POINT& b = polygon[(i + 1) % count];
    // A horizontal edge cannot be crossed by a horizontal ray, and skipping it also avoids
    // dividing by zero below.
    if (a.y == b.y) continue;
    // Each edge includes its upper end and excludes its lower one, so a corner shared by two edges
    // is not counted twice.
    const bool spans = (a.y <= point.y && point.y < b.y) || (b.y <= point.y && point.y < a.y);
    if (!spans) continue;
    // Multiplying before dividing keeps the precision of whole numbers: on the edge (0,0) to
    // (3,10) at y = 5 this gives 15 / 10 = 1, while dividing first would give 0.
    const long crossing = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (point.x < crossing) inside = !inside;
  }
  return inside;
}

// Returns a position in `areas`, not an area's id, or -1 for no hit. Where areas overlap, the
// first in the list wins.
int HotAreaIndexAt(const std::vector<SdkHotAreaItem>& areas, const SdkHotBkInfo& picture, SIZE size, POINT point) {
  // Both sizes are divisors in the scaling below.
  if (picture.back_img_width == 0 || picture.back_img_height == 0) return -1;
  for (size_t i = 0; i < areas.size(); ++i) {
    const SdkHotAreaItem& area = areas[i];
    // The count comes from the record, so it is held to the size of the points array before it is
    // used as a loop bound.
    const int count = std::clamp<int32_t>(area.point_count, 0, kHotAreaMaxPoints);
    if (count <= 2 || vexbase::FieldText(area.pointarea_name, sizeof(area.pointarea_name)).empty()) continue;
    std::vector<POINT> polygon;
    for (int p = 0; p < count; ++p) {
      // Points are stored in picture pixels and scaled to the overlay: x = 960 in a picture 1920
      // wide lands at 240 when the overlay is 480 wide.
      polygon.push_back(POINT{size.cx * area.points[p].x / picture.back_img_width,
                              area.points[p].y * size.cy / picture.back_img_height});
    }
    if (HotPolygonContains(polygon, point)) return static_cast<int>(i);
  }
  return -1;
}

// --- the flow pop-up

void CDlgHotKeliu::Init() {
  keliuCount_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbKeliuCount"));
  stopCount_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbStopCount"));
  stopRate_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbStopRate"));
  stopTime_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbStopTime"));
}

void CDlgHotKeliu::SetFlow(const SdkHotKeliuItem& flow) {
  const uint32_t passes = static_cast<uint32_t>(flow.keliu_count);
  const uint32_t stops = static_cast<uint32_t>(flow.stop_count);
  const uint32_t stay = static_cast<uint32_t>(flow.stop_time);
  // Both ratios need a nonzero divisor and show 0 otherwise. With 200 passes, 50 stops and a
  // stop_time of 600, the rate is 25 and the time per stop 12.
  const bool counted = passes != 0 && stops != 0;
  if (keliuCount_) keliuCount_->SetText(HotFlowText("STRING_HOT_KELIU_COUNT", passes, true));
  if (stopCount_) stopCount_->SetText(HotFlowText("STRING_HOT_STOP_COUNT", stops, true));
  if (stopRate_) stopRate_->SetText(HotFlowText("STRING_HOT_STOP_RATE", counted ? stops * 100.0 / passes : 0.0, false));
  if (stopTime_) stopTime_->SetText(HotFlowText("STRING_HOT_STOP_TIME", counted ? static_cast<double>(stay) / stops : 0.0, false));
}

// --- the overlay

CDlgHotArea::~CDlgHotArea() {
  // The pop-up's window goes before its object does; IsWindow covers the case that Windows already
  // destroyed it with its owner.
  if (popup_ && popup_->GetHWND() && IsWindow(popup_->GetHWND())) DestroyWindow(popup_->GetHWND());
}

void CDlgHotArea::Init() {
  vtHotArea_ = FindControl(L"vtHotArea");
  area_ = dynamic_cast<CHotAreaUI*>(FindControl(L"HotArea"));
}

DirectUICore::CControlUI* CDlgHotArea::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"HotArea") == 0) return new CHotAreaUI();
  return CAppWindow::CreateControl(className);
}

// The record carries the handle as 32 bits, which is enough because Windows keeps only 32
// significant bits in window handles.
HWND CDlgHotArea::VideoWindow() const { return VexHandleFromValue(static_cast<uint32_t>(record_.tag)); }

// The video below takes the click at the point it was made (its context
// menu opens there), in its own client pixels.
void CDlgHotArea::ForwardToVideo(UINT msg, LPARAM lParam) {
  const HWND video = VideoWindow();
  if (!video) return;
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(GetHWND(), &at);
  ScreenToClient(video, &at);
  // Posting returns without waiting for the video window to handle the click.
  PostMessageW(video, msg, 0, MAKELPARAM(at.x, at.y));
}

void CDlgHotArea::SaveAreaPicture(const SdkHotPicInfo& record) {
  record_ = record;
  key_ = vexbase::FieldText(record_.sn, sizeof(record_.sn));
  if (area_) area_->SetDeviceKey(key_.c_str());
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetPlayPicPath() : std::string();
  char path[kHotPicturePathChars + 1];
  // The serial comes from the service: it names the file only as one safe
  // component of the play-picture folder.
  std::snprintf(path, sizeof(path), "%s%s_%lld.png", folder.c_str(), vexbase::MakeSafeComponent(key_).c_str(),
                static_cast<long long>(vexbase::Clock().WallTimeMs() / 1000));
  if (HubletMain* main = GetMainPtr()) {
    main->DownloadPic(vexbase::FieldText(record_.url, sizeof(record_.url)).c_str(), path);
  }
  picture_ = Utf8ToCString(path);
  // Setting a running timer again restarts its period, so a new record begins a fresh wait.
  if (GetHWND()) SetTimer(GetHWND(), kPictureTimer, kPictureMs, nullptr);
}

void CDlgHotArea::RedrawAreas() {
  if (!area_) return;
  area_->SetDeviceKey(key_.c_str());
  area_->Invalidate();
}

void CDlgHotArea::OnPictureTimer() {
  if (picture_.empty()) return;
  std::error_code error;
  if (vtHotArea_ && std::filesystem::is_regular_file(vexbase::WideToUtf8(picture_), error)) vtHotArea_->SetBkImage(PictureFileImage(vexbase::WideToUtf8(picture_)));
  // A hidden overlay takes two ticks: the first shows it and lets the timer run on, the second
  // finds it visible and stops the timer. Both ticks try to set the picture.
  if (IsWindowVisible(GetHWND())) {
    KillTimer(GetHWND(), kPictureTimer);
  } else {
    ShowWindow(true, false);
  }
}

void CDlgHotArea::PlacePopup() {
  if (!popup_ || !popup_->GetHWND()) return;
  RECT dialog{};
  GetWindowRect(GetHWND(), &dialog);
  RECT client{};
  GetClientRect(popup_->GetHWND(), &client);
  // The pop-up sits at the bottom left: a dialog bottom of 700 and a pop-up height of 120 give a
  // top of 580.
  SetWindowPos(popup_->GetHWND(), nullptr, dialog.left, dialog.bottom - (client.bottom - client.top), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CDlgHotArea::HidePopup() {
  if (popup_ && popup_->GetHWND()) ::ShowWindow(popup_->GetHWND(), SW_HIDE);
}

void CDlgHotArea::HitTest() {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(GetHWND(), &cursor);
  int index = -1;
  int areaId = 0;
  HubletMain* main = GetMainPtr();
  if (!key_.empty() && main) {
    std::vector<SdkHotAreaItem> areas;
    main->GetHotAreaData(key_.c_str(), &areas);
    SdkHotBkInfo picture{};
    main->GetHotPicData(key_.c_str(), &picture);
    RECT window{};
    GetWindowRect(GetHWND(), &window);
    index = HotAreaIndexAt(areas, picture, SIZE{window.right - window.left, window.bottom - window.top}, cursor);
    // The id is taken while `areas` still exists; the index is valid only for this fetch of the
    // list.
    if (index >= 0) areaId = areas[static_cast<size_t>(index)].id;
  }
  if (area_) {
    // A miss is passed on as well, as -1.
    area_->SetSelectedArea(index);
    area_->Invalidate();
  }
  if (index < 0 || !main) {
    HidePopup();
    return;
  }
  SdkHotKeliuItem flow{};
  main->GetHotKeliuData(key_.c_str(), areaId, &flow);
  // The pop-up is created on the first hit and reused; a failed creation is dropped so that the
  // next hit tries again.
  if (!popup_) {
    popup_ = std::make_unique<CDlgHotKeliu>();
    if (!popup_->Create(GetHWND(), L"CDlgHotKeliu", WS_POPUP, WS_EX_TOOLWINDOW)) {
      popup_.reset();
      return;
    }
  }
  // Filling and placing come before showing, so the pop-up does not appear with the previous
  // area's figures or at an old position.
  popup_->SetFlow(flow);
  PlacePopup();
  ::ShowWindow(popup_->GetHWND(), SW_SHOWNOACTIVATE);
  // Another hit restarts this timer, giving the pop-up its full time again.
  SetTimer(GetHWND(), kPopupTimer, kPopupMs, nullptr);
}

LRESULT CDlgHotArea::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOVE:
    case WM_SIZE:
      // The pop-up is a window of its own and does not follow the overlay by itself.
      PlacePopup();
      break;
    case WM_CLOSE:
      if (popup_ && popup_->GetHWND()) {
        HidePopup();
        PostMessageW(popup_->GetHWND(), WM_CLOSE, 0, 0);
      }
      break;
    case WM_SHOWWINDOW:
      if (wParam == 0) HidePopup();
      break;
    case WM_TIMER:
      if (wParam == kPictureTimer) {
        OnPictureTimer();
        return 0;
      }
      if (wParam == kPopupTimer) {
        // Windows timers repeat, so it is stopped on its first tick.
        KillTimer(GetHWND(), kPopupTimer);
        HidePopup();
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      // Mouse moves end here and do not reach the toolkit.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      ForwardToVideo(msg, lParam);
      HitTest();
      return 0;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
      // Releases and double clicks are only passed on, so the video gets whole clicks; the press
      // has already done the hit test.
      ForwardToVideo(msg, lParam);
      return 0;
    default:
      break;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}
