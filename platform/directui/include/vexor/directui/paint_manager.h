#pragma once
// The paint manager of one toolkit window: it owns the control tree (the
// root attached with AttachDialog), finds controls by name and by point,
// routes the window's mouse and key input to controls (hover, leave,
// capture, focus), runs control timers, delivers notifications to the
// registered notifiers and window messages to the message filters, keeps
// the window's font table and default attributes, and paints the tree into
// the window's pixel buffer.
//
// Order of a window message in MessageHandler: the message filters in
// registration order until one sets `handled`, then the manager's own
// handling. Order of a notification: every notifier in registration order
// (a window registers itself first). Everything runs on the window's thread.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vexor/directui/ui_defs.h"
#include "vexor/gfx/font.h"
#include "vexor/gfx/image_cache.h"

namespace vexgfx {
class DrawContext;
}

namespace DirectUICore {

class CControlUI;
class COptionUI;
class CSkinShadow;

class DUI_API CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Process-wide settings: the module handle, the program folder, the
  // resource folder layouts and images are read from (ends in '/').
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  static UIString GetInstancePath();
  static void SetResourcePath(const UIString& path);
  static UIString GetResourcePath();
  // The picture cache every window draws from (under the resource folder).
  static vexgfx::ImageCache& Images();
  // Painting with smoothing (the high-resolution mode switches it on).
  static void SetPaintGdiplus(bool on);
  static bool IsPaintGdiplus();
  // Runs the calling thread's message loop until WM_QUIT.
  static int MessageLoop();
  // Releases the process-wide state (end of the program).
  static void Term();

  // Binds the manager to its window (the window's creation does this).
  void Init(HWND hwnd);
  HWND GetPaintWindow() const { return hwnd_; }
  // The layout file the window was built from (for reports about it).
  void SetLayoutName(const UIString& layout) { layoutName_ = layout; }
  const UIString& GetLayoutName() const { return layoutName_; }

