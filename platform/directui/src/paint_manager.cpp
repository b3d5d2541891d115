/*
 * Manages one window's control tree: names, focus, capture, timers, fonts, layout and
 * notifications. Init enters the manager in a process-wide list behind a mutex, which the language
 * notice and IsLive read. The tables here hold raw control pointers, so ReapObjects has to run for
 * a subtree before it goes away. Layout is put off: changes set a flag, and UpdateLayout does the
 * work. Notifications go out at once or wait in a queue that DeliverAsync empties.
 */
#include "vexor/directui/paint_manager.h"

#include <algorithm>
#include <mutex>

#include "attributes.h"
#include "vexor/base/folders.h"
#include "vexor/directui/button.h"
#include "vexor/directui/control.h"
#include "vexor/directui/skin_shadow.h"
#include "vexor/langsel/language_table.h"
#include "vexor/win32/pixel_buffer.h"

namespace DirectUICore {

using namespace detail;

namespace {

// The layout passes one update runs at most: a control that asks for
// another pass every time does not hold the window's thread.
constexpr int kLayoutPasses = 4;

// Shared by all managers of the process; the mutex is held for each access to the other fields.
// The manager pointers are borrowed: Init adds them and Unregister takes them out.
struct ProcessState {
  std::mutex mutex;
  HINSTANCE instance = nullptr;
  UIString resourcePath;
  bool gdiplus = false;
  std::vector<CPaintManagerUI*> managers;
  bool languageListener = false;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

// A control counts as part of its own subtree. A null control or a null root gives false, so
// callers pass pointers that may be unset.
bool InSubtree(const CControlUI* control, const CControlUI* root) {
  for (const CControlUI* c = control; c; c = c->GetParent()) {
    if (c == root) return true;
  }
  return false;
}

// Returning the control ends the search at the first hit; Collect returns null to keep it going.
CControlUI* TakeFirst(CControlUI* control, void*) { return control; }

CControlUI* Collect(CControlUI* control, void* out) {
  static_cast<std::vector<CControlUI*>*>(out)->push_back(control);
  return nullptr;
}

// Tells every toolkit window of the process that the language changed; the
// listener runs on the loading thread, so the notice is posted.
void PostLanguageNotice() {
  std::vector<HWND> windows;
  {
    // The handles are copied under the lock and the messages posted after it is released.
    std::lock_guard lock(State().mutex);
    for (CPaintManagerUI* m : State().managers) windows.push_back(m->GetPaintWindow());
  }
  for (HWND hwnd : windows) PostMessageW(hwnd, UIMSG_LANGUAGE_CHANGED, 0, 0);
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() : shadow_(std::make_unique<CSkinShadow>()) {
  // GetFont falls back to this font for an unknown id until AddFont names another default.
  defaultFont_.face = "微软雅黑";
  defaultFont_.sizePixels = 12;
}

CPaintManagerUI::~CPaintManagerUI() {
  // Leaves the list first, so IsLive and the language notice no longer find a manager that is
  // being taken down.
  Unregister();
  for (const TimerInfo& t : timers_) ::KillTimer(hwnd_, t.windowTimerId);
  timers_.clear();
  CControlUI* root = root_;
  // Cleared before the delete, so code that runs while the tree is destroyed finds no root, focus,
  // hover or capture.
  root_ = nullptr;
  focus_ = hover_ = capture_ = nullptr;
  delete root;
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
  std::lock_guard lock(State().mutex);
  State().instance = instance;
}

HINSTANCE CPaintManagerUI::GetInstance() {
  std::lock_guard lock(State().mutex);
  return State().instance;
}

UIString CPaintManagerUI::GetInstancePath() {
  std::string folder = vexbase::ProgramFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return FromUtf8(folder);
}

// Stores the path with forward slashes and one at the end: C:\app\skin becomes C:/app/skin/. An
// empty path stays empty.
void CPaintManagerUI::SetResourcePath(const UIString& path) {
  UIString p = path;
  std::replace(p.begin(), p.end(), L'\\', L'/');
  if (!p.empty() && p.back() != L'/') p += L'/';
  {
    std::lock_guard lock(State().mutex);
    State().resourcePath = p;
  }
  Images().SetResourceFolder(ToUtf8(p));
}

UIString CPaintManagerUI::GetResourcePath() {
  std::lock_guard lock(State().mutex);
  return State().resourcePath;
}

// One cache serves every manager, so clearing it or changing the resource folder affects all
// windows.
vexgfx::ImageCache& CPaintManagerUI::Images() {
  static vexgfx::ImageCache cache;
  return cache;
}

void CPaintManagerUI::SetPaintGdiplus(bool on) {
  std::lock_guard lock(State().mutex);
  State().gdiplus = on;
}

bool CPaintManagerUI::IsPaintGdiplus() {
  std::lock_guard lock(State().mutex);
  return State().gdiplus;
}

int CPaintManagerUI::MessageLoop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void CPaintManagerUI::Term() { Images().Clear(); }

void CPaintManagerUI::Init(HWND hwnd) {
  hwnd_ = hwnd;
  bool installListener = false;
  {
    std::lock_guard lock(State().mutex);
    auto& list = State().managers;
    // A second Init, for instance with a new handle, does not list the manager twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    // Tested and set under one lock, so a single manager installs the listener for the whole
    // process.
    installListener = !State().languageListener;
    State().languageListener = true;
  }
  // Called after the lock is released, because the listener takes the same mutex, which is not
  // recursive.
  if (installListener) langsel::CurrentLanguage().AddChangeListener(PostLanguageNotice);
}

void CPaintManagerUI::Unregister() {
  std::lock_guard lock(State().mutex);
  auto& list = State().managers;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Returns a copy, so the caller can walk it without the lock. A manager may be destroyed
// meanwhile; IsLive tells.
std::vector<CPaintManagerUI*> CPaintManagerUI::Managers() {
  std::lock_guard lock(State().mutex);
  return State().managers;
}

// Compares addresses and does not look into the object, so it may be asked about a manager that is
// already gone.
bool CPaintManagerUI::IsLive(const CPaintManagerUI* manager) {
  std::lock_guard lock(State().mutex);
  const std::vector<CPaintManagerUI*>& all = State().managers;
  return std::find(all.begin(), all.end(), manager) != all.end();
}

// Takes ownership of the root and deletes the tree it replaces. A null root is refused and the old
// tree stays.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root) return false;
  CControlUI* old = root_;
  root_ = nullptr;
  delete old;
  focus_ = hover_ = capture_ = nullptr;
  root_ = root;
  root_->SetManager(this, nullptr, true);
  // The new tree is laid out by the next UpdateLayout, not here.
  updateNeeded_ = true;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

// Several controls may share a name. They are kept in order of registration, and FindControl
// returns the first. Nameless controls are not indexed.
void CPaintManagerUI::InitControl(CControlUI* control) {
  const UIString name = control->GetName();
  if (name.empty()) return;
  auto& list = names_[name];
  if (std::find(list.begin(), list.end(), control) == list.end()) list.push_back(control);
}

// The control has to carry its new name already, because InitControl reads it from the control.
void CPaintManagerUI::RenameControl(CControlUI* control, const UIString& oldName) {
  auto it = names_.find(oldName);
  if (it != names_.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    if (list.empty()) names_.erase(it);
  }
  InitControl(control);
}

// Drops what the manager keeps about a control and all below it. It relies on the parent links, so
// it has to run while the subtree still hangs together.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (!control) return;
  if (InSubtree(focus_, control)) focus_ = nullptr;
  if (InSubtree(hover_, control)) hover_ = nullptr;
  if (InSubtree(capture_, control)) {
    capture_ = nullptr;
    ::ReleaseCapture();
  }
  // Only the names of the leaving subtree are looked at, so taking rows out
  // of a long list stays linear in what leaves.
  std::vector<CControlUI*> leaving;
  control->FindControl(Collect, &leaving, UIFIND_ALL);
  for (CControlUI* c : leaving) {
    // The entry is looked up by the current name, so a change of name has to go through
    // RenameControl or the old entry would stay behind.
    const UIString name = c->GetName();
    auto it = names_.find(name);
    if (it == names_.end()) continue;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    if (list.empty()) names_.erase(it);
  }
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (InSubtree(it->control, control)) {
      ::KillTimer(hwnd_, it->windowTimerId);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& pending : asyncNotify_) {
    // The queue entry stays but loses its sender, and DeliverAsync skips it.
    if (InSubtree(pending.sender, control)) pending.sender = nullptr;
  }
  for (auto& [group, options] : optionGroups_) {
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [&](COptionUI* o) { return InSubtree(o, control); }),
                  options.end());
  }
  // Stops a delivery that is under way: SendNotify checks the sender before each notifier.
  if (currentNotify_ && InSubtree(currentNotify_->sender, control)) currentNotify_->sender = nullptr;
}

CControlUI* CPaintManagerUI::FindControl(const UIString& name) const {
  auto it = names_.find(name);
  return it == names_.end() || it->second.empty() ? nullptr : it->second.front();
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!root_) return nullptr;
  // Takes the topmost visible control under the point.
  return root_->FindControl(TakeFirst, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

// Chooses among controls of the same name the first registered one inside the parent; a null
// parent means the whole tree.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const UIString& name) const {
  if (!parent) parent = root_;
  auto it = names_.find(name);
  if (it == names_.end()) return nullptr;
  for (CControlUI* c : it->second) {
    if (InSubtree(c, parent)) return c;
  }
  return nullptr;
}

// Handlers may move the focus again, so focus_ is set first and checked after each event. If A's
// handler, on a move from A to B, sets the focus to C, the inner call tells B and C. The outer one
// then sees that B no longer has it and sends nothing more.
void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == focus_) return;
  CControlUI* old = focus_;
  focus_ = control;
  if (old) {
    FireEvent(old, UIEVENT_KILLFOCUS, mousePos_);
    if (focus_ == control) SendNotify(old, L"killfocus");
  }
  if (focus_ && focus_ == control) {
    FireEvent(control, UIEVENT_SETFOCUS, mousePos_);
    if (focus_ == control) SendNotify(control, L"setfocus");
  }
}

