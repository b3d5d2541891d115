#pragma once
// An edit box that shows a grey placeholder while its text is empty, focused
// or not ("EditEx" in layouts, attribute "emptytext"; a text holding a
// STRING_ key shows that key's language text).
#include <vexor/directui/edit.h>

class CEditUIEx : public DirectUICore::CEditUI {
 public:
  void SetEmptyText(const DirectUICore::UIString& text);
  const DirectUICore::UIString& placeholder() const { return placeholder_; }
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintText(vexgfx::DrawContext& dc) override;

 private:
  DirectUICore::UIString placeholder_;
};

// The controls above by layout element ("ArcReport", "HotArea", "EditEx",
// case-insensitive); null for any other, for the hosting dialogs' builder
// callbacks.
DirectUICore::CControlUI* CreateReportControl(LPCWSTR className);
