/*
 * Pages through the recorded arrivals of one plate in a single reusable window. RequestArrivals
 * fills the query and sends page 1; the pager handlers change the page box and send again through
 * RequestPage, which locks the paging controls. The answer comes back to OnCarList, which unlocks
 * them, shows the window and lets ShowArriveList rebuild rows and pager from list 1. The page box
 * is the source of the page number, so it has to be written before RequestPage runs. The object
 * lives in one global pointer and is deleted by Destroy.
 */
#include "recognition/plates/car_arrive_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "recognition/plates/car_detail_dlg.h"
#include "recognition/plates/car_license_rows.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"

namespace {

constexpr DWORD kCarArriveStyle = 0x80CC0000;
constexpr DWORD kCarArriveExStyle = 0x100;
constexpr int kCarArrivePageSize = 20;
// UpdatePager pairs these names by index with its enabled[] array, so the order (two back buttons,
// then two forward ones) must match there.
constexpr const wchar_t* kCarArrivePager[] = {L"btnCarBegin", L"btnCarPre", L"btnCarNext", L"btnCarEnd"};

CCarArriveDlg* g_carArriveDlg = nullptr;

}  // namespace

UI_BEGIN_EVENT_TABLE(CCarArriveDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnHide)
UI_ON_NOTIFY(L"click", L"btnOk", OnHide)
UI_ON_NOTIFY(L"return", L"edCarNum", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarBegin", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarPre", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarNext", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarEnd", OnPageCommand)
UI_ON_NOTIFY(L"click", L"btnCarVideo", OnBtnCarVideo)
UI_ON_MESSAGE(WM_UI_CAR_LIST, OnCarList)
UI_END_EVENT_TABLE()

CCarArriveDlg::CCarArriveDlg() : CAppWindow(kLayout, 255, false), rows_(std::make_unique<DirectUICore::CDialogBuilder>()) {}

CCarArriveDlg::~CCarArriveDlg() {
  AppContext* context = GetAppContext();
  // The shared handle is cleared only while it still names this window, so a handle stored by
  // another window survives.
  if (context && context->hCarArriveDlg && context->hCarArriveDlg == GetHWND()) context->hCarArriveDlg = nullptr;
}

CCarArriveDlg* CCarArriveDlg::GetInstance() { return g_carArriveDlg; }

CCarArriveDlg* CCarArriveDlg::ShowCarArrive(HWND parent) {
  // An object whose window has already gone is of no more use, so it is deleted here and a new one
  // is made below.
  if (g_carArriveDlg && !::IsWindow(g_carArriveDlg->GetHWND())) Destroy();
  if (g_carArriveDlg) return g_carArriveDlg;
  auto* dialog = new CCarArriveDlg();
  // The global is set only after Create succeeds, so a failed attempt leaves nothing behind and
  // the next call tries again.
  if (!dialog->Create(parent, LangText("STRING_FACE_HISTORY_FL").c_str(), kCarArriveStyle, kCarArriveExStyle)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  g_carArriveDlg = dialog;
  return dialog;
}

void CCarArriveDlg::Destroy() {
  CCarArriveDlg* dialog = g_carArriveDlg;
  // The global is cleared first, so code that runs while the window is being destroyed gets null
  // from GetInstance instead of a dying object.
  g_carArriveDlg = nullptr;
  if (!dialog) return;
  if (::IsWindow(dialog->GetHWND())) ::DestroyWindow(dialog->GetHWND());
  delete dialog;
}

DirectUICore::CControlUI* CCarArriveDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  return nullptr;
}

void CCarArriveDlg::Init() {
  if (AppContext* context = GetAppContext()) context->hCarArriveDlg = GetHWND();
}

LRESULT CCarArriveDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Marking WM_CLOSE as handled keeps it from the default processing, which would destroy the
  // window; it is only hidden and can be shown again.
  handled = true;
  ShowWindow(false, false);
  return 0;
}

void CCarArriveDlg::RequestArrivals(const SdkCheliuRecordInfo& record) {
  query_ = SdkCheliuListParam{};
  query_.limit = kCarArrivePageSize;
  query_.page = 1;
  vexbase::CopyToField(vexbase::FieldText(record.id), query_.id, sizeof(query_.id));
  query_.store_id = record.store_id;
  query_.haveCarPlate = 2;
  vexbase::CopyToField(vexbase::FieldText(record.szCarPlate), query_.szCarPlate, sizeof(query_.szCarPlate));
  query_.list_index = 1;
  // RequestPage takes the page from this box and overwrites query_.page, so a number left from an
  // earlier plate must be replaced first.
  if (DirectUICore::CControlUI* number = FindControl(L"edCarNum")) number->SetText(L"1");
  RequestPage();
}

