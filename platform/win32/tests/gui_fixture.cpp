/*
 * Gives the tests a window class that logs what reaches it and a thread that runs code on request.
 * A recorder pointer travels through the creation parameter into the window's user data, where the
 * procedure finds it for later messages. The GUI thread creates a control window before its
 * constructor returns, runs work sent to that window, and leaves its loop once the destructor's
 * WM_CLOSE is handled.
 */
#include "gui_fixture.h"

#include <algorithm>

namespace win32test {

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return TRUE;
  }
  // The pointer is null until WM_NCCREATE has stored it, so earlier messages go unrecorded to the
  // default procedure.
  if (recorder && (msg >= WM_USER || std::count(recorder->also.begin(), recorder->also.end(), msg))) {
    recorder->Add(msg, wParam, lParam);
    if (msg >= WM_USER) return recorder->onUser ? recorder->onUser(hwnd, msg, wParam, lParam) : wParam + 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterRecorderClass() {
  static bool done = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = L"Recorder";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)done;
}

HWND CreateRecorder(Recorder* recorder, DWORD style, HWND parent, int x, int y, int w, int h) {
  RegisterRecorderClass();
  return CreateWindowExW(0, L"Recorder", L"recorder", style, x, y, w, h, parent, nullptr, nullptr, recorder);
}

namespace {

constexpr UINT kRunWork = WM_APP + 1;

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRunWork) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    // Makes GetMessageW return 0, which ends the loop and lets the destructor's join finish.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

GuiThread::GuiThread() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = L"TestControl";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  thread_ = std::thread([this] {
    HWND control = CreateWindowExW(0, L"TestControl", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    {
      std::lock_guard lock(mutex_);
      control_ = control;
      threadId_ = GetCurrentThreadId();
    }
    ready_.notify_all();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  });
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return control_ != nullptr; });
}

GuiThread::~GuiThread() {
  PostMessageW(control_, WM_CLOSE, 0, 0);
  thread_.join();
}

void GuiThread::Run(const std::function<void()>& work) {
  // Passing the address of work is enough, since SendMessageW returns after the handler has run
  // it.
  SendMessageW(control_, kRunWork, 0, reinterpret_cast<LPARAM>(&work));
}

}  // namespace win32test