  // The control tree. AttachDialog takes ownership of the root (deleting a
  // previous one) and attaches every control to this manager.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return root_; }
  // Called by controls as they join and leave the tree.
  void InitControl(CControlUI* control);
  void ReapObjects(CControlUI* control);
  void RenameControl(CControlUI* control, const UIString& oldName);
  // The first control of that name (names are case-sensitive); null when none.
  CControlUI* FindControl(const UIString& name) const;
  // The top-most visible, enabled, mouse-enabled control at a client point.
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const UIString& name) const;

  // Input state.
  CControlUI* GetFocus() const { return focus_; }
  void SetFocus(CControlUI* control);
  CControlUI* GetHover() const { return hover_; }
  CControlUI* GetCapture() const { return capture_; }
  void SetCapture(CControlUI* control);
  void ReleaseCapture();
  POINT GetMousePos() const { return mousePos_; }
  UICursor GetCurrentCursor() const;

  // Layout and painting.
  void NeedUpdate() { updateNeeded_ = true; }
  void Invalidate(const RECT& rc);
  // Lays the tree out now when a layout change is pending.
  void UpdateLayout();
  SIZE GetClientSize() const;
  SIZE GetInitSize() const { return initSize_; }
  void SetInitSize(int cx, int cy);
  RECT GetCaptionRect() const { return caption_; }
  void SetCaptionRect(RECT rc) { caption_ = rc; }
  RECT GetSizeBox() const { return sizeBox_; }
  void SetSizeBox(RECT rc) { sizeBox_ = rc; }
  SIZE GetRoundCorner() const { return roundCorner_; }
  void SetRoundCorner(int cx, int cy) { roundCorner_ = SIZE{cx, cy}; }
  SIZE GetMinInfo() const { return minInfo_; }
  void SetMinInfo(int cx, int cy) { minInfo_ = SIZE{cx, cy}; }
  SIZE GetMaxInfo() const { return maxInfo_; }
  void SetMaxInfo(int cx, int cy) { maxInfo_ = SIZE{cx, cy}; }
  BYTE GetOpacity() const { return opacity_; }
  void SetOpacity(BYTE opacity);
  CSkinShadow& GetShadow() { return *shadow_; }

  // Notifiers and message filters (not owned; registered once each).
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  // Delivers a notification now, or (async) from the window's queue later;
  // an asynchronous one whose sender left the tree meanwhile is dropped.
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, LPCWSTR type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);

  // Control timers, keyed by (control, id); setting an existing one
  // restarts its period. The control gets UIEVENT_TIMER, whose default
  // handling is the "timer" notification with the id in wParam.
  bool SetTimer(CControlUI* control, UINT id, UINT elapseMs);
  bool KillTimer(CControlUI* control, UINT id);
  void KillTimer(CControlUI* control);
  bool HasTimer(CControlUI* control, UINT id) const;

  // Option groups (the options of one group name select exclusively).
  void AddOptionGroup(const UIString& group, COptionUI* option);
  const std::vector<COptionUI*>* GetOptionGroup(const UIString& group) const;
  void RemoveOptionGroup(const UIString& group, COptionUI* option);

  // Font table (ids from the layout's <Font id=...>; -1 or an unknown id
  // gives the default font).
  void AddFont(int id, const UIString& face, int sizePixels, bool bold, bool underline, bool italic,
               bool makeDefault = false);
  void AddFont(int id, const vexgfx::Font& font, bool makeDefault = false);
  // The font a layout's <Font> describes (a size of 0 or less is 12 pixels).
  static vexgfx::Font MakeFont(const UIString& face, int sizePixels, bool bold, bool underline, bool italic);
  vexgfx::Font GetFont(int id) const;
  // The font under `id`, if a layout gave one.
  std::optional<vexgfx::Font> FindFont(int id) const;
  // Whether a layout has named the window's default font.
  bool HasLayoutDefaultFont() const { return layoutDefault_; }
  // An id of the table's own (from kOwnFontIds up) that gives `font`, added
  // when none does yet: for a font a later layout declares under an id the
  // window already gives another font.
  int OwnFontId(const vexgfx::Font& font);
  static constexpr int kOwnFontIds = 1000;
  vexgfx::Font GetDefaultFont() const { return defaultFont_; }
  void SetDefaultFont(const vexgfx::Font& font) { defaultFont_ = font; }
  DWORD GetDefaultTextColor() const { return defaultTextColor_; }
  DWORD GetDefaultDisabledColor() const { return defaultDisabledColor_; }

  // Default attributes by control class name as layouts write it ("Button").
  void AddDefaultAttributeList(const UIString& controlName, const UIString& list);
  UIString GetDefaultAttributeList(const UIString& controlName) const;

  // Image table over the shared cache.
  bool RemoveImage(const UIString& name);
  bool GetImageSize(const UIString& name, int* width, int* height);

  // Re-reads every text set from a language key (after a language change).
  void ApplyLanguage();

  // The window's messages: filters first, then the manager's own handling.
  // True when the message was handled; `result` then holds its result.
  bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Every manager of the process whose window exists (tests, the language
  // notice).
  static std::vector<CPaintManagerUI*> Managers();
  // Whether `manager` is one of them still: a manager kept by another
  // window (an owner, an anchor's) may have gone with its window.
  static bool IsLive(const CPaintManagerUI* manager);

 private:
  UIString layoutName_;
  struct TimerInfo {
    CControlUI* control;
    UINT id;
    UINT_PTR windowTimerId;
  };
  bool PreMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Paint();
  void PaintInto(vexgfx::DrawContext& dc, const RECT& paint);
  void HandleMouseMove(POINT pt, WPARAM keys);
  void HandleButton(UINT msg, POINT pt, WPARAM keys);
  void HandleKey(int type, WPARAM wParam, LPARAM lParam);
  void HandleTimer(UINT_PTR windowTimerId);
  void HandleSize();
  LRESULT HitTest(POINT screenPoint) const;
  void DeliverAsync();
  void FireEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0, WORD keys = 0);
  void Unregister();

  HWND hwnd_ = nullptr;
  CControlUI* root_ = nullptr;
  CControlUI* focus_ = nullptr;
  CControlUI* hover_ = nullptr;
  CControlUI* capture_ = nullptr;
  POINT mousePos_{-1, -1};
  bool updateNeeded_ = false;
  bool resizing_ = false;
  SIZE initSize_{};
  RECT caption_{};
  RECT sizeBox_{};
  SIZE roundCorner_{};
  SIZE minInfo_{};
  SIZE maxInfo_{};
  BYTE opacity_ = 255;
  std::unique_ptr<CSkinShadow> shadow_;
  std::vector<INotifyUI*> notifiers_;
  std::vector<IMessageFilterUI*> filters_;
  std::deque<TNotifyUI> asyncNotify_;
  TNotifyUI* currentNotify_ = nullptr;  // the notification being delivered
  std::vector<TimerInfo> timers_;
  UINT_PTR nextTimerId_ = 0x5000;
  std::map<UIString, std::vector<CControlUI*>> names_;
  std::map<UIString, std::vector<COptionUI*>> optionGroups_;
  std::map<int, vexgfx::Font> fonts_;
  vexgfx::Font defaultFont_;
  bool layoutDefault_ = false;
  DWORD defaultTextColor_ = 0xFF000000;
  DWORD defaultDisabledColor_ = 0xFFA7A6AA;
  std::map<std::wstring, UIString> defaultAttributes_;  // keys lower-case
};

}  // namespace DirectUICore