void CPaintManagerUI::SetCapture(CControlUI* control) {
  capture_ = control;
  if (hwnd_) ::SetCapture(hwnd_);
}

void CPaintManagerUI::ReleaseCapture() {
  capture_ = nullptr;
  ::ReleaseCapture();
}

UICursor CPaintManagerUI::GetCurrentCursor() const { return hover_ ? hover_->GetCursor() : UICursor::Arrow; }

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (hwnd_) InvalidateRect(hwnd_, &rc, FALSE);
}

SIZE CPaintManagerUI::GetClientSize() const {
  RECT rc{};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  // Without a window, or if the query fails, the size is zero.
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  initSize_ = SIZE{cx, cy};
  // Resizes the window as long as no tree is attached; later the size is just remembered, as
  // MenuSize uses it.
  if (hwnd_ && !root_) SetWindowPos(hwnd_, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetOpacity(BYTE opacity) {
  opacity_ = opacity;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void CPaintManagerUI::UpdateLayout() {
  if (!root_ || !hwnd_) return;
  if (!updateNeeded_ && !root_->IsUpdateNeeded()) return;
  // A pass in which a control asks for another (a bar that grows to hold
  // what it opened) is followed by it at once: what is painted, and what a
  // click is aimed at, is the settled layout, never the one in between.
  const SIZE client = GetClientSize();
  for (int pass = 0; pass < kLayoutPasses && (updateNeeded_ || root_->IsUpdateNeeded()); ++pass) {
    // Cleared before the pass, so a request made while SetPos runs survives and brings on the next
    // one.
    updateNeeded_ = false;
    root_->SetPos(RECT{0, 0, client.cx, client.cy}, false);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Refuses null and duplicates. The order of adding is the order of delivery.
bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  if (!notifier || std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) return false;
  notifiers_.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (!filter || std::find(filters_.begin(), filters_.end(), filter) != filters_.end()) return false;
  filters_.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  auto it = std::find(filters_.begin(), filters_.end(), filter);
  if (it == filters_.end()) return false;
  filters_.erase(it);
  return true;
}

void CPaintManagerUI::SendNotify(CControlUI* control, LPCWSTR type, WPARAM wParam, LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.type = type;
  msg.sender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  msg.timestamp = GetTickCount();
  msg.mouse = mousePos_;
  if (async) {
    // The queue takes a copy, so the caller's message need not outlive the call. Each entry posts
    // its own message, but the first DeliverAsync empties the queue and later ones may find
    // nothing.
    asyncNotify_.push_back(msg);
    if (hwnd_) PostMessageW(hwnd_, UIMSG_ASYNC_NOTIFY, 0, 0);
    return;
  }
  // A notifier may remove notifiers or delete the sender; the copy keeps
  // the walk safe and a sender that left the tree ends the delivery.
  TNotifyUI* outer = currentNotify_;
  // Lets ReapObjects reach the message being delivered. The outer one is put back at the end,
  // because a notifier may send another notification from inside its handler.
  currentNotify_ = &msg;
  const std::vector<INotifyUI*> notifiers = notifiers_;
  for (INotifyUI* n : notifiers) {
    if (!msg.sender) break;
    // A notifier removed during the walk is skipped, and one added during it is not called for
    // this message.
    if (std::find(notifiers_.begin(), notifiers_.end(), n) == notifiers_.end()) continue;
    n->Notify(msg);
  }
  currentNotify_ = outer;
}

void CPaintManagerUI::DeliverAsync() {
  while (!asyncNotify_.empty()) {
    TNotifyUI msg = asyncNotify_.front();
    // Taken off before delivery, so what a handler queues meanwhile goes to the back and is
    // delivered in the same loop.
    asyncNotify_.pop_front();
    if (!msg.sender) continue;
    const DWORD stamp = msg.timestamp;
    SendNotify(msg, false);
    msg.timestamp = stamp;
  }
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
  if (!control || !hwnd_) return false;
  for (const TimerInfo& t : timers_) {
    // Setting a timer again with the same control and id restarts it with the new interval and
    // adds no second entry.
    if (t.control == control && t.id == id) return ::SetTimer(hwnd_, t.windowTimerId, elapseMs, nullptr) != 0;
  }
  // Controls choose their own ids, so two of them may both use 1. The window timer gets a number
  // of its own, which HandleTimer maps back to the control and its id.
  const UINT_PTR windowId = nextTimerId_++;
  if (!::SetTimer(hwnd_, windowId, elapseMs, nullptr)) return false;
  timers_.push_back(TimerInfo{control, id, windowId});
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->control == control && it->id == id) {
      ::KillTimer(hwnd_, it->windowTimerId);
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->control == control) {
      ::KillTimer(hwnd_, it->windowTimerId);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT id) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const TimerInfo& t) { return t.control == control && t.id == id; });
}

void CPaintManagerUI::HandleTimer(UINT_PTR windowTimerId) {
  for (const TimerInfo& t : timers_) {
    if (t.windowTimerId == windowTimerId) {
      FireEvent(t.control, UIEVENT_TIMER, mousePos_, t.id, 0);
      // Returns right after the event, because the handler may have changed timers_ and the loop
      // could not go on safely.
      return;
    }
  }
}

void CPaintManagerUI::AddOptionGroup(const UIString& group, COptionUI* option) {
  auto& list = optionGroups_[group];
  if (std::find(list.begin(), list.end(), option) == list.end()) list.push_back(option);
}

// The pointer leads into the map, so it must not be kept past the removal of the group. Null means
// the group does not exist.
const std::vector<COptionUI*>* CPaintManagerUI::GetOptionGroup(const UIString& group) const {
  auto it = optionGroups_.find(group);
  return it == optionGroups_.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const UIString& group, COptionUI* option) {
  auto it = optionGroups_.find(group);
  if (it == optionGroups_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), option), list.end());
  // An emptied group is erased, so GetOptionGroup returns null for it again.
  if (list.empty()) optionGroups_.erase(it);
}

