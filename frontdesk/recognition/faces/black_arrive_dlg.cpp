/*
 * Pages through a person's arrivals by a strict exchange: SendQuery asks for the page in the page
 * box and disables the controls, and WM_UI_FACE_LIST later brings the result to OnFaceList, which
 * enables them and rebuilds the rows. The rows and the detail lookup read answer_, a pointer into
 * hublet's cache that the dialog does not own. The single instance lives until DestroyInstance,
 * since closing only hides it.
 */
#include "recognition/faces/black_arrive_dlg.h"

#include <hublet/face_list_page.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <cwchar>

#include "recognition/faces/black_list_detail_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace {

constexpr DWORD kBlackArriveStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

CBlackArriveDlg* g_blackArriveDlg = nullptr;

}  // namespace

UI_BEGIN_EVENT_TABLE(CBlackArriveDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"btnLookVideo", OnLookVideo)
UI_ON_NOTIFY(L"return", L"edBlackNum", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackBegin", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackPre", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackNext", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackEnd", OnPageButton)
UI_END_EVENT_TABLE()

CBlackArriveDlg::CBlackArriveDlg() : CAppWindow(kLayout, 255, false) {}

CBlackArriveDlg* CBlackArriveDlg::Instance() { return g_blackArriveDlg; }

CBlackArriveDlg* CBlackArriveDlg::OpenBlackArriveDlg(HWND owner) {
  // A window destroyed from outside takes the dialog with it.
  if (g_blackArriveDlg && !::IsWindow(g_blackArriveDlg->GetHWND())) DestroyInstance();
  // An existing dialog is returned as it is; `owner` matters only on creation.
  if (g_blackArriveDlg) return g_blackArriveDlg;
  auto* dialog = new CBlackArriveDlg();
  if (!dialog->Create(owner, LangText("STRING_FACE_HISTORY_FL").c_str(), kBlackArriveStyle, 0)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  g_blackArriveDlg = dialog;
  return dialog;
}

void CBlackArriveDlg::DestroyInstance() {
  CBlackArriveDlg* dialog = g_blackArriveDlg;
  // Cleared before the window is destroyed, so messages handled during DestroyWindow find no
  // instance. The context's handle is compared while the window can still be identified, and left
  // alone if it names another one.
  g_blackArriveDlg = nullptr;
  if (!dialog) return;
  AppContext* context = GetAppContext();
  if (context && context->hBlackArriveDlg == dialog->GetHWND()) context->hBlackArriveDlg = nullptr;
  if (::IsWindow(dialog->GetHWND())) ::DestroyWindow(dialog->GetHWND());
  delete dialog;
}

DirectUICore::CControlUI* CBlackArriveDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"BlackPic") == 0) return new CBlackPicUI();
  return nullptr;
}

void CBlackArriveDlg::Init() {
  pager_ = FaceListPager(pm_, pm_.GetRoot());
  list_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"listBlack"));
  if (AppContext* context = GetAppContext()) context->hBlackArriveDlg = GetHWND();
}

// Enabling also empties the list, so it belongs just before new rows are added. Disabling leaves
// the old rows on view while a request is out.
void CBlackArriveDlg::EnableControls(bool on) {
  if (on) EmptyFaceArrivalList(pm_, list_);
  if (list_) list_->SetEnabled(on);
  pager_.Enable(on);
}

void CBlackArriveDlg::SendQuery() {
  query_.page = pager_.TypedPage();
  if (HubletMain* main = GetMainPtr()) main->GetFaceList(&query_, nullptr);
  EnableControls(false);
}

void CBlackArriveDlg::OnPageButton(DirectUICore::TNotifyUI& msg) {
  // Steps count from the page last answered, not from what is typed in the box. Before the first
  // answer the typed page stands in, with a total of 0.
  const int current = answer_ ? answer_->nPageNo : pager_.TypedPage();
  const int total = answer_ ? answer_->nTotal : 0;
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  // ShowPage must come before SendQuery, which reads the page back through TypedPage.
  pager_.ShowPage(FaceListPager::PageFor(name, msg.type == L"return", current, total, pager_.TypedPage()));
  SendQuery();
}

void CBlackArriveDlg::OnFaceList(int code, LPARAM list) {
  ShowWindow(true);
  // Done before the code is checked, so a failed request also gives the controls back. It leaves
  // the list empty and answer_ on the previous page.
  EnableControls(true);
  if (code != 0) return;
  HubletMain* main = GetMainPtr();
  answer_ = main ? main->GetFaceListItem(list != 0 ? 1 : 0) : nullptr;
  if (!answer_) return;
  pager_.Set(FaceListPageCount(answer_->nTotal), answer_->nPageNo);
  for (const SdkFaceListItem& item : answer_->entries) AddRow(item);
}

void CBlackArriveDlg::AddRow(const SdkFaceListItem& item) {
  if (!list_) return;
  // The first row reads the layout and later ones reuse what the builder holds. The flag is set
  // only after a row was made, so a failed first attempt reads the layout again.
  DirectUICore::CControlUI* row = rowLayoutRead_ ? rowBuilder_.Create(this, &pm_) : rowBuilder_.Create(kRowLayout, this, &pm_);
  if (!row) return;
  rowLayoutRead_ = true;
  list_->Add(row);  // its controls are found by name once the row is in the list
  FillFaceArrivalRow(pm_, row, item);
}

// The button's user data is matched against the ids of the page on show. The detail window copies
// the item, so it does not depend on the cached page afterwards.
void CBlackArriveDlg::OnLookVideo(DirectUICore::TNotifyUI& msg) {
  if (!answer_ || !msg.sender) return;
  const std::wstring id = msg.sender->GetUserData();
  for (const SdkFaceListItem& item : answer_->entries) {
    if (FaceArrivalField(item.id, sizeof(item.id)) != id) continue;
    CBlackListDetailDlg::OpenBlackDetail(GetHWND(), item);
    return;
  }
}

LRESULT CBlackArriveDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_UI_FACE_LIST) {
    OnFaceList(static_cast<int>(wParam), lParam);
    return 0;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT CBlackArriveDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // The base handler is not called, so the window survives WM_CLOSE and can be shown again with
  // its state.
  handled = true;
  ShowWindow(false, false);
  return 0;
}
