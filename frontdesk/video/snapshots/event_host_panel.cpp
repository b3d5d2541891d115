/*
 * Supplies the layout name and writes the state label in the client's language, touching the label
 * only when its text really changes.
 */
#include "video/snapshots/event_host_panel.h"

#include "ui/lang_text.h"

const wchar_t* EventHostPanelLayout() { return L"EVENT_HOST_PANEL.xml"; }

void ShowEventHostState(DirectUICore::CControlWndUI& control, bool failed) {
  DirectUICore::CControlUI* state = control.FindWindowControl(L"LbEventHostState");
  if (!state) return;
  const std::wstring text = LangText(failed ? "STRING_WEBAPP_HOST_FAILED" : "STRING_WEBAPP_LOADING");
  if (state->GetText() != text) state->SetText(text);
}
