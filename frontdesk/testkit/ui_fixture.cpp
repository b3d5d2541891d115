/*
 * Builds the process-wide state a window test starts from, clears it away again, and plays a
 * user's mouse and keyboard on the client's controls. SetUp has to come first, as ui() and shell()
 * hand out what it creates. Most gestures take one path: bring the layout up to date, find the
 * control's middle, inject input into its paint window, then pump so the effects are there on
 * return. Gestures answer false on failure, while the sign-in helpers use fatal assertions, so
 * their callers need ASSERT_NO_FATAL_FAILURE to stop. RecordingTarget stands apart: a window that
 * keeps the messages sent to it.
 */
#include "testkit/ui_fixture.h"

#include "base/stores/org_tree_cache.h"

#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dropdown.h>
#include <vexor/directui/list.h>
#include <vexor/directui/progress.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/font.h>
#include <vexor/langsel/language_table.h>
#include <vexor/shell/shell_backend.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/app_context.h"
#include "shell/area_services.h"
#include "shell/frontdesk_app.h"
#include "shell/msg_recver.h"
#include "ui/controls/replay_scale_ui.h"
#include "shell/start_state.h"
#include "testkit/real_time_pump.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/show_pic_ui.h"
#include "ui/file_ops.h"

namespace {

// Empties the data folder but for the window layer's runtime folder, which
// this process's windows live in.
void EmptyDataFolderButRuntime(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened, such as one not made yet, counts as empty.
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "run") continue;
    // Joined without a separator, so `folder` must end in '/': "/tmp/d/" and "a.db" give
    // "/tmp/d/a.db".
    const std::string path = folder + name;
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder is unlinked itself and the
    // folder it points to keeps its contents.
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      DeleteFolderTree(vexbase::Utf8ToWide(path), true);
    } else {
      unlink(path.c_str());
    }
  }
  closedir(dir);
}

void StopPictureLoaders() {
  // The loaders are the process's, not a window's: one a test started would
  // download the next test's pictures on its own thread, through whatever
  // that test put in the business layer's place.
  PicLoadQueue::Get().StopLoader();
  // The downloader and the tasks change only after the loader was told to stop, so a test's own
  // downloader is not swapped under a loader still at work.
  PicLoadQueue::Get().SetDownloader(nullptr);
  PicLoadQueue::Get().Clear();
  StopShowPicLoader();
}

}  // namespace

void FrontdeskUiBase::SetUp() {
  setenv("TZ", "UTC", 1);
  // The C library takes up the changed TZ here; setenv alone does not make every time conversion
  // read it again.
  tzset();
  const char* font = std::getenv("VEXGFX_TEST_FONT");
  if (font) vexgfx::UseOnlyFontFile(font);
  DirectUICore::CPaintManagerUI::SetResourcePath(vexbase::Utf8ToWide(std::string(FRONTDESK_PROGRAM_DIR) + "ResCfg/"));
  // A fatal assertion leaves SetUp at once, and gtest then skips the test body but still calls
  // TearDown.
  ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English"));
  EmptyDataFolderButRuntime(DataFolder());
  ResetAppContext();
  GetStartState() = StartState{};
  // Only the flag is dropped; a test that needs the cached tree emptied too calls Clear() itself.
  OrgTreeCache::GetInstance()->ready = false;
  auto shell = std::make_unique<vexshell::RecordingShell>();
  // The raw pointer is taken before ownership moves to the shell layer on the next line, so shell_
  // is valid only while this back end stays installed.
  shell_ = shell.get();
  vexshell::SetShellBackend(std::move(shell));
  // ManualClock() is virtual and reaches the derived fixture's override because SetUp runs after
  // construction.
  driver_ = std::make_unique<vexuidriver::UiDriver>(ManualClock());
  // Called for every test although TearDown keeps the relay, so it has to cope with a relay that
  // already exists.
  ASSERT_NE(CMsgRecver::CreateAndRegister(), nullptr);
  RegisterAreaServices();
}

