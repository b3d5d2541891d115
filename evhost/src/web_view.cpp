/*
 * Forwards page orders to the engine, or does nothing without one, and brings the engine's reports
 * to the owner window. A new-window address is posted as a heap string and returns through
 * DeliverNewWindow to the callback; a trouble waits in a locked list until TakeTroubles fetches
 * it.
 */
#include "web_view.h"

#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <utility>

CWkeWebkitUI::CWkeWebkitUI(std::unique_ptr<IWebEngine> engine) : engine_(std::move(engine)) {
  if (!engine_) return;
  engine_->SetNewWindowSink([this](const std::string& url) {
    HWND owner = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    auto* text = new std::string(url);
    // A posted string belongs to the receiver; if it could not be posted, it is freed here.
    if (!owner || !PostMessageW(owner, WM_EVHOST_NEW_WINDOW, 0, reinterpret_cast<LPARAM>(text))) delete text;
  });
  engine_->SetTroubleSink([this](const PageTrouble& trouble) {
    {
      // Stored before the message is posted, so the receiver finds it in the list.
      std::lock_guard<std::mutex> lock(troublesMutex_);
      troubles_.push_back(trouble);
    }
    HWND owner = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    if (owner) PostMessageW(owner, WM_EVHOST_PAGE_TROUBLE, 0, 0);
  });
}

CWkeWebkitUI::~CWkeWebkitUI() {
  if (!engine_) return;
  // The sinks capture this, and engine_, declared first, is destroyed after the list and its
  // mutex.
  engine_->SetNewWindowSink(nullptr);
  engine_->SetTroubleSink(nullptr);
}

std::vector<PageTrouble> CWkeWebkitUI::TakeTroubles() {
  std::lock_guard<std::mutex> lock(troublesMutex_);
  return std::exchange(troubles_, {});
}

void CWkeWebkitUI::SetNewUrlCallback(NewUrlCallback callback, void* user) {
  callback_ = callback;
  user_ = user;
}

void CWkeWebkitUI::LoadUrl(const std::string& url) {
  if (engine_) engine_->Load(url);
}

void CWkeWebkitUI::SetLanguage(const std::string& tag) {
  if (engine_) engine_->SetLanguage(tag);
}

void CWkeWebkitUI::StopLoading() {
  if (engine_) engine_->Stop();
}

void CWkeWebkitUI::Reload() {
  if (engine_) engine_->Reload();
}

void CWkeWebkitUI::SetPos(RECT rc, bool needInvalidate) {
  DirectUICore::CControlUI::SetPos(rc, needInvalidate);
  HWND owner = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
  if (engine_ && owner) engine_->Place(owner, GetPos());
}

void CWkeWebkitUI::DeliverNewWindow(const std::string& url) {
  if (callback_) callback_(user_, url);
}
