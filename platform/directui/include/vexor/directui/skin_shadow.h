#pragma once
// The window shadow. Every window keeps its own on/off flag (the layout's
// "showshadow" or ShowShadow from code); the shadow picture is one for the
// process. The shadow is not drawn on this system: the flag and picture are
// kept for the windows that ask for them.
#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

class DUI_API CSkinShadow {
 public:
  static bool Initialize(HINSTANCE instance);
  static void SetImage(const UIString& path);
  static UIString GetImage();

  void ShowShadow(bool on) { on_ = on; }
  bool IsShowShadow() const { return on_; }

 private:
  bool on_ = false;
};

}  // namespace DirectUICore