void FrontdeskUiBase::TearDown() {
  // The client's toolkit windows go; the relay stays for the next test, and
  // windows of the business layer (its driver window) are its own.
  std::vector<HWND> windows;
  // The handles are gathered first and destroyed in a second loop, since destroying a window can
  // change the list of managers being walked.
  for (DirectUICore::CPaintManagerUI* manager : DirectUICore::CPaintManagerUI::Managers()) {
    HWND hwnd = manager->GetPaintWindow();
    // Only windows without a parent are taken; child windows go with theirs.
    if (hwnd && hwnd != Relay() && !GetParent(hwnd)) windows.push_back(hwnd);
  }
  for (HWND hwnd : windows) {
    // Destroying an earlier window may have taken this one along, so the handle is tested again.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  // What the destruction left in the queue is handled while the driver still exists; the driver
  // goes last.
  vexwin32::headless::PumpUntilIdle();
  StopPictureLoaders();
  driver_.reset();
}

std::string FrontdeskUiBase::DataFolder() const { return vexbase::DataFolder(); }

HWND FrontdeskUiBase::Relay() const { return CMsgRecver::GetInstance()->GetHWND(); }

namespace {

// The middle of a shown control in its window; false when it has no window
// or no place.
bool MiddleOf(DirectUICore::CControlUI* control, POINT* middle) {
  if (!control || !control->GetManager() || !control->IsVisible()) return false;
  // The position is read only after the layout is updated, or a control just shown or moved would
  // give its old place.
  control->GetManager()->UpdateLayout();
  const RECT place = control->GetPos();
  // An empty rectangle has no point to click. The middle is rounded by integer division: left 10
  // and right 31 give x = 41 / 2 = 20.
  if (place.right <= place.left || place.bottom <= place.top) return false;
  *middle = POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  return true;
}

}  // namespace

bool FrontdeskUiBase::ClickControl(DirectUICore::CControlUI* control) {
  POINT middle{};
  // The order matters: MiddleOf fills `middle` and rules out a null control before the right side
  // uses either.
  return MiddleOf(control, &middle) && ui().ClickAt(*control->GetManager(), middle);
}

namespace {

// Whether two pixels differ as ink on a background does, not as the
// shading of a flat fill.
bool UnlikePixels(uint32_t a, uint32_t b) {
  // Sums the differences of the three low bytes and ignores the top one. Two greys 50 apart give
  // 150 and count as alike; 54 apart give 162 and count as unlike.
  int difference = 0;
  for (int shift : {0, 8, 16}) difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return difference > 160;
}

}  // namespace

bool FrontdeskUiBase::ClickDrawnText(DirectUICore::CControlUI* control) {
  POINT middle{};
  if (!MiddleOf(control, &middle)) return false;
  const HWND window = control->GetManager()->GetPaintWindow();
  ui().Pixel(window, 0, 0);  // paints the window
  VexPixelBuffer buffer{};
  if (!VexGetWindowPixels(window, &buffer) || !buffer.pixels) return false;
  const RECT place = control->GetPos();
  // Rows are stepped by the stride, which may be wider than the window: with 416 bytes a row holds
  // 104 four-byte pixels, so (3, 2) is index 2 * 104 + 3 = 211.
  const auto at = [&](int x, int y) {
    return buffer.pixels[static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4) + static_cast<size_t>(x)];
  };
  const int right = std::min<int>(place.right, buffer.width);
  const int bottom = std::min<int>(place.bottom, buffer.height);
  // The scan is clipped to the buffer on the right and bottom. A negative corner is refused, as
  // the cast to size_t in `at` would turn it into a huge index.
  if (place.left < 0 || place.top < 0 || place.left >= right || place.top >= bottom) return false;
  const uint32_t background = at(place.left, place.top);
  for (int y = place.top; y < bottom; ++y) {
    for (int x = place.left; x < right; ++x) {
      if (UnlikePixels(at(x, y), background)) return ui().ClickAt(*control->GetManager(), POINT{x, y});
    }
  }
  return false;
}

// A list moves a few pixels a turn: enough turns for a long check list.
constexpr int kMostWheelTurns = 400;


bool FrontdeskUiBase::DoubleClickControl(DirectUICore::CControlUI* control) {
  POINT middle{};
  if (!MiddleOf(control, &middle)) return false;
  return DoubleClickAt(*control->GetManager(), middle);
}

