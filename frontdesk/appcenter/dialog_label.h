#pragma once
// Sets a label of a dialog by name (a missing label is skipped), with the
// same text as its tooltip when asked, tooltips at most 512 pixels wide.
#include <vexor/directui/app_window.h>

#include <string>

void SetDialogLabel(DirectUICore::CAppWindow& window, const wchar_t* name, const std::string& utf8Text, bool withTooltip);
