#pragma once
// The one object of a dialog class whose window toolkit deletes it with
// its window: created with new on first use, forgotten when it goes (the
// dialog calls Forget from its destructor), so the next use makes a new
// one. The dialog befriends this class when its constructor is not public.
// GUI thread only.
#include <vexor/win32/windows.h>

template <class Dialog>
class SelfDeletingInstance {
 public:
  static Dialog* Get() {
    if (!Slot()) Slot() = new Dialog();
    return Slot();
  }
  // The window when the object exists and has one; null otherwise (asks
  // without creating the object).
  static HWND ExistingWindow() {
    const Dialog* dialog = Slot();
    return dialog && ::IsWindow(dialog->GetHWND()) ? dialog->GetHWND() : nullptr;
  }
  static void Forget(const Dialog* dialog) {
    if (Slot() == dialog) Slot() = nullptr;
  }

 private:
  static Dialog*& Slot() {
    static Dialog* instance = nullptr;
    return instance;
  }
};
