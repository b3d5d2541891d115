#include "ui/controls/edit_ui_ex.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>

#include <strings.h>

#include "ui/controls/arc_report_ui.h"
#include "ui/controls/hot_area_ui.h"
#include "ui/lang_text.h"

void CEditUIEx::SetEmptyText(const DirectUICore::UIString& text) {
  if (text == placeholder_) return;
  // What is stored is the translated text, so the test above compares a STRING_ key with its
  // translation, not with the key.
  placeholder_ = text.find(L"STRING_") != DirectUICore::UIString::npos
                     ? LangText(vexbase::WideToUtf8(text).c_str())
                     : text;
  Invalidate();
}

void CEditUIEx::SetAttribute(LPCWSTR name, LPCWSTR value) {
  if (name && wcscasecmp(name, L"emptytext") == 0) {
    SetEmptyText(value ? value : L"");
    return;
  }
  CEditUI::SetAttribute(name, value);
}

void CEditUIEx::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  if (!placeholder_.empty() && text_.empty()) {
    DrawLabelText(dc, placeholder_, 0xFF999999);
    // The base class's painting is skipped on this path, so the caret has to be drawn here.
    PaintCaret(dc);
    return;
  }
  CEditUI::PaintText(dc);
}

DirectUICore::CControlUI* CreateReportControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (wcscasecmp(className, L"ArcReport") == 0) return new CArcReportUI();
  if (wcscasecmp(className, L"HotArea") == 0) return new CHotAreaUI();
  if (wcscasecmp(className, L"EditEx") == 0) return new CEditUIEx();
  return nullptr;
}
