/*
 * Turns the name of a box kind and a text into a step that shows that box. PrepareTestBox finds
 * the kind in a fixed table, resolves the text and returns a closure, so nothing appears until the
 * caller runs it. The table entries either call the client's own show functions with set arguments
 * or build the dialog here.
 */
#include "shell/test_boxes.h"

#include <vexor/base/text.h>
#include <vexor/langsel/language_table.h>
#include <vexor/win32/windows.h>

#include <map>
#include <memory>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "shell/main_wnd/main_wnd.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "ui/tip_dialogs.h"

namespace {

using TestBoxShow = std::function<void(const std::wstring&)>;

// Null, when there is no context yet, makes the box a window without an owner.
HWND MainWindowOrNone() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// ShowModal holds this call until the box is closed, so the box can live on the stack.
void ShowNoRemindBox(const std::wstring& text) {
  HWND owner = MainWindowOrNone();
  CTipAdminMsgbox box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{text, LangText("STRING_TIP"), owner, 0});
  if (!box.Create(owner, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                  WS_EX_TOOLWINDOW))
    return;
  box.ShowNoRemindCheck();
  box.CenterWindow();
  box.ShowModal();
}

// One timed tip serves every raised one, as one serves the login dialog.
void ShowTimedTestTip(const std::wstring& text) {
  // Kept between calls: the tip is built on first use and reused as long as it has a window.
  static CTipDlg* tip = nullptr;
  if (!tip || !tip->GetHWND()) {
    tip = new CTipDlg();
    if (!tip->Create(MainWindowOrNone(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) return;
  }
  tip->ShowTimedTip(text);
  tip->CenterWindow();
}

void ShowMainWindowTip(const std::wstring& text) {
  if (CMainWnd* main = CMainWnd::Current()) main->ShowTip(text, 0);
}

// State 2 with type 99 is a pair that reaches the prompt; a message of state 1, for example, is
// not shown.
void ShowPushedMessage(const std::wstring& text) {
  PushTipMessage message;
  message.state = 2;
  message.type = 99;
  message.text = PushMessageText{"2026-12-17 09:30:00", vexbase::WideToUtf8(LangText("STRING_TIP")),
                                 vexbase::WideToUtf8(text)};
  ShowPushMsgTip(message);
}

// The text is not used. The dialog is modeless and must outlive this call, hence the heap; it is
// deleted here only when its window could not be created.
void ShowWeakPasswordTip(const std::wstring&) {
  auto* tip = new CModifyTipDlg();
  if (!tip->Create(MainWindowOrNone(), LangText("STRING_TIP").c_str(),
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW)) {
    delete tip;
    return;
  }
  tip->CenterWindow();
  tip->ShowWindow(true);
}

// Built at the first request and unchanged afterwards, so iterators into it stay valid for later
// lookups.
const std::map<std::string, TestBoxShow>& TestBoxKinds() {
  static const std::map<std::string, TestBoxShow> kinds = {
      {"notify0", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 0); }},
      {"notify1", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 1); }},
      {"notify2", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 2); }},
      {"notify3", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 3); }},
      {"notify99", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 99); }},
      {"notify0-countdown", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 0, 60); }},
      {"notify1-countdown", [](const std::wstring& text) { ShowNotifyMsg(text, nullptr, 1, 60); }},
      {"detail",
       [](const std::wstring& text) { ShowNotifyMsgWithDetail(NotifyWithDetail{text, LangText("STRING_I_KNOW")}); }},
      {"content", [](const std::wstring& text) { ShowNotifyMsgEx(text); }},
      {"modal", [](const std::wstring& text) { ShowModalNotifyMsg(nullptr, LangText("STRING_TIP"), text, 1); }},
      {"noremind", ShowNoRemindBox},
      {"idle0", [](const std::wstring& text) { ShowMsgBox(text, 0, nullptr, 0); }},
      {"idle1", [](const std::wstring& text) { ShowMsgBox(text, 1, nullptr, 0); }},
      {"idle2", [](const std::wstring& text) { ShowMsgBox(text, 2, nullptr, 0); }},
      {"tip", ShowTimedTestTip},
      {"transtip", ShowMainWindowTip},
      {"prompt", ShowPushedMessage},
      {"saved1", [](const std::wstring& path) { ShowRecordSusDlg(1, path); }},
      {"saved2", [](const std::wstring& path) { ShowRecordSusDlg(2, path); }},
      {"saved4", [](const std::wstring& path) { ShowRecordSusDlg(4, path); }},
      {"weakpassword", ShowWeakPasswordTip},
  };
  return kinds;
}

}  // namespace

// `show` is written only on success and is left as it was on a refusal. The closure holds its own
// copies of the function and the text, so it may run after the arguments are gone.
std::string PrepareTestBox(const std::string& kind, const std::wstring& text, std::function<void()>* show) {
  const auto found = TestBoxKinds().find(kind);
  if (found == TestBoxKinds().end()) return "no box of kind " + kind;
  std::wstring shown = text;
  // Searching from position 0 matches a prefix only: "STRING_TIP" is looked up, while "My
  // STRING_TIP" is shown as it stands. An unknown key is refused rather than shown raw.
  if (text.rfind(L"STRING_", 0) == 0) {
    const std::string key = vexbase::WideToUtf8(text);
    if (!langsel::CurrentLanguage().Has(key)) return "the language has no " + key;
    shown = LangText(key.c_str());
  }
  *show = [show = found->second, shown] { show(shown); };
  return "";
}
