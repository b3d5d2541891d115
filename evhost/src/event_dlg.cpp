#include "event_dlg.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "evhost_log.h"
#include "installer_lang.h"
#include "portal_pages.h"

namespace {

const wchar_t kEventDlgLayout[] = LR"(<Window>
  <HorizontalLayout bkcolor="#FFFFFFFF">
    <wkeWebkit name="MicroBlogWebBrowser"/>
  </HorizontalLayout>
</Window>)";

constexpr uint32_t kEvhostTrimPeriodMs = 30000;
constexpr size_t kEvhostCopyLimit = 1023;
// The announcement is repeated on this window timer until the client answers.
constexpr UINT_PTR kEvhostAnnounceTimer = 0x7777;
// The page on show is loaded again on this timer after it was lost.
constexpr UINT_PTR kEvhostPageRetryTimer = 0x7778;

// Ends the host once the client's process (`pid`, the host window's owner
// when the watch began) is gone.
void WatchHostThread(DWORD pid) {
  HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  if (process) WaitForSingleObject(process, INFINITE);
  std::_Exit(-1);
}

// Hands the memory the host freed back to the system while it idles.
void TrimWorkingSetThread() {
  for (;;) {
    malloc_trim(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kEvhostTrimPeriodMs));
  }
}

// The host ends with the process that started it, also when that one is
// killed: the watch of the host window's owner begins only once the window
// and its engine are made, and a client gone meanwhile is noticed by nobody.
// False when the starter is already gone: it ended before the signal was
// asked for, or before the host ran at all (the host was handed to init).
bool EndWithStarter(pid_t starter) {
  if (starter <= 1 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  return getppid() == starter;
}

}  // namespace

CEventDlg::CEventDlg(WebEngineFactory engines, DWORD starterPid)
    : CAppWindow(kEventDlgLayout, 255, true), engines_(std::move(engines)), starterPid_(starterPid) {}

DirectUICore::CControlUI* CEventDlg::CreateControl(LPCWSTR className) {
  if (std::wstring(className) != L"wkeWebkit") return nullptr;
  return new CWkeWebkitUI(engines_ ? engines_() : nullptr);
}

CWkeWebkitUI* CEventDlg::WebView() const { return dynamic_cast<CWkeWebkitUI*>(FindControl(L"MicroBlogWebBrowser")); }

void CEventDlg::Init() {
  if (CWkeWebkitUI* view = WebView()) view->SetNewUrlCallback(&CEventDlg::OnNewWindowUrl, this);
  if (!host_ || !IsWindow(host_)) {
    PostMessage(WM_CLOSE);
    return;
  }
  AttachToHost(host_);
  if (!AnnounceToHost()) SetTimer(GetHWND(), kEvhostAnnounceTimer, kEvhostAnnounceRetryMs, nullptr);
  DWORD hostPid = 0;
  GetWindowThreadProcessId(host_, &hostPid);
  std::thread(WatchHostThread, hostPid).detach();
  std::thread(TrimWorkingSetThread).detach();
}

void CEventDlg::OnFinalMessage(HWND hwnd) {
  PostQuitMessage(0);
  CAppWindow::OnFinalMessage(hwnd);
}

// A send that times out is dropped, not delivered late: a client whose
// window thread was busy never learns of the host unless it is told again.
bool CEventDlg::AnnounceToHost() {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(host_, WM_EVHOST_COMMAND, 1, static_cast<LPARAM>(VexHandleValue(GetHWND())),
                             SMTO_ABORTIFHUNG, kEvhostSendTimeoutMs, &answer) != 0;
}

void CEventDlg::AttachToHost(HWND host) {
  const HWND own = GetHWND();
  const LONG style = GetWindowLongW(own, GWL_STYLE);
  SetWindowLongW(own, GWL_STYLE, (style & ~static_cast<LONG>(WS_POPUP)) | static_cast<LONG>(WS_CHILD));
  SetParent(own, host);
}

