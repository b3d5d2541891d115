// Layouts: XML of any bytes read from a file by the layout builder, once as
// a window's tree (window attributes, fonts, defaults, includes, every
// toolkit class and attribute) laid out at a window's size, and once into a
// parent container. LeakSanitizer sees any control the builder leaves
// unowned.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_file.h"
#include "vexor/base/text.h"
#include "vexor/directui/container.h"
#include "vexor/directui/dialog_builder.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/font.h"

using namespace DirectUICore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    vexgfx::UseOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Includes and images are looked up beside the layout, where nothing
    // else lives.
    CPaintManagerUI::SetResourcePath(vexbase::Utf8ToWide(fuzz::ScratchFolder()));
    return true;
  }();
  (void)ready;
  const std::wstring path = vexbase::Utf8ToWide(fuzz::WriteScratch("layout.xml", data, size));
  // A rewritten file may keep its size and time stamp: parse it afresh.
  CDialogBuilder::ClearCache();

  CDialogBuilder builder;
  {
    CPaintManagerUI manager;
    if (CControlUI* root = builder.Create(path, nullptr, &manager)) {
      manager.AttachDialog(root);
      root->SetPos(RECT{0, 0, 800, 600});
    }
  }
  CVerticalLayoutUI parent;
  builder.Create(nullptr, nullptr, &parent);
  parent.SetPos(RECT{0, 0, 320, 240});
  return 0;
}
