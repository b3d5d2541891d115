/*
 * Sends the ids of the live devices once per period, with two threads passing one answer through a
 * shared slot. Run, on the worker, calls AskGuiThread, which posts a message to a hidden window
 * and waits; GuiProc then runs CollectOnGuiThread on the thread that created the window, which
 * fills answer_ and wakes the worker. mutex_ guards the slot, its flags and running_, and the
 * sources are called without it.
 */
#include "devices/device_view.h"

#include <corekit/common_func.h>
#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include <algorithm>

namespace {

constexpr UINT kCollectViewingIds = WM_APP + 0x61;

CDeviceView::Sources HubletViewingSources() {
  CDeviceView::Sources sources;
  sources.mayView = [] {
    HubletLogin* login = GetLoginPtr();
    return login && login->HasRight(CDeviceView::kDeviceViewRight) != 0;
  };
  sources.liveDeviceIds = [] {
    std::vector<int32_t> ids;
    if (HubletQzSdk* player = GetQzSdkPtr()) player->GetLiveDeviceIds(&ids);
    return ids;
  };
  sources.sendViewing = [](const std::string& text) {
    if (HubletDevice* device = GetDevicePtr()) device->GetDevicesViewing(text);
  };
  return sources;
}

}  // namespace

CDeviceView::CDeviceView() : CDeviceView(HubletViewingSources()) {}

CDeviceView::CDeviceView(Sources sources) : apThread(kPeriodMs), sources_(std::move(sources)) {
  const Sources defaults = HubletViewingSources();
  // Calling an empty std::function throws, so each gap is filled here and the later calls need no
  // check.
  if (!sources_.mayView) sources_.mayView = defaults.mayView;
  if (!sources_.liveDeviceIds) sources_.liveDeviceIds = defaults.liveDeviceIds;
  if (!sources_.sendViewing) sources_.sendViewing = defaults.sendViewing;
  gui_ = CreateWindowExW(0, L"Static", L"CDeviceView", WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  if (gui_) {
    // The pointer is stored before the window procedure is replaced, so GuiProc finds the view
    // from its first message on.
    SetWindowLongPtrW(gui_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(gui_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDeviceView::GuiProc));
  }
  // Started last, because the worker reads gui_ and sources_.
  Start();
}

CDeviceView::~CDeviceView() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker may be waiting for an answer this thread cannot give while it is in here, so the
    // flag and the wake-up have to come before Stop.
    running_ = false;
  }
  answered_.notify_all();
  Stop();
  if (gui_) DestroyWindow(gui_);
}

std::string CDeviceView::ViewingText(std::vector<int32_t> ids) {
  // unique drops adjacent duplicates only, hence the sort first: 7, 3, 7 becomes "3,7". No ids
  // give an empty text.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::string text;
  for (int32_t id : ids) text += CommonFunc::GetInstance()->Int2string(id) + ",";
  if (!text.empty()) text.pop_back();
  return text;
}

LRESULT CALLBACK CDeviceView::GuiProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kCollectViewingIds) {
    if (auto* view = reinterpret_cast<CDeviceView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) view->CollectOnGuiThread();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CDeviceView::CollectOnGuiThread() {
  std::string text;
  // Without the right the text stays empty but is still delivered, so the worker wakes up and Run
  // sends nothing.
  if (sources_.mayView()) text = ViewingText(sources_.liveDeviceIds());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nobody is waiting any more, so a late message must not leave an answer behind.
    if (!asked_) return;
    answer_ = std::move(text);
    haveAnswer_ = true;
  }
  answered_.notify_all();
}

bool CDeviceView::AskGuiThread(std::string* text) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_ || !gui_) return false;
  asked_ = true;
  haveAnswer_ = false;
  // Posting does not wait for the GUI thread, so the lock can stay held; the handler gets it once
  // the wait below releases it.
  if (!PostMessageW(gui_, kCollectViewingIds, 0, 0)) {
    asked_ = false;
    return false;
  }
  answered_.wait(lock, [this] { return haveAnswer_ || !running_; });
  asked_ = false;
  if (!haveAnswer_) return false;
  *text = std::move(answer_);
  return true;
}

void CDeviceView::Run() {
  while (!WaitForStop()) {
    std::string text;
    if (!AskGuiThread(&text)) {
      // False can also mean a missing window or a failed post. Those are tried again in the next
      // period, and only a stop ends the loop.
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) return;
      continue;
    }
    if (!text.empty()) sources_.sendViewing(text);
  }
}
