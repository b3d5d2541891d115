// The human detection page: one button per AI widget of the camera (one
// chosen, or several with Ctrl held), the chosen widget's settings loaded
// through the device module, and the detection polygon drawn over the live
// picture saved for one widget (38) or for several at once (39). The
// device counts y from the bottom: the saves send 1000 - y.
//
// The page's message map comes first: the dialog hands it every
// notification and window message before its own.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devconfig/pages/human_detect_page.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/simple_polygon.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/start_commands.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

// All widget buttons share one name, so their clicks arrive at a single handler, which tells them
// apart by the sender's pointer.
UI_BEGIN_EVENT_TABLE(CHumanDetectPage, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"BtnHD_WidgetBtn", OnWidgetButton)
UI_ON_NOTIFY(L"click", L"OpHumanArea", OnHumanOptionClick)
UI_ON_NOTIFY(L"click", L"OpHumanClear", OnHumanOptionClick)
UI_ON_NOTIFY(L"click", L"BtnHumanSave", OnHumanSaveClick)
UI_ON_NOTIFY(L"link", L"LbHD_TipContent", OnHumanTipLink)
UI_ON_MESSAGE(WM_UI_NO_BOUND_DEVICE, OnPosBindList)
UI_ON_MESSAGE(WM_UI_WIDGET_SCENE, OnWidgetScene)
UI_END_EVENT_TABLE()

namespace {

constexpr DWORD kWidgetBorder = 0xFFFEE6CF;
constexpr DWORD kWidgetText = 0xFF525252;
constexpr DWORD kWidgetCurrentText = 0xFF0D86FF;
constexpr DWORD kWidgetChosenText = 0xFFFF860D;
constexpr DWORD kHumanChosenBorder = 0xFFFF860D;
constexpr DWORD kHumanOtherBorder = 0xFFFFFFFF;
constexpr int kWidgetHeight = 30;
constexpr int kWidgetMinWidth = 120;
constexpr int kWidgetMaxWidth = 480;
constexpr int kWidgetTextRoom = 16;
constexpr int32_t kHumanKind = 10;
// Values of the record's effect field. Saves write one of these two, and loading ticks the box for
// 1 alone.
constexpr int32_t kHumanRuleApplied = 1;
constexpr int32_t kHumanRuleOff = 3;
// The flip undoes itself: 1000 - 200 = 800 and 1000 - 800 = 200, so saving and taking back an
// answer use the same constant.
constexpr int kHumanFlipHeight = 1000;
// The page the tip's link opens: the app centre's AI page.
constexpr KefuPageRequest kHumanLinkRequest{4, 403, 4034, 0};

DirectUICore::CButtonUI* HumanButton(DirectUICore::CControlUI* control) {
  return dynamic_cast<DirectUICore::CButtonUI*>(control);
}

void PaintWidgetText(DirectUICore::CControlUI* control, DWORD color) {
  if (auto* button = HumanButton(control)) button->SetTextColor(color);
}

// The high bit of GetKeyState is set while the key is down, as of the message being handled, so
// this fits a click handler.
bool HumanCtrlHeld() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

int WidgetIndexOf(const std::array<DirectUICore::CControlUI*, CHumanDetectPage::kWidgetButtons>& buttons,
                  const DirectUICore::CControlUI* control) {
  for (int i = 0; i < CHumanDetectPage::kWidgetButtons; ++i) {
    // The null test matters because slots that Init did not fill are null too, and a null sender
    // would otherwise match the first of them.
    if (control && buttons[i] == control) return i;
  }
  return -1;
}

// The drawn width of a name in the button's font, with room on both sides.
int WidgetWidthFor(DirectUICore::CButtonUI& button) {
  // Automatic width is on just for the measuring; afterwards the fixed width set by the caller
  // counts again. A name measured at 200 gives 216, one at 50 is raised to 120 and one at 600 is
  // cut to 480.
  button.SetAutoCalcWidth(true);
  const SIZE measured = button.EstimateSize(SIZE{kWidgetMaxWidth, kWidgetHeight});
  button.SetAutoCalcWidth(false);
  return std::clamp(static_cast<int>(measured.cx) + kWidgetTextRoom, kWidgetMinWidth, kWidgetMaxWidth);
}

}  // namespace

