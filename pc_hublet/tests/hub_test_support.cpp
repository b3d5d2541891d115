/*
 * Records what the code under test sends out and lets a test wait for it. A relay window logs
 * messages from WM_USER up, and a probe module logs the driver events it handles; both append
 * under a mutex and hand out copies. Posted messages reach the test thread's windows only while it
 * pumps, so PumpUntil pumps before each look at its condition. InFreshProcess re-runs the current
 * test in a child and turns the failures of its body into an exit code.
 */
#include "hub_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/headless.h>

#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"

namespace hubtest {

RelayWindow::RelayWindow() {
  // The initializer of the static runs once, so later relay windows reuse the class; registering
  // the same name again would fail.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &RelayWindow::Proc;
    wc.lpszClassName = L"HubRelay";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindowExW(0, L"HubRelay", L"relay", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, this);
}

RelayWindow::~RelayWindow() { DestroyWindow(hwnd_); }

LRESULT RelayWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return TRUE;
  }
  // Null until WM_NCCREATE has stored the `this` passed to CreateWindowExW; messages before that
  // go to DefWindowProcW.
  auto* self = reinterpret_cast<RelayWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg >= WM_USER) {
    {
      // The lock ends before onMessage runs, so a handler may call All() or Count() without
      // locking the non-recursive mutex twice.
      std::lock_guard lock(self->mutex_);
      self->seen_.push_back({msg, wParam, lParam, GetCurrentThreadId()});
    }
    // Without a handler the reply depends on the message: WM_USER (0x400) answers 0x401.
    return self->onMessage ? self->onMessage(msg, wParam, lParam) : static_cast<LRESULT>(msg) + 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::vector<Received> RelayWindow::All() {
  std::lock_guard lock(mutex_);
  return seen_;
}

size_t RelayWindow::Count(UINT msg) {
  size_t count = 0;
  for (const Received& r : All()) count += r.msg == msg;
  return count;
}

ProbeModule::ProbeModule(std::vector<int> ids) {
  for (int id : ids) RegisterEvent(id, &ProbeModule::Handled);
}

ProbeModule::~ProbeModule() {
  if (CMsgDriverWnd::ExistingWindow()) CMsgDriverWnd::GetInstance()->RemoveModule(this);
}

int ProbeModule::OnEvent(int eventId, void* data, void* extra) {
  if (HasEvent(eventId)) {
    // Runs before the lock is taken, so `inspect` may call Calls(), which does not list the
    // current call yet.
    if (inspect) inspect(eventId, data, extra);
    std::lock_guard lock(mutex_);
    // A non-null `data` must point to at least four readable bytes.
    calls_.push_back({eventId, data, extra, GetCurrentThreadId(), data ? *static_cast<int32_t*>(data) : -1});
  }
  return CDispEvent::OnEvent(eventId, data, extra);
}

std::vector<ProbeCall> ProbeModule::Calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<int> ProbeModule::Ids() {
  std::vector<int> ids;
  for (const ProbeCall& call : Calls()) ids.push_back(call.id);
  return ids;
}

void JoinDriver(ProbeModule* probe) {
  GetMainManager();
  CMsgDriverWnd::GetInstance()->AddModule(probe);
}

HWND DriverWindow() { return CMsgDriverWnd::GetInstance()->Window(); }

void SwapModule(CDispEvent* from, CDispEvent* to) {
  CMsgDriverWnd* driver = CMsgDriverWnd::GetInstance();
  std::vector<CDispEvent*> modules;
  for (size_t i = 0; i < driver->ModuleCount(); ++i) modules.push_back(driver->ModuleAt(i));
  for (CDispEvent* module : modules) driver->RemoveModule(module);
  // A module is listed once: `to` leaves any place it had.
  std::erase(modules, to);
  // With modules A, B, C, swapping B for C first erases C, leaving A, B, and then gives A, C.
  const auto at = from ? std::find(modules.begin(), modules.end(), from) : modules.end();
  if (at != modules.end()) {
    *at = to;
  } else {
    modules.push_back(to);
  }
  for (CDispEvent* module : modules) driver->AddModule(module);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  return vextest::WaitUntil(
      [&] {
        vexwin32::headless::PumpUntilIdle();
        return condition();
      },
      timeoutMs);
}

int PumpIdle() { return vexwin32::headless::PumpUntilIdle(); }

int TakeDrainMessages() {
  int count = 0;
  MSG msg;
  while (PeekMessageW(&msg, DriverWindow(), WM_HUB_DRAIN_QUEUE, WM_HUB_DRAIN_QUEUE, PM_REMOVE)) ++count;
  return count;
}

namespace {

// The child's failures go where the parent shows them: its own report is not
// printed, only what it writes to its error output.
void TellFailuresOnStderr() {
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed())
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(), part.message());
  }
}

}  // namespace

void InFreshProcess(const std::function<void()>& body) {
  // A re-executed program, not a forked copy: a fork would inherit what
  // the earlier tests of this process created.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An ASSERT in `body` leaves only `body`, so the report and exit code still follow. _Exit skips
  // static destructors and need not flush, hence the explicit fflush. What `body` changes stays in
  // the child.
  EXPECT_EXIT(
      {
        body();
        TellFailuresOnStderr();
        std::fflush(nullptr);
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace hubtest