// Another process may know the window's handle: only the client that
// started the host gives it orders, and only by sending them.
bool CEventDlg::FromStarter() const {
  const DWORD sender = VexMessageSenderProcessId();
  return starterPid_ != 0 && sender == starterPid_;
}

LRESULT CEventDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_EVHOST_COMMAND:
      if (FromStarter()) OnHostCommand(wParam, lParam);
      else WriteLogLine(L"a command not sent by the client was ignored");
      return 0;
    case WM_COPYDATA:
      if (FromStarter()) OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      else WriteLogLine(L"copy data not sent by the client was ignored");
      return 0;
    case WM_EVHOST_NEW_WINDOW: {
      std::unique_ptr<std::string> url(reinterpret_cast<std::string*>(lParam));
      if (CWkeWebkitUI* view = WebView()) view->DeliverNewWindow(*url);
      return 0;
    }
    case WM_EVHOST_PAGE_TROUBLE: OnPageTroubles(); return 0;
    case WM_TIMER:
      if (wParam == kEvhostPageRetryTimer) {
        KillTimer(GetHWND(), kEvhostPageRetryTimer);
        retryDue_ = false;
        LoadUrl(currentPage_);
        return 0;
      }
      if (wParam != kEvhostAnnounceTimer) return CAppWindow::HandleMessage(msg, wParam, lParam);
      if (!IsWindow(host_) || AnnounceToHost()) KillTimer(GetHWND(), kEvhostAnnounceTimer);
      return 0;
    case WM_ACTIVATE: return 0;
    default: return CAppWindow::HandleMessage(msg, wParam, lParam);
  }
}

LRESULT CEventDlg::OnHostCommand(WPARAM command, LPARAM argument) {
  switch (command) {
    case 1: {
      const HWND window = VexHandleFromValue(static_cast<uint64_t>(argument));
      if (window && window != host_) {
        host_ = window;
        AttachToHost(host_);
      }
      break;
    }
    case 5: OpenPage(static_cast<int>(argument)); break;
    case 11:
      if (openings_ == 0) {
        TakeOrder();
        LoadUrl(currentPage_);
        ++openings_;
      }
      break;
    case 19: SetForegroundWindow(VexHandleFromValue(static_cast<uint64_t>(argument))); break;
    case 25:
      TakeOrder();
      if (CWkeWebkitUI* view = WebView()) view->Reload();
      break;
    default: break;
  }
  return 0;
}

void CEventDlg::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data || !data->lpData) return;
  const ULONG_PTR kind = data->dwData;
  if (kind != EVHOST_COPYDATA_OPEN_URL && kind != EVHOST_COPYDATA_ACCOUNT && kind != EVHOST_COPYDATA_TOKEN) return;
  const auto* units = static_cast<const char16_t*>(data->lpData);
  std::u16string text(units, std::min<size_t>(data->cbData / 2, kEvhostCopyLimit));
  text = text.substr(0, text.find(u'\0'));
  const std::wstring wide = vexbase::Utf16ToWide(text);
  if (kind == EVHOST_COPYDATA_OPEN_URL) {
    const bool hasScheme = wide.rfind(L"http://", 0) == 0 || wide.rfind(L"https://", 0) == 0;
    requestedUrl_ = hasScheme ? wide : L"http://" + wide;
  } else if (kind == EVHOST_COPYDATA_ACCOUNT) {
    account_ = wide;
  } else {
    token_ = wide;
  }
}

void CEventDlg::OpenPage(int page) {
  const std::optional<std::string> portal = PortalAddress();
  if (!portal) {
    WriteLogLine(L"the portal address of evhost.ini is neither https nor loopback: no page is opened");
    return;
  }
  const std::string account = vexbase::WideToUtf8(account_);
  const std::optional<std::string> address = PortalPageAddress(*portal, page, vexbase::WideToUtf8(token_), account);
  if (!address) return;
  currentPage_ = vexbase::Utf8ToWide(*address);
  pageForLog_ = vexbase::Utf8ToWide(*PortalPageAddress(*portal, page, "", account));
  WriteLogLine(L"open " + pageForLog_);
  TakeOrder();
  LoadUrl(currentPage_);
  ++openings_;
}

