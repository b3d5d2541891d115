#include "web_view.h"

#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

CWkeWebkitUI::CWkeWebkitUI(std::unique_ptr<IWebEngine> engine) : engine_(std::move(engine)) {
  if (!engine_) return;
  engine_->SetNewWindowSink([this](const std::string& url) {
    HWND owner = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    auto* text = new std::string(url);
    if (!owner || !PostMessageW(owner, WM_EVHOST_NEW_WINDOW, 0, reinterpret_cast<LPARAM>(text))) delete text;
  });
}

CWkeWebkitUI::~CWkeWebkitUI() {
  if (engine_) engine_->SetNewWindowSink(nullptr);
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
