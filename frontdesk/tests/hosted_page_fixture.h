#pragma once
// End-to-end fixtures of an app-centre page: the page hosted in a popup of
// its own, which takes the main window's answers (the relay's messages) for
// the test and gives them back when the page goes.
#include <gtest/gtest.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "base/app_context.h"
#include "ui/base_page.h"

// `Fixture` is the end-to-end fixture the page runs over.
template <class Page, class Fixture>
class HostedPageTest : public Fixture {
 protected:
  static constexpr int kHostWidth = 1400;
  static constexpr int kHostHeight = 900;

  // The popup with one vertical layout named `placeName` for the page.
  void OpenHostWindow(const std::wstring& placeName, DirectUICore::CContainerUI** place, int height = kHostHeight) {
    host_ = new DirectUICore::CAppWindow(L"<Window size=\"" + std::to_wstring(kHostWidth) + L"," +
                                         std::to_wstring(height) + L"\"><VerticalLayout name=\"" + placeName +
                                         L"\"/></Window>");
    ASSERT_TRUE(host_->Create(nullptr, L"app centre", WS_POPUP, 0, 0, 0, kHostWidth, height));
    host_->ShowWindow(true);
    *place = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(placeName.c_str()));
    ASSERT_NE(*place, nullptr);
  }
  // The main window's answers go to the popup until the page is closed.
  void TakeTheMainWindowsAnswers() {
    mainWindow_ = GetAppContext()->hMainWnd;
    GetAppContext()->hMainWnd = host_->GetHWND();
  }
  // Unhosts and deletes the page, gives the main window its answers back
  // and destroys the popup; nothing when no page was hosted.
  void CloseHostedPage() {
    if (page_ && host_) UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    if (AppContext* context = GetAppContext(); context && mainWindow_) context->hMainWnd = mainWindow_;
    mainWindow_ = nullptr;
    if (host_) DestroyWindow(host_->GetHWND());
    host_ = nullptr;
  }
  void TearDown() override {
    CloseHostedPage();
    Fixture::TearDown();
  }

  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<Page> page_;
  HWND mainWindow_ = nullptr;
};
