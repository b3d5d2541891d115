#pragma once
// One playback dialog of a kind at a time: showing another closes the open
// one first. The dialog frees itself with its window, so the slot only
// remembers it and forgets it when the window is gone.
#include <vexor/win32/windows.h>

#include <memory>

#include "ui/lang_text.h"

template <typename Dialog>
class SinglePlayDialog {
 public:
  // The open dialog's window, or null once that window is gone.
  HWND Window() {
    if (window_ && !::IsWindow(window_)) Forget();
    return window_;
  }
  Dialog* Open() { return Window() ? dialog_ : nullptr; }

  // Called by the dialog as it closes; another dialog's window is left alone.
  void ForgetWindow(HWND window) {
    if (window && window_ == window) Forget();
  }

  Dialog* Show(HWND owner, std::unique_ptr<Dialog> dialog) {
    if (HWND open = Window()) ::SendMessageW(open, WM_CLOSE, 0, 0);
    Forget();
    constexpr DWORD kPlayDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    if (!dialog->Create(owner, LangText("STRING_TIP").c_str(), kPlayDialogStyle, WS_EX_TOOLWINDOW)) return nullptr;
    Dialog* shown = dialog.release();  // freed with its window
    window_ = shown->GetHWND();
    dialog_ = shown;
    shown->CenterWindow();
    shown->ShowWindow(true, true);
    return shown;
  }

 private:
  void Forget() {
    window_ = nullptr;
    dialog_ = nullptr;
  }

  HWND window_ = nullptr;
  Dialog* dialog_ = nullptr;
};