void CCarArriveDlg::EnablePaging(bool on) {
  for (const wchar_t* name : {L"listCar", L"edCarNum", L"btnCarBegin", L"btnCarPre", L"btnCarNext", L"btnCarEnd"}) {
    if (DirectUICore::CControlUI* control = FindControl(name)) control->SetEnabled(on);
  }
}

void CCarArriveDlg::RequestPage() {
  DirectUICore::CControlUI* number = FindControl(L"edCarNum");
  // Text without leading digits reads as page 0; without the box the request falls back to page 1.
  query_.page = number ? static_cast<int32_t>(std::wcstol(number->GetText().c_str(), nullptr, 10)) : 1;
  if (HubletMain* main = GetMainPtr()) main->GetCheliuList(&query_, nullptr);
  EnablePaging(false);
}

void CCarArriveDlg::OnPageCommand(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* number = FindControl(L"edCarNum");
  if (!msg.sender || !number) return;
  int page = static_cast<int>(std::wcstol(number->GetText().c_str(), nullptr, 10));
  const std::wstring name = msg.sender->GetName();
  if (name == L"btnCarBegin") {
    page = 1;
  } else if (name == L"btnCarPre") {
    page -= 1;
  } else if (name == L"btnCarNext") {
    page += 1;
  } else if (name == L"btnCarEnd") {
    page = totalPages_;
  } else {
    // This is the Return key in the page box: a typed page is capped at the last one, so 9 typed
    // with 5 pages becomes 5.
    page = std::min(page, totalPages_);
  }
  number->SetText(std::to_wstring(page));
  RequestPage();
}

LRESULT CCarArriveDlg::OnCarList(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (auto* list = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"listCar"))) list->RemoveAll();
  // Unlocking comes before ShowArriveList, because UpdatePager then switches off the arrows that
  // lead nowhere; the other order would leave them enabled.
  EnablePaging(true);
  ShowWindow(true);
  if (wParam != 0) {
    AppContext* context = GetAppContext();
    ShowNotifyMsg(LangText("STRING_CAR_LIST_FAIL"), context ? context->hMainWnd : nullptr);
    return 0;
  }
  ShowArriveList();
  return 0;
}

void CCarArriveDlg::UpdatePager(int total, int page) {
  if (DirectUICore::CControlUI* number = FindControl(L"edCarNum")) number->SetText(std::to_wstring(page));
  if (DirectUICore::CControlUI* pages = FindControl(L"lbCarTotalPage"))
    pages->SetText(total == 0 ? std::wstring() : std::to_wstring(total));
  const bool none = total < 1;
  // On page 1 of 5 the back pair is off and the forward pair on; with no pages the four buttons
  // are off.
  const bool back = !none && page != 1;
  const bool forward = !none && page != total;
  const bool enabled[] = {back, back, forward, forward};
  for (int i = 0; i < 4; ++i) {
    if (DirectUICore::CControlUI* button = FindControl(kCarArrivePager[i])) button->SetEnabled(enabled[i]);
  }
}

void CCarArriveDlg::ShowArriveList() {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  SdkCheliuListPage paging{};
  std::vector<SdkCheliuRecordInfo> records;
  main->GetCheliuListData(&paging, &records, 1);
  if (records.empty()) return;
  const int page = paging.page == 0 ? 1 : paging.page;
  // A limit of zero is replaced by the page size, which also keeps the division below from
  // dividing by zero.
  const int limit = paging.limit == 0 ? kCarArrivePageSize : paging.limit;
  // Rounds up: 41 arrivals at 20 a page give (41 + 19) / 20 = 3 pages.
  totalPages_ = (paging.count + limit - 1) / limit;
  UpdatePager(totalPages_, page);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"listCar"));
  for (size_t i = 0; i < records.size(); ++i)
    carlicense::AddCarRow(list, *rows_, rowsParsed_, this, records[i], {}, static_cast<int>(i),
                          carlicense::CarRowKind::kArrivals);
}

void CCarArriveDlg::OnBtnCarVideo(DirectUICore::TNotifyUI& msg) {
  HubletMain* main = GetMainPtr();
  if (!msg.sender || !main) return;
  std::vector<SdkCheliuRecordInfo> records;
  main->GetCheliuListData(nullptr, &records, 1);
  // The button's tag is the index into list 1, which is fetched again here; an index past its end
  // is ignored.
  const uint64_t index = msg.sender->GetTag();
  if (index < records.size()) CCarDetailDlg::ShowCarDetail(GetHWND(), records[static_cast<size_t>(index)]);
}