bool FrontdeskUiBase::DoubleClickAt(DirectUICore::CPaintManagerUI& manager, POINT point) {
  // A window gets a whole click first, then a second one whose press arrives as WM_LBUTTONDBLCLK.
  // If the first fails, the second is not sent.
  return ui().ClickAt(manager, point) && ui().ClickAt(manager, point, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
}

bool FrontdeskUiBase::DoubleClickTimelineAt(playback::CReplayScaleUI& timeline, int x) {
  if (!timeline.GetManager()) return false;
  // The place is taken as the last layout left it, and `x` is not checked against the timeline's
  // edges.
  const RECT area = timeline.GetPos();
  return DoubleClickAt(*timeline.GetManager(), POINT{x, (area.top + area.bottom) / 2});
}

bool FrontdeskUiBase::WidenTimelineUntilAfter(playback::CReplayScaleUI& timeline, int x, uint32_t t) {
  if (!timeline.GetManager()) return false;
  const RECT area = timeline.GetPos();
  const POINT at{x, (area.top + area.bottom) / 2};
  // The time is asked before each turn, so a timeline that already reaches past `t` is not zoomed
  // at all.
  for (int turn = 0; turn < 8 && timeline.TimeAtX(x) <= t; ++turn) {
    if (!ui().WheelAt(*timeline.GetManager(), at, -120)) return false;
  }
  // Asked once more because the loop ends on its count after the eighth turn without looking at
  // what that turn brought.
  return timeline.TimeAtX(x) > t;
}

// The keys go to the control's window, as the keyboard stays with the
// window a click went to while a drop-down it opened is shown.
bool FrontdeskUiBase::PressKeyIn(DirectUICore::CControlUI* control, UINT virtualKey) {
  if (!control || !control->GetManager()) return false;
  const HWND window = control->GetManager()->GetPaintWindow();
  namespace hl = vexwin32::headless;
  bool ok = hl::InjectKey(window, virtualKey, true);
  if (ok && virtualKey == VK_BACK) ok = hl::InjectText(window, L"\b");
  ok = ok && hl::InjectKey(window, virtualKey, false);
  // Pumped even when a step failed, so nothing already injected waits for the caller's next
  // gesture.
  ui().Pump();
  return ok;
}

bool FrontdeskUiBase::RetypeControl(DirectUICore::CControlUI* control, const std::wstring& text) {
  if (!ClickControl(control) || !PressKeyIn(control, VK_END)) return false;
  // The length is read once: "shop" takes four backspaces, an empty field none. Counting down also
  // ends the loop for a control that ignores the key, where waiting for an empty text would not.
  for (size_t held = control->GetText().size(); held > 0; --held) {
    if (!PressKeyIn(control, VK_BACK)) return false;
  }
  const bool typed = vexwin32::headless::InjectText(control->GetManager()->GetPaintWindow(), text);
  ui().Pump();
  return typed;
}

bool FrontdeskUiBase::HoverControl(DirectUICore::CControlUI* control) {
  POINT middle{};
  return MiddleOf(control, &middle) && HoverAt(*control->GetManager(), middle);
}

bool FrontdeskUiBase::HoverAt(DirectUICore::CPaintManagerUI& manager, POINT point) {
  const bool moved = vexwin32::headless::InjectMouse(manager.GetPaintWindow(), WM_MOUSEMOVE, point.x, point.y);
  ui().Pump();
  return moved;
}

bool FrontdeskUiBase::ScrollIntoView(DirectUICore::CControlUI* box, DirectUICore::CControlUI* control) {
  if (!box || !control || !box->GetManager()) return false;
  DirectUICore::CPaintManagerUI& manager = *box->GetManager();
  // The last pass only checks: up to 400 turns are made and the place is looked at up to 401
  // times, so the effect of the final turn still counts.
  for (int turn = 0; turn <= kMostWheelTurns; ++turn) {
    manager.UpdateLayout();
    const RECT view = box->GetPos();
    const RECT place = control->GetPos();
    // A control taller than the box can never lie inside it, so it is enough that it covers the
    // view. With a view of 100 to 300, a row at 280 to 320 needs more turns, one at 260 to 300 is
    // within, and a control at 50 to 350 covers it.
    const bool within = place.bottom - place.top > view.bottom - view.top
                            ? place.top <= view.top && place.bottom >= view.bottom
                            : place.top >= view.top && place.bottom <= view.bottom;
    if (within) return true;
    // A row the box cannot show whole (its padding cuts it) is reached once
    // its middle is its own to a click.
    POINT middle{};
    if (MiddleOf(control, &middle)) {
      // The hit may be a label or button inside the control, so its parents are climbed until the
      // control itself turns up.
      for (DirectUICore::CControlUI* hit = manager.FindControl(middle); hit; hit = hit->GetParent()) {
        if (hit == control) return true;
      }
    }
    // At the box's right edge, where its scroll bar is: a control inside
    // it may take the wheel for itself (a combo steps its entries).
    const POINT edge{view.right - 3, (view.top + view.bottom) / 2};
    // A control that starts above the view needs the wheel turned away from the user, which is
    // positive: view top 100 and control top 60 give +120. Otherwise the list moves on downwards.
    const int delta = place.top < view.top ? WHEEL_DELTA : -WHEEL_DELTA;
    if (turn < kMostWheelTurns && !ui().WheelAt(manager, edge, delta)) return false;
  }
  return false;
}

bool FrontdeskUiBase::TypeInto(DirectUICore::CControlUI* field, const std::wstring& text) {
  if (!ClickControl(field)) return false;
  // What the field already holds is kept; the text goes in where the click put the caret.
  // RetypeControl is the one that erases first.
  const bool typed = vexwin32::headless::InjectText(field->GetManager()->GetPaintWindow(), text);
  ui().Pump();
  return typed;
}

bool FrontdeskUiBase::DragSliderTo(DirectUICore::CSliderUI* slider, int value) {
  if (!slider || !slider->GetManager() || !slider->IsVisible() || !slider->IsEnabled()) return false;
  DirectUICore::CPaintManagerUI& manager = *slider->GetManager();
  manager.UpdateLayout();
  const HWND window = manager.GetPaintWindow();
  namespace hl = vexwin32::headless;
  const RECT thumb = slider->GetThumbRect();
  const RECT place = slider->GetPos();
  const int y = (thumb.top + thumb.bottom) / 2;
  int x = (thumb.left + thumb.right) / 2;
  // A press gives its window the focus first, as a click does on screen.
  if (GetFocus() != window) ::SetFocus(window);
  if (!hl::InjectMouse(window, WM_MOUSEMOVE, x, y, 0) || !hl::InjectMouse(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON))
    return false;
  ui().Pump();
  // The direction is chosen once and takes values to grow from left to right: from 30 to 50 the
  // mouse moves right.
  const int step = slider->GetValue() < value ? 1 : -1;
  // One pixel a move, so no value the track can give is jumped over. A track with more values than
  // pixels may still pass `value` by; the mouse then runs off the end of the track and the drag
  // fails.
  while (slider->GetValue() != value && x >= place.left && x <= place.right) {
    x += step;
    hl::InjectMouse(window, WM_MOUSEMOVE, x, y, MK_LBUTTON);
    ui().Pump();
  }
  const bool reached = slider->GetValue() == value;
  // The button is let go on failure too, or the slider would still be dragged during the next
  // gesture.
  hl::InjectMouse(window, WM_LBUTTONUP, x, y, 0);
  ui().Pump();
  // Checked again because handling the release may itself change the value.
  return reached && slider->GetValue() == value;
}

bool FrontdeskUiBase::DragAcross(DirectUICore::CControlUI* control, int dx, int steps) {
  POINT press{};
  // Fewer than one step is refused, as the moves divide by `steps`.
  if (!MiddleOf(control, &press) || steps < 1) return false;
  const HWND window = control->GetManager()->GetPaintWindow();
  namespace hl = vexwin32::headless;
  bool ok = hl::InjectMouse(window, WM_MOUSEMOVE, press.x, press.y, 0) &&
            hl::InjectMouse(window, WM_LBUTTONDOWN, press.x, press.y, MK_LBUTTON);
  // Multiplying before dividing makes the last move land exactly on `dx`: 10 pixels in 4 steps go
  // to 2, 5, 7 and 10.
  for (int step = 1; ok && step <= steps; ++step)
    ok = hl::InjectMouse(window, WM_MOUSEMOVE, press.x + dx * step / steps, press.y, MK_LBUTTON);
  ok = ok && hl::InjectMouse(window, WM_LBUTTONUP, press.x + dx, press.y, 0);
  ui().Pump();
  return ok;
}

bool FrontdeskUiBase::PickComboItem(DirectUICore::CControlUI* combo, int index) {
  if (!ClickControl(combo)) return false;
  ui().Pump();
  DirectUICore::CDropDownWnd* list = DirectUICore::CDropDownWnd::GetCurrent();
  // The open drop-down may belong to another combo; only one anchored to this combo is used.
  if (!list || list->GetAnchor() != combo) return false;
  // Rows are found by name: item 2 of a combo named "CbShop" is "CbShop_item2". For an index
  // without a row the look-up gives null, which ClickControl answers with false.
  const std::wstring row = combo->GetName() + L"_item" + std::to_wstring(index);
  const bool picked = ClickControl(list->GetPaintManager().FindControl(row.c_str()));
  ui().Pump();
  return picked;
}

bool FrontdeskUiBase::PressEnterIn(DirectUICore::CControlUI* field) {
  return ClickControl(field) && ui().Key(VK_RETURN);
}

void FrontdeskUiBase::SubmitLogin(const std::string& account, const std::string& password) {
  for (const wchar_t* field : {L"CbAccount", L"EditPwd"}) {
    // A missing field is passed over here and fails at the typing below.
    if (auto* control = ui().Find(field)) control->SetText(L"");
  }
  ASSERT_TRUE(ui().Type(L"CbAccount", vexbase::Utf8ToWide(account)));
  ASSERT_TRUE(ui().Type(L"EditPwd", vexbase::Utf8ToWide(password)));
  ASSERT_TRUE(ui().Click(L"BtnLogin"));
}

void FrontdeskUiBase::StartAndSignIn(CFrontdeskApp& app, const std::string& account, const std::string& password,
                                     int waitMs) {
  ASSERT_TRUE(app.Init());
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(account, password));
  // Sign-in finishes through later messages, so the main window's handle in the app context is
  // what tells it is done.
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }, waitMs)) << "signed in";
}