DirectUICore::CControlUI* CHumanDetectPage::widgetButton(int index) const {
  // Accepts -1, the value currentWidget_ has while nothing is chosen, so callers can pass that
  // field unchecked and test the result for null.
  return index >= 0 && index < kWidgetButtons ? widgetButtons_[index] : nullptr;
}

void CHumanDetectPage::Init() {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(frame_.Find(L"htHD_WidgetScene"));
  if (!row) return;
  // The buttons are made once and stay hidden; OnWidgetScene later names and shows as many as the
  // channel needs. If a creation fails, the remaining slots stay null, which is why the loops over
  // them test each entry.
  for (int i = 0; i < kWidgetButtons; ++i) {
    auto* button = HumanButton(DirectUICore::CDialogBuilder::CreateBuiltinControl(L"Button"));
    if (!button) return;
    button->SetName(L"BtnHD_WidgetBtn");
    button->SetFixedHeight(kWidgetHeight);
    button->SetFixedWidth(kWidgetMinWidth);
    button->SetBorderSize(1);
    button->SetBorderColor(kWidgetBorder);
    button->SetTextColor(kWidgetText);
    button->SetVisible(false);
    row->Add(button);
    widgetButtons_[i] = button;
  }
}

void CHumanDetectPage::OnWidgetButton(DirectUICore::TNotifyUI& msg) {
  const int sender = WidgetIndexOf(widgetButtons_, msg.sender);
  if (sender < 0) return;
  PaintWidgetText(widgetButton(currentWidget_), kWidgetCurrentText);
  currentWidget_ = sender;
  if (auto* button = HumanButton(widgetButtons_[sender])) {
    button->SetTextColor(kWidgetCurrentText);
    button->SetDisabledTextColor(kWidgetChosenText);
  }
  // Locks the whole row while the new settings are being fetched. ShowHumanValues then frees the
  // buttons that are not part of the selection.
  auto disableAll = [this] {
    for (DirectUICore::CControlUI* button : widgetButtons_) {
      if (!button) continue;
      button->SetEnabled(false);
      PaintWidgetText(button, kWidgetText);
    }
  };
  if (HumanCtrlHeld()) {
    const bool chosen = widgetSelection_.count(sender) != 0;
    // Ctrl on a chosen widget takes it out again. With two or more left, the shown page still
    // stands and nothing is read. With one left, control goes on below and loads that widget's own
    // settings.
    if (chosen && widgetSelection_.size() > 1) {
      widgetSelection_.erase(sender);
      widgetButtons_[sender]->SetEnabled(true);
      PaintWidgetText(widgetButtons_[sender], kWidgetText);
      currentWidget_ = widgetSelection_.begin()->first;
      if (widgetSelection_.size() > 1) return;
    } else if (chosen) {
      // The last chosen widget cannot be deselected, so the selection is not left empty here.
      widgetButtons_[sender]->SetEnabled(false);
      return;
    } else {
      disableAll();
      for (const auto& [index, value] : widgetSelection_) {
        // The chosen buttons are disabled like the others, so their disabled colour is what still
        // marks them as chosen.
        if (auto* button = HumanButton(widgetButtons_[index])) button->SetDisabledTextColor(kWidgetChosenText);
      }
    }
  } else {
    // A click without Ctrl replaces the whole selection; the sender is entered again below.
    widgetSelection_.clear();
    disableAll();
  }
  // The old widget's page gives way to a loading text, and its picture and outline go as well, so
  // nothing outdated can be edited while the read is under way.
  frame_.SetShown(L"vtHD_Page", false);
  frame_.SetShown(L"LbHD_TipContent", true);
  frame_.SetText(L"LbHD_TipContent", LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  auto* cell = dynamic_cast<CDeviceWndUI*>(frame_.Find(L"VideoHuman"));
  HubletQzSdk* player = GetQzSdkPtr();
  if (cell && cell->GetHWND() && player) {
    PlayWndInfo state{};
    player->GetHwndPlayState(cell->GetHWND(), &state);
    // Stops playback only where the player reports a window for this cell.
    if (state.hWnd != 0) player->StopPlayerWindow(cell->GetHWND(), 0);
  }
  frame_.ShowOverlay(false);
  // -1 stands for an area id that is not known yet. ShowHumanValues fills it in for a single
  // widget, TakeHumanAreasWrite for several.
  widgetSelection_[currentWidget_] = -1;
  AskWidgetSetting();
}

// The widget's settings: read through the device module, or, for the
// widget whose settings need no read, answered at once.
void CHumanDetectPage::AskWidgetSetting() {
  DirectUICore::CControlUI* current = widgetButton(currentWidget_);
  if (!current) return;
  DeviceSettingView& request = frame_.Request();
  // The section bytes of another kind mean nothing here and are wiped; they are kept when the
  // request was already of this kind.
  if (request.nKind != kHumanKind) std::memset(request.abSection, 0, sizeof(request.abSection));
  request.nKind = kHumanKind;
  if (vexbase::WideToUtf8(current->GetUserData()) == kSceneWithoutRead) {
    // The request itself serves as the answer, so this widget goes through the frame's usual
    // answer path without asking the device.
    frame_.OnCapabilityRsp(true, request);
    return;
  }
  // The widget's tag travels as decimal text. Clearing the field first leaves no digits of a
  // longer earlier tag behind a shorter one.
  std::memset(request.abClient, 0, sizeof(request.abClient));
  vexbase::CopyToField(std::to_string(current->GetTag()), reinterpret_cast<char*>(request.abClient),
                       sizeof(request.abClient));
  if (HubletDevice* device = GetDevicePtr()) device->GetDeviceSetting(request, true);
}

void CHumanDetectPage::OnHumanOptionClick(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const bool drawing = msg.sender->GetName() == L"OpHumanArea";
  // Both buttons wipe the outline and leave the overlay in polyline mode; only the tool differs,
  // which decides whether the user can draw next. The order matters, because SaveHumanArea does
  // not accept an outline from an overlay left in clear mode.
  DrawArea::SetMode(kAreaModeClear, frame_.overlay());
  DrawArea::SetMode(kAreaModePolyline, frame_.overlay());
  AreaDrawState::GetInstance()->tool = drawing ? kAreaToolPolyline : kAreaToolNone;
  if (DirectUICore::CControlUI* area = frame_.Find(L"OpHumanArea")) {
    area->SetBorderColor(drawing ? kHumanChosenBorder : kHumanOtherBorder);
  }
  if (DirectUICore::CControlUI* clear = frame_.Find(L"OpHumanClear")) {
    clear->SetBorderColor(drawing ? kHumanOtherBorder : kHumanChosenBorder);
  }
}

// Restarting the timer gives each text its full 2500 ms instead of what remained from the one
// before.
void CHumanDetectPage::ShowHumanTip(const std::wstring& text) {
  frame_.SetText(L"LbHumanTip", text);
  ::KillTimer(frame_.Window(), DeviceConfigFrame::kTipTimer);
  ::SetTimer(frame_.Window(), DeviceConfigFrame::kTipTimer, DeviceConfigFrame::kTipTimerMs, nullptr);
}

// The loaded area of the chosen widget: the rule switch, the outline in
// the overlay and the page shown again.
void CHumanDetectPage::ShowHumanValues() {
  frame_.SetShown(L"LbHD_TipContent", false);
  frame_.SetShown(L"vtHD_Page", true);
  for (int i = 0; i < kWidgetButtons; ++i) {
    // Chosen widgets stay disabled and the rest can be clicked again, which undoes the lock set by
    // OnWidgetButton.
    if (widgetButtons_[i]) widgetButtons_[i]->SetEnabled(widgetSelection_.count(i) == 0);
  }
  DirectUICore::CControlUI* current = widgetButton(currentWidget_);
  // Leaves before the preview and the overlay are started, since this widget has neither.
  if (current && vexbase::WideToUtf8(current->GetUserData()) == kSceneWithoutRead) return ShowHumanMovedTip();
  frame_.StartCellPreview(L"VideoHuman");
  frame_.ShowOverlay(true);
  // Without edit rights the picture and outline are still shown, but the controls that change them
  // are disabled.
  const bool editable = frame_.CanEditSettings();
  for (const wchar_t* name : {L"ChkHuman", L"BtnHumanSave", L"OpHumanArea", L"OpHumanClear"}) frame_.SetEnabled(name, editable);
  const SdkDeviceSettingParam* human = frame_.ValueOf(kSettingHumanArea);
  if (!human) return;
  const SdkSettingHumanAreaLayout& area = human->humanArea;
  // The loaded id belongs to one widget, so it is stored only when one is chosen. With several,
  // the ids they already have are left alone.
  if (widgetSelection_.size() == 1) widgetSelection_.begin()->second = area.area_id;
  frame_.SetSelected(L"ChkHuman", area.effect == kHumanRuleApplied);
  // Two points or fewer make no area, so the overlay is given none. The points are used top-down
  // as kept, which is why TakeHumanAreasWrite flips y before storing them.
  frame_.SetOverlayPoints(area.point_list, area.nPointCount > 2 ? std::min(area.nPointCount, kRulePoints) : 0);
  frame_.ShowOverlayShape(L"VideoHuman", kAreaModePolyline);
}

// The scene's detection area is drawn in the app centre now: the page
// shows where, as a link, and nothing to edit or play.
void CHumanDetectPage::ShowHumanMovedTip() {
  // ShowHumanValues sets these again from the edit rights once a widget with readable settings is
  // chosen.
  for (const wchar_t* name : {L"ChkHuman", L"BtnHumanSave", L"OpHumanClear"}) frame_.SetEnabled(name, false);
  frame_.SetShown(L"vtHD_Page", false);
  frame_.SetShown(L"LbHD_TipContent", true);
  frame_.SetText(L"LbHD_TipContent", LangText("STRING_HUMAN_AREA_MOVED_TIP"));
}

void CHumanDetectPage::SaveHumanArea() {
  auto* cell = dynamic_cast<CDeviceWndUI*>(frame_.Find(L"VideoHuman"));
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo state{};
  if (cell && cell->GetHWND() && player) player->GetHwndPlayState(cell->GetHWND(), &state);
  // A save needs a running picture, because the record carries the video's width and height from
  // this play state.
  if (state.hWnd == 0) {
    return;
  }
  const bool several = widgetSelection_.size() >= 2;
  // Nothing to write for: the button stays usable for another try.
  if (!several && !widgetButton(currentWidget_)) return;
  CCellWnd* overlay = frame_.overlay();
  int count = 0;
  // An overlay in another mode, or with fewer than three points, counts as having no outline at
  // all.
  if (overlay && (overlay->mode == kAreaModeFlow || overlay->mode == kAreaModePolyline) && overlay->pointCount >= 3) {
    count = std::min(overlay->pointCount, kRulePoints);
  }
  auto* check = dynamic_cast<DirectUICore::COptionUI*>(frame_.Find(L"ChkHuman"));
  const bool ticked = check && check->IsSelected();
  // Switching the rule on needs an area. With the box unticked, an empty outline may be saved and
  // goes out with 0 points and the rule off.
  if (ticked && count < 3) return ShowHumanTip(LangText("STRING_HUMAN_DETECT_TIP"));
  std::vector<SdkSettingPoint> points;
  for (int i = 0; i < count; ++i) {
    // The points are copied out of the overlay, so the flip further down leaves the outline on
    // screen as it is.
    points.push_back({static_cast<int16_t>(overlay->points[i].x), static_cast<int16_t>(overlay->points[i].y)});
  }
  // An outline that crosses itself is wiped rather than kept for correction, and the tool is
  // reset, so the user has to choose drawing again.
  if (count > 0 && !IsSimplePolygon(count, points.data())) {
    ShowHumanTip(LangText("STRING_HUMAN_DETECT_TIP2"));
    DrawArea::SetMode(kAreaModeClear, overlay);
    AreaDrawState::GetInstance()->tool = kAreaToolNone;
    return;
  }
  HWND owner = overlay && ::IsWindow(overlay->GetHWND()) ? overlay->GetHWND() : frame_.Window();
  // Any answer but 1 leaves here, before a control has been changed or a record built.
  if (ShowModalNotifyMsg(owner, LangText("STRING_TIP"), LangText("STRING_MODIFY_PARTITION_TIP"), 1) != 1) return;
  const SdkDeviceSettingParam* loaded = frame_.ValueOf(kSettingHumanArea);
  bool applied = ticked;
  if (count == 0 && loaded && loaded->humanArea.area_id > 0) {
    frame_.SetSelected(L"ChkHuman", false);
    applied = false;
  }
  // Done last, on the copy: a corner drawn at y = 200 is sent as 800.
  for (SdkSettingPoint& point : points) point.pos_y = static_cast<int16_t>(kHumanFlipHeight - point.pos_y);
  SdkDeviceSettingParam param{};
  if (several) {
    param = frame_.SettingRecord(kSettingHumanAreas);
    SdkSettingHumanAreasLayout& areas = param.humanAreas;
    // Slots beyond the chosen widgets keep -1, so they cannot be read as area 0.
    std::fill(std::begin(areas.area_ids), std::end(areas.area_ids), -1);
    int slot = 0;
    for (const auto& [index, value] : widgetSelection_) {
      // Ids and widget tags share a slot number. A selection of widget 0 with id 12 and widget 3
      // not yet loaded gives 12, -1 in the first two slots and an nAreaCount of 2.
      areas.area_ids[slot] = value;
      vexbase::CopyToField(std::to_string(widgetButtons_[index]->GetTag()), areas.achWidgets[slot],
                           sizeof(areas.achWidgets[slot]));
      ++slot;
    }
    areas.effect = applied ? kHumanRuleApplied : kHumanRuleOff;
    areas.width = state.nVideoWidth;
    areas.height = state.nVideoHeight;
    areas.nPointCount = count;
    areas.nAreaCount = slot;
    std::copy(points.begin(), points.end(), areas.point_list);
  } else {
    param = frame_.SettingRecord(kSettingHumanArea);
    SdkSettingHumanAreaLayout& area = param.humanArea;
    // The id read with the settings, or -1 if none has been stored since the widget was chosen.
    area.area_id = widgetSelection_.empty() ? 0 : widgetSelection_.begin()->second;
    area.effect = applied ? kHumanRuleApplied : kHumanRuleOff;
    area.width = state.nVideoWidth;
    area.height = state.nVideoHeight;
    area.nPointCount = count;
    std::copy(points.begin(), points.end(), area.point_list);
    vexbase::CopyToField(std::to_string(widgetButtons_[currentWidget_]->GetTag()), area.achWidget,
                         sizeof(area.achWidget));
  }
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
  AreaDrawState::GetInstance()->tool = kAreaToolNone;
  // Prevents a second save of the same outline; ShowHumanValues enables the button again for users
  // who may edit.
  frame_.SetEnabled(L"BtnHumanSave", false);
}

// The page asked for is opened by the main window, which frees the block.
void CHumanDetectPage::OnHumanTipLink(DirectUICore::TNotifyUI&) {
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) {
    // The posted message is handled after this function has returned, so the request must live on
    // the heap rather than on the stack.
    auto* request = static_cast<KefuPageRequest*>(std::malloc(sizeof(KefuPageRequest)));
    if (request) {
      *request = kHumanLinkRequest;
      ::PostMessageW(context->hMainWnd, WM_UI_DEVICE_CONFIG_CLOSED, reinterpret_cast<WPARAM>(request), 0);
    }
  }
  // The dialog closes even when there is no main window to open the page.
  frame_.CloseDialog();
}

