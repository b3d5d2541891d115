/*
 * Backs the dialog interface with a real but bare window, so that a page's placing, showing and
 * closing act on a live handle while the noted calls go to the caller's list. GetInstance has to
 * come first: until it has made the window, BringToFront, ShowAt and Close do nothing. After
 * Close, the next GetInstance makes a new window.
 */
#pragma once
// An online check dialog for the tests of the pages that open it: it keeps
// a plain pop-up of its own, 760 x 600, and notes each request as a line
// ("CDlgOnlineCheck.BeginCheck 101 1").
#include <vexor/win32/windows.h>

#include <algorithm>
#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <functional>
#include <string>
#include <vector>

#include "base/online_check_dialog.h"

class RecordingOnlineCheckDialog : public OnlineCheckDialog {
 public:
  static constexpr SIZE kSize{760, 600};
  // The list is borrowed: it must not be null and must outlive the dialog.
  explicit RecordingOnlineCheckDialog(std::vector<std::string>* lines) : lines_(lines) {}
  ~RecordingOnlineCheckDialog() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  HWND GetInstance() override {
    // Noted only when a window is made, so repeated calls on a live one add no line.
    if (!window_ || !IsWindow(window_)) {
      // Made without WS_VISIBLE: it stays hidden until ShowAt.
      window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, kSize.cx, kSize.cy, nullptr, nullptr,
                                nullptr, nullptr);
      Note("CDlgOnlineCheck.GetInstance");
    }
    return window_;
  }
  HWND Window() const override { return window_ && IsWindow(window_) ? window_ : nullptr; }
  void BringToFront() override {
    if (!Window()) return;
    Note("CDlgOnlineCheck.BringToFront");
    SetForegroundWindow(window_);
  }
  void ResetAssignee(int storeId) override { Note("CDlgOnlineCheck.ResetAssignee " + std::to_string(storeId)); }
  void FillStoreList(const std::vector<SdkExamNameItem>& stores) override {
    Note("CDlgOnlineCheck.FillStoreList " + std::to_string(stores.size()));
  }
  void BeginCheck(const SdkStoreInfo& store, int mode) override {
    Note("CDlgOnlineCheck.BeginCheck " + std::to_string(store.nStoreId) + " " + std::to_string(mode));
  }
  SIZE Size() const override { return kSize; }
  void ShowAt(POINT topLeft) override {
    if (!Window()) return;
    SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
  }
  void SetClosedHandler(std::function<void()> handler) override { closed_ = std::move(handler); }
  void Close() override {
    if (!Window()) return;
    DestroyWindow(window_);
    // Cleared before the handler runs, so a handler that asks for Window() gets null and may open
    // a new one.
    window_ = nullptr;
    if (closed_) closed_();
  }

 private:
  void Note(const std::string& line) { lines_->push_back(line); }

  std::vector<std::string>* lines_;
  HWND window_ = nullptr;
  std::function<void()> closed_;
};