void CPaintManagerUI::AddFont(int id, const UIString& face, int sizePixels, bool bold, bool underline, bool italic,
                              bool makeDefault) {
  AddFont(id, MakeFont(face, sizePixels, bold, underline, italic), makeDefault);
}

vexgfx::Font CPaintManagerUI::MakeFont(const UIString& face, int sizePixels, bool bold, bool underline, bool italic) {
  vexgfx::Font font;
  font.face = ToUtf8(face);
  // A size of zero or less becomes 12, the same as the built-in default font.
  font.sizePixels = sizePixels > 0 ? sizePixels : 12;
  font.bold = bold;
  font.underline = underline;
  font.italic = italic;
  return font;
}

void CPaintManagerUI::AddFont(int id, const vexgfx::Font& font, bool makeDefault) {
  // An id already in use gets the new font in place of the old one.
  fonts_[id] = font;
  if (makeDefault) {
    defaultFont_ = font;
    layoutDefault_ = true;
  }
}

// Reports an unknown id as empty, where GetFont would hand out the default font.
std::optional<vexgfx::Font> CPaintManagerUI::FindFont(int id) const {
  auto it = fonts_.find(id);
  if (it == fonts_.end()) return std::nullopt;
  return it->second;
}

// Gives a font an id from the range that starts at kOwnFontIds, reusing the id of an equal font.
// The map is ordered, so next ends one past the highest id in use: with the first two ids taken
// and no match, the font gets the third.
int CPaintManagerUI::OwnFontId(const vexgfx::Font& font) {
  int next = kOwnFontIds;
  for (auto it = fonts_.lower_bound(kOwnFontIds); it != fonts_.end(); ++it) {
    if (vexgfx::SameFont(it->second, font)) return it->first;
    next = it->first + 1;
  }
  fonts_[next] = font;
  return next;
}

vexgfx::Font CPaintManagerUI::GetFont(int id) const {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? defaultFont_ : it->second;
}

void CPaintManagerUI::AddDefaultAttributeList(const UIString& controlName, const UIString& list) {
  // Lower-cased here and on lookup, so the case of a control name does not matter. A second list
  // for the same name replaces the first.
  defaultAttributes_[ToLower(controlName)] = list;
}

UIString CPaintManagerUI::GetDefaultAttributeList(const UIString& controlName) const {
  auto it = defaultAttributes_.find(ToLower(controlName));
  return it == defaultAttributes_.end() ? UIString() : it->second;
}

bool CPaintManagerUI::RemoveImage(const UIString& name) { return Images().Remove(ToUtf8(name)); }

bool CPaintManagerUI::GetImageSize(const UIString& name, int* width, int* height) {
  int32_t w = 0, h = 0;
  // The outputs are written on success alone, and either pointer may be null.
  if (!Images().ImageSize(ToUtf8(name), &w, &h)) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

void CPaintManagerUI::ApplyLanguage() {
  if (!root_) return;
  root_->ApplyLanguage();
  // Texts in another language can need other sizes, so a new layout follows as well as a repaint.
  updateNeeded_ = true;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

}  // namespace DirectUICore
