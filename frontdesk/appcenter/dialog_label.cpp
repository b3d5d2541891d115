/*
 * Converts the UTF-8 text once and uses it for both caption and tooltip.
 */
#include "appcenter/dialog_label.h"

#include <vexor/directui/control.h>

#include "base/helpers/text_convert.h"

void SetDialogLabel(DirectUICore::CAppWindow& window, const wchar_t* name, const std::string& utf8Text, bool withTooltip) {
  DirectUICore::CControlUI* label = window.FindControl(name);
  if (!label) return;
  const DirectUICore::UIString text = Utf8ToCString(utf8Text.c_str());
  label->SetText(text);
  // Without the flag, a tooltip set earlier stays in place.
  if (!withTooltip) return;
  label->SetToolTip(text);
  label->SetToolTipWidth(512);
}
