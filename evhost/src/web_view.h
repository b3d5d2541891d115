#pragma once
// The web view control of the event host's layout ("wkeWebkit"): a toolkit
// control that hands its page loads to a web engine behind a small
// interface, so the host works with the WebKitGTK engine on a display and
// with a recording engine in tests. The engine tells the control when a page
// asks for a new window; the control passes the address on through its
// new-URL callback on the GUI thread; a page it lost, likewise through its
// owner window.
#include <vexor/directui/control.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The page on show was lost: its load failed (the portal unreachable or
// answering an error) or the web process drawing it ended.
struct PageTrouble {
  enum class Kind { LoadFailed, WebProcessEnded };
  Kind kind = Kind::LoadFailed;
  std::string detail;  // what went wrong, for the log (no address)
};

class IWebEngine {
 public:
  virtual ~IWebEngine() = default;
  virtual void Load(const std::string& url) = 0;
  virtual void Stop() = 0;
  virtual void Reload() = 0;
  // The language the pages are asked in from the next load on (a language
  // tag, "zh-CN" or "en-US"): the view sends it as Accept-Language and
  // gives it to the page's script as navigator.language.
  virtual void SetLanguage(const std::string& tag) = 0;
  // Shows the page over `area` (client pixels) of `window`, following it
  // as it moves and resizes; an engine without a screen ignores it.
  virtual void Place(HWND /*window*/, const RECT& /*area*/) {}
  // Where the engine reports a page's new-window request (any thread: the
  // control moves it to the GUI thread).
  void SetNewWindowSink(std::function<void(const std::string&)> sink) { newWindow_ = std::move(sink); }
  // Where the engine reports a page it lost (any thread, as above).
  void SetTroubleSink(std::function<void(const PageTrouble&)> sink) { trouble_ = std::move(sink); }

 protected:
  std::function<void(const std::string&)> newWindow_;
  std::function<void(const PageTrouble&)> trouble_;
};

// Makes the engine of this process (set by the program's entry).
using WebEngineFactory = std::function<std::unique_ptr<IWebEngine>()>;

class CWkeWebkitUI : public DirectUICore::CControlUI {
 public:
  // The callback gets the address and the user value; its result goes back
  // to the engine (0: the host opens nothing itself).
  using NewUrlCallback = int (*)(void* user, const std::string& url);

  explicit CWkeWebkitUI(std::unique_ptr<IWebEngine> engine);
  ~CWkeWebkitUI() override;
  LPCWSTR GetClass() const override { return L"WkeWebkitUI"; }
  // The page follows the control's place in its window.
  void SetPos(RECT rc, bool needInvalidate = true) override;

  void SetNewUrlCallback(NewUrlCallback callback, void* user);
  void LoadUrl(const std::string& url);
  void SetLanguage(const std::string& tag);
  void StopLoading();
  void Reload();
  // Runs a new-window request that reached the GUI thread.
  void DeliverNewWindow(const std::string& url);
  // The troubles the engine reported since the last call (GUI thread).
  std::vector<PageTrouble> TakeTroubles();

 private:
  std::unique_ptr<IWebEngine> engine_;
  NewUrlCallback callback_ = nullptr;
  void* user_ = nullptr;
  std::mutex troublesMutex_;
  std::vector<PageTrouble> troubles_;
};

// A new-window address posted to the window that owns the web view (lParam:
// a heap std::string the receiver deletes).
inline constexpr UINT WM_EVHOST_NEW_WINDOW = WM_USER + 370;
// Posted to the same window when the engine reported a trouble; it carries
// nothing: the receiver takes the troubles from the control.
inline constexpr UINT WM_EVHOST_PAGE_TROUBLE = WM_USER + 371;