// The widget scenes of the channel fill the buttons, at most 32; each is
// as wide as its name needs (kept within 120-480 pixels).
LRESULT CHumanDetectPage::OnWidgetScene(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // The list can arrive after the user has moved to another page; it is then marked as handled and
  // otherwise ignored.
  if (frame_.currentPage() != DeviceConfigFrame::kHumanPage) return 0;
  // Indices and area ids of the previous channel mean nothing for the new list, so the selection
  // is emptied before the buttons are filled again.
  currentWidget_ = -1;
  widgetSelection_.clear();
  for (int i = 0; i < kWidgetButtons; ++i) {
    widgetInUse_[i] = false;
    PaintWidgetText(widgetButtons_[i], kWidgetText);
    if (widgetButtons_[i]) widgetButtons_[i]->SetVisible(false);
  }
  std::vector<SdkWidgetSceneItem> scenes;
  HubletMain* main = GetMainPtr();
  // A wParam other than 0 leaves the list empty and so ends at the tip page below, like a channel
  // without widgets.
  if (wParam == 0 && main) main->GetWidgetSceneData(&scenes);
  const size_t used = std::min<size_t>(scenes.size(), kWidgetButtons);
  for (size_t i = 0; i < used; ++i) {
    auto* button = HumanButton(widgetButtons_[i]);
    if (!button) continue;
    const SdkWidgetSceneItem& scene = scenes[i];
    const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(scene.achTitle, sizeof(scene.achTitle)));
    button->SetText(name);
    button->SetToolTip(name);
    // Comes after SetText, because the width is measured from the button's text.
    button->SetFixedWidth(WidgetWidthFor(*button));
    // The tag holds the model id as a number and is turned back into text for reads and saves.
    // Text that does not start with a number becomes 0.
    button->SetTag(static_cast<uint64_t>(std::strtoll(vexbase::FieldText(scene.achModelID, sizeof(scene.achModelID)).c_str(), nullptr, 10)));
    // The widget id kept here is what AskWidgetSetting and ShowHumanValues compare with
    // kSceneWithoutRead.
    button->SetUserData(vexbase::Utf8ToWide(vexbase::FieldText(scene.achWidgetID, sizeof(scene.achWidgetID))));
    button->SetVisible(true);
    button->SetEnabled(true);
    widgetInUse_[i] = true;
  }
  if (used == 0) {
    frame_.SetShown(L"TipPage", true);
    frame_.SetShown(L"SetPage", false);
    frame_.SetText(L"TipContent", LangText("STRING_ERR_DESC_GNP_322"));
    return 0;
  }
  // The first widget is chosen without a click, with its area id unknown until the answer arrives.
  currentWidget_ = 0;
  if (auto* first = HumanButton(widgetButtons_[0])) first->SetDisabledTextColor(kWidgetChosenText);
  widgetSelection_[0] = -1;
  AskWidgetSetting();
  return 0;
}

