#pragma once
// Basic types of the window toolkit: its string, the control events that
// the paint manager routes to controls, the notification record that
// controls send to the window, and the three interfaces a window, a page or
// a dialog implements (notifier, message filter, builder callback).
#include <cstdint>
#include <string>

#include "vexor/directui/export.h"
#include "vexor/win32/windows.h"

namespace DirectUICore {

// The toolkit's text: wide characters, like every text the client keeps.
using UIString = std::wstring;

class CControlUI;
class CPaintManagerUI;

// Control events, in the order of their groups (mouse events lie between
// UIEVENT__MOUSEBEGIN and UIEVENT__MOUSEEND, key events between the key
// markers).
enum UIEventType {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

// Control states (buttons, options, edits, list rows).
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_READONLY = 0x20;
constexpr UINT UISTATE_CAPTURED = 0x40;


// What a control does with the mouse and the keyboard (GetControlFlags).
constexpr UINT UIFLAG_TABSTOP = 0x01;
constexpr UINT UIFLAG_SETCURSOR = 0x02;


// Flags of CControlUI::FindControl.
constexpr UINT UIFIND_ALL = 0x0;
constexpr UINT UIFIND_VISIBLE = 0x1;
constexpr UINT UIFIND_ENABLED = 0x2;
constexpr UINT UIFIND_HITTEST = 0x4;
constexpr UINT UIFIND_TOP_FIRST = 0x8;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;


// Cursor shapes a control asks for while the mouse is over it.
enum class UICursor { Arrow, Hand, IBeam, SizeWE, SizeNS };

// Window messages of the toolkit itself (the client's own ids lie below).
constexpr UINT UIMSG_ASYNC_NOTIFY = WM_APP + 0x700;
// Posted to every toolkit window after the language texts changed.
constexpr UINT UIMSG_LANGUAGE_CHANGED = WM_APP + 0x701;


// An event the paint manager (or a control) delivers to a control.
struct TEventUI {
  int type = 0;
  CControlUI* sender = nullptr;
  DWORD timestamp = 0;
  POINT mouse{};         // client coordinates
  wchar_t key = 0;       // virtual key (key events) or character (UIEVENT_CHAR)
  WORD keyState = 0;     // MK_ flags
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A notification a control sends to the window: "click", "selectchanged",
// "itemselect", "timer" ... or a type of the client's own.
struct TNotifyUI {
  UIString type;
  UIString virtualWnd;
  CControlUI* sender = nullptr;
  DWORD timestamp = 0;
  POINT mouse{};
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receives every notification of the windows it is registered with.
class DUI_API INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  // True when the notification was handled (the paint manager tells every
  // notifier anyway; the answer only reports).
  virtual bool Notify(TNotifyUI& msg) = 0;
};

// Sees the window messages of the window it is registered with, in
// registration order, before the paint manager's own handling. Setting
// `handled` stops the message there and makes the return value its result.
class DUI_API IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

// Lets the owner of a layout create its own control classes. The class name
// is as the layout writes it; returning null lets the toolkit build its own.
class DUI_API IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(LPCWSTR className) = 0;
};

}  // namespace DirectUICore
