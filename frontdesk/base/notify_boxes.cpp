/*
 * Passes box requests to the callbacks in one process-wide NotifyBoxes, and opens web pages on a
 * separate thread. Each box call tests its own callback and drops the request when that is empty.
 * For a page, OpenWebPage stores the address under a lock and starts OpenWebPageThread, which
 * copies it out under the same lock. A busy flag lets one opener run at a time.
 */
#include "base/notify_boxes.h"

#include <vexor/shell/shell.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace {

NotifyBoxes& BoxesSlot() {
  static NotifyBoxes boxes;
  return boxes;
}

std::mutex& WebAddressLock() {
  static std::mutex lock;
  return lock;
}

std::string& WebAddress() {
  static std::string address;
  return address;
}

std::atomic<int>& WebOpenerBusy() {
  static std::atomic<int> busy{0};
  return busy;
}

}  // namespace

void SetNotifyBoxes(NotifyBoxes boxes) { BoxesSlot() = std::move(boxes); }

void ShowNotifyMsg(const std::wstring& text, HWND parent, int type, int seconds) {
  if (BoxesSlot().notify) BoxesSlot().notify(text, parent, type, seconds);
}

void ShowNotifyMsgWithDetail(const NotifyWithDetail& box) {
  if (BoxesSlot().notifyWithDetail) BoxesSlot().notifyWithDetail(box);
}

void ShowNotifyMsgEx(const std::wstring& text, HWND parent) {
  if (BoxesSlot().notifyWithContent) BoxesSlot().notifyWithContent(text, parent);
}

int ShowModalNotifyMsg(HWND owner, const std::wstring& title, const std::wstring& text, int type) {
  return BoxesSlot().modalNotify ? BoxesSlot().modalNotify(owner, title, text, type) : 2;
}

void ShowMsgBox(const std::wstring& text, int type, HWND parent, int flag) {
  if (BoxesSlot().videoIdleBox) BoxesSlot().videoIdleBox(text, type, parent, flag);
}

void ShowRecordSusDlg(int kind, const std::wstring& path) {
  if (BoxesSlot().savedFile) BoxesSlot().savedFile(kind, path);
}

void ShowPushMsgTip(const PushTipMessage& message) {
  if (BoxesSlot().pushTip) BoxesSlot().pushTip(message);
}

void SetSharedWebAddress(const std::string& hostAndPath) {
  std::lock_guard<std::mutex> guard(WebAddressLock());
  WebAddress() = hostAndPath;
}

void OpenWebPageThread() {
  int expected = 0;
  // The exchange from 0 to 1 is one atomic step, so of two openers arriving together just one goes
  // on; the other returns without opening anything.
  if (!WebOpenerBusy().compare_exchange_strong(expected, 1)) return;
  std::string address;
  {
    // The lock covers only the copy, so a slow OpenUrl does not hold up SetSharedWebAddress on the
    // GUI thread.
    std::lock_guard<std::mutex> guard(WebAddressLock());
    address = WebAddress();
  }
  // Pages of the portal and the vendor's site are opened over TLS only; the
  // opener refuses anything that is not a plain web address.
  const std::string url = "https://" + address;
  // A failed first attempt is repeated once, and the second result is ignored.
  if (!vexshell::OpenUrl(url)) vexshell::OpenUrl(url);
  WebOpenerBusy() = 0;
}

void OpenWebPage(const std::string& hostAndPath) {
  SetSharedWebAddress(hostAndPath);
  // The thread takes no argument and reads the shared address, which is why that is set first.
  std::thread(OpenWebPageThread).detach();
}