// The store's POS bindings: a channel bound to a receipt printer loads its
// current widget's settings; one without gets the hint where to bind.
LRESULT CHumanDetectPage::OnPosBindList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (frame_.currentPage() != DeviceConfigFrame::kHumanPage) return 0;
  DeviceSettingView& request = frame_.Request();
  std::vector<std::pair<int, int>> pairs;
  if (HubletDevice* device = GetDevicePtr()) device->GetPosMachineIds(request.dwStoreId, &pairs, 0);
  // A binding matches only if both the device and the channel id agree. Without a device module
  // the list stays empty and the channel counts as unbound.
  const bool bound = std::find(pairs.begin(), pairs.end(),
                               std::make_pair(static_cast<int>(request.dwDeviceAutoId),
                                              static_cast<int>(request.dwChannelId))) != pairs.end();
  if (bound) {
    DirectUICore::CControlUI* current = widgetButton(currentWidget_);
    // No widget has been chosen yet, so there is nothing to ask for.
    if (!current) return 0;
    // The same request fields as in AskWidgetSetting, but sent to the device whichever widget is
    // current.
    request.nKind = kHumanKind;
    std::memset(request.abClient, 0, sizeof(request.abClient));
    vexbase::CopyToField(std::to_string(current->GetTag()), reinterpret_cast<char*>(request.abClient),
                         sizeof(request.abClient));
    if (HubletDevice* device = GetDevicePtr()) device->GetDeviceSetting(request, true);
    return 0;
  }
  frame_.SetShown(L"TipPage", false);
  frame_.SetShown(L"SetPage", true);
  for (int i = 0; i < kWidgetButtons; ++i) {
    // No settings will arrive to release the row, so the buttons are freed here and the user can
    // pick another widget. The current one is disabled again below to mark it as chosen.
    if (!widgetButtons_[i]) continue;
    if (widgetInUse_[i]) widgetButtons_[i]->SetVisible(true);
    widgetButtons_[i]->SetEnabled(true);
  }
  if (DirectUICore::CControlUI* current = widgetButton(currentWidget_)) current->SetEnabled(false);
  frame_.SetShown(L"vtHD_Page", false);
  frame_.SetShown(L"LbHD_TipContent", true);
  frame_.SetText(L"LbHD_TipContent", LangText("STRING_ERR_DESC_GNP_323"));
  return 0;
}