DirectUICore::CContainerUI* FrontdeskUiBase::DeviceTreeRow(const std::wstring& name) {
  auto* tree = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"GroupDeviceList"));
  for (int i = 0; tree && i < tree->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(tree->GetItemAt(i));
    DirectUICore::CControlUI* label = row && row->IsVisible() ? row->FindSubControl(L"GroupName") : nullptr;
    // The three spaces end the name, so "Shop 1" matches "Shop 1   " and what follows, but not
    // "Shop 10   ".
    if (label && label->GetText().rfind(name + L"   ", 0) == 0) return row;
  }
  return nullptr;
}

bool FrontdeskUiBase::OpenDeviceTreeGroups(const std::vector<std::wstring>& path, int waitMs) {
  for (const std::wstring& group : path) {
    // The wait allows `waitMs` for each group, so a path of three may take three times that.
    // Nothing is pumped between it and the next look-up, which therefore finds the same row.
    if (!PumpUntilRealTime([&] { return DeviceTreeRow(group) != nullptr; }, waitMs)) return false;
    if (!ClickControl(DeviceTreeRow(group)->FindSubControl(L"GroupName"))) return false;
    ui().Pump();
  }
  return true;
}

bool FrontdeskUiBase::DeviceListLoaderEnded(vexbase::DebugOutputCapture& debug) {
  for (const std::string& line : debug.Lines()) {
    // Depends on the exact start of the loader's log line; a change to that text makes this answer
    // false for good.
    if (line.rfind("[DEVICE_LIST_TEST] ui success", 0) == 0) return true;
  }
  return false;
}

RecordingTarget::RecordingTarget() {
  // A window class name can be registered only once in a process, so the static runs this for the
  // first object alone.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &RecordingTarget::Procedure;
    wc.lpszClassName = L"FrontdeskRecordingTarget";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindowExW(0, L"FrontdeskRecordingTarget", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, this);
  // The window keeps this address, so the object must stay where it was built. Messages that
  // arrive during creation find no pointer yet and are not recorded.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingTarget::~RecordingTarget() {
  // A test may have destroyed the window already. Otherwise it goes here, while received_ still
  // exists for Procedure to write to.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT RecordingTarget::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<RecordingTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Both bounds are included. The parameters are stored as plain values: whatever they may point
  // to is neither copied nor freed, and the message still goes on to the default handling.
  if (self && msg >= 2671 && msg <= 5300) self->received_.push_back({msg, wParam, lParam});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
