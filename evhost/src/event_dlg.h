#pragma once
// The event host's window: one borderless window around the web view,
// made a child of the client's host window. It takes the client's orders
// (7777) and the account, the token and a requested address (WM_COPYDATA)
// only as messages sent by the process that started it, opens the
// portal's pages and hands a page's new-window address back to the client.
#include <vexor/directui/app_window.h>

#include <string>

#include "page_retry.h"
#include "web_view.h"

inline constexpr UINT WM_EVHOST_COMMAND = 7777;
inline constexpr ULONG_PTR EVHOST_COPYDATA_OPEN_URL = 2;
inline constexpr ULONG_PTR EVHOST_COPYDATA_ACCOUNT = 3;
inline constexpr ULONG_PTR EVHOST_COPYDATA_TOKEN = 4;
inline constexpr ULONG_PTR EVHOST_COPYDATA_NEW_WINDOW = 36;
// How long a send to the client may wait for its answer.
inline constexpr UINT kEvhostSendTimeoutMs = 5000;
// How soon an announcement the client did not answer is sent again.
inline constexpr UINT kEvhostAnnounceRetryMs = 1000;

class CEventDlg : public DirectUICore::CAppWindow {
 public:
  CEventDlg(WebEngineFactory engines, DWORD starterPid);

  void SetHostWindow(HWND host) { host_ = host; }
  HWND HostWindow() const { return host_; }
  const std::wstring& RequestedUrl() const { return requestedUrl_; }
  const std::wstring& CurrentPageAddress() const { return currentPage_; }
  int Openings() const { return openings_; }

  virtual LRESULT OnHostCommand(WPARAM command, LPARAM argument);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CEventDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  static int OnNewWindowUrl(void* self, const std::string& url);
  bool FromStarter() const;
  bool AnnounceToHost();
  void AttachToHost(HWND host);
  void OnCopyData(const COPYDATASTRUCT* data);
  void OpenPage(int page);
  void LoadUrl(const std::wstring& address);
  // A client's order: a try pending for a lost page gives way to it.
  void TakeOrder();
  void OnPageTroubles();
  void LogTrouble(const PageTrouble& trouble, const std::wstring& outcome);
  CWkeWebkitUI* WebView() const;

  HWND host_ = nullptr;
  std::wstring requestedUrl_;
  std::wstring account_;
  std::wstring token_;
  std::wstring currentPage_;
  std::wstring loadedAddress_;
  std::wstring pageForLog_;  // the page on show, the token left out
  PageRetry retry_;
  bool retryDue_ = false;  // the retry timer runs
  int openings_ = 0;
  WebEngineFactory engines_;
  DWORD starterPid_ = 0;
};

// The program: "-h <window>" (else it ends at once), the window, the loop.
// The exit code (0).
int RunEventHost(int argc, const char* const* argv, WebEngineFactory engines);