// The write answer of several widgets' outline: kept whatever the code
// (the answer carries the device's areas back), y back to top-down, and
// the chosen widgets take their new area ids in order.
bool CHumanDetectPage::TakeHumanAreasWrite(const SdkDeviceSettingParam& answer) {
  // False tells the caller that the answer is of another type and that nothing was touched.
  if (answer.emType != static_cast<uint32_t>(kSettingHumanAreas)) return false;
  // The answer is rewritten as a single-area record, taking id and widget from slot 0, because
  // that is the type ShowHumanValues reads.
  SdkDeviceSettingParam kept = frame_.SettingRecord(kSettingHumanArea);
  const SdkSettingHumanAreasLayout& areas = answer.humanAreas;
  SdkSettingHumanAreaLayout& area = kept.humanArea;
  area.area_id = areas.area_ids[0];
  area.effect = areas.effect;
  area.width = areas.width;
  area.height = areas.height;
  // The count comes from the answer, so it is limited before it drives the loop over the point
  // array.
  area.nPointCount = std::clamp(areas.nPointCount, 0, kRulePoints);
  std::memcpy(area.achWidget, areas.achWidgets[0], sizeof(area.achWidget));
  for (int i = 0; i < area.nPointCount; ++i) {
    area.point_list[i] = {areas.point_list[i].pos_x, static_cast<int16_t>(kHumanFlipHeight - areas.point_list[i].pos_y)};
  }
  // Must be stored before ShowHumanValues runs, which draws from the kept value.
  frame_.KeptValue(kSettingHumanArea) = kept;
  int slot = 0;
  for (auto& [index, value] : widgetSelection_) {
    // Ids are paired by position, in the same walk over the selection that filled the slots when
    // saving. Widgets beyond the reported count keep the id they had.
    if (slot >= areas.nAreaCount || slot >= kHumanAreaWidgets) break;
    value = areas.area_ids[slot++];
  }
  ShowHumanValues();
  return true;
}