void CEventDlg::LoadUrl(const std::wstring& address) {
  CWkeWebkitUI* view = WebView();
  if (!view) return;
  view->StopLoading();
  // The page speaks the client's language, read at each load so a
  // language the user switched to meanwhile is taken.
  view->SetLanguage(PortalLanguageTag(ClientLanguageIsEnglish()));
  view->LoadUrl(vexbase::WideToUtf8(address));
  loadedAddress_ = address;
}

void CEventDlg::TakeOrder() {
  KillTimer(GetHWND(), kEvhostPageRetryTimer);
  retryDue_ = false;
  retry_.Reset();
}

// A lost page is loaded again a few times, a pause between tries; a portal
// still down after them is left until the client's next order.
void CEventDlg::OnPageTroubles() {
  CWkeWebkitUI* view = WebView();
  if (!view) return;
  for (const PageTrouble& trouble : view->TakeTroubles()) {
    if (currentPage_.empty() || retryDue_) {
      LogTrouble(trouble, retryDue_ ? L"it is loaded again as due" : L"no page to load again");
      continue;
    }
    const std::optional<uint32_t> pause = retry_.NextPauseMs(vexbase::Clock().MonotonicMs());
    if (!pause) {
      LogTrouble(trouble, L"not loaded again after " + std::to_wstring(kPageRetryTries) +
                              L" tries: the client's next order loads it");
      continue;
    }
    LogTrouble(trouble, L"loaded again in " + std::to_wstring(*pause / 1000) + L" s (try " +
                            std::to_wstring(retry_.Tries()) + L" of " + std::to_wstring(kPageRetryTries) + L")");
    retryDue_ = SetTimer(GetHWND(), kEvhostPageRetryTimer, *pause, nullptr) != 0;
  }
}

void CEventDlg::LogTrouble(const PageTrouble& trouble, const std::wstring& outcome) {
  const std::wstring what = trouble.kind == PageTrouble::Kind::LoadFailed ? L"the page did not load"
                                                                         : L"the page's web process ended";
  WriteLogLine(what + L" (" + vexbase::Utf8ToWide(trouble.detail) + L"): " +
               (pageForLog_.empty() ? std::wstring(L"no page") : pageForLog_) + L"; " + outcome);
}

int CEventDlg::OnNewWindowUrl(void* self, const std::string& url) {
  auto* dialog = static_cast<CEventDlg*>(self);
  if (!dialog->host_ || !IsWindow(dialog->host_)) return 0;
  std::string bytes = url;
  COPYDATASTRUCT data{};
  data.dwData = EVHOST_COPYDATA_NEW_WINDOW;
  data.cbData = static_cast<DWORD>(bytes.size() + 1);
  data.lpData = bytes.data();
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(dialog->host_, WM_COPYDATA, static_cast<WPARAM>(VexHandleValue(dialog->GetHWND())),
                      reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kEvhostSendTimeoutMs, &answer);
  return 0;
}

int RunEventHost(int argc, const char* const* argv, WebEngineFactory engines) {
  const std::string value = GetCommandLineValue(argc, argv, "-h");
  if (value.empty()) return 0;
  const pid_t starter = getppid();
  if (!EndWithStarter(starter)) return 0;
  auto* dialog = new CEventDlg(std::move(engines), static_cast<DWORD>(starter));
  dialog->SetHostWindow(VexHandleFromValue(std::strtoull(value.c_str(), nullptr, 10)));
  if (!dialog->Create(nullptr, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return 0;
  }
  const HWND own = dialog->GetHWND();
  SetWindowLongW(own, GWL_STYLE, GetWindowLongW(own, GWL_STYLE) & ~static_cast<LONG>(WS_BORDER));
  if (IsWindow(own)) dialog->ShowWindow(true, false);
  DirectUICore::CPaintManagerUI::MessageLoop();
  return 0;
}
