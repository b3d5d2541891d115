/*
 * Plan changes reach this page through the listener slot of StoreKeepData, and the page rebuilds
 * or trims its cells and passes added and removed plans on to the plan editor if one exists.
 * Clicks go the other way: the plan id is read from the sender's tag, the pictures come from
 * StoreKeepData, and ShowPicturePage fills the detail view. The pair shownPlan_ and shownPage_
 * holds the paging position, and both are 0 while the overview is up. InitPage has to run first,
 * since it finds the controls and registers the listener.
 */
#include "alarms/store_keep_page.h"

#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_main.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>

#include <string>

#include "alarms/store_keep_set_dlg.h"
#include "base/notify_boxes.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace {

DirectUICore::CControlUI* StoreKeepPageSub(DirectUICore::CControlUI* cell, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(cell);
  return container ? container->FindSubControl(name) : nullptr;
}

// The capacity bounds the read of a fixed-size record field. Callers pass sizeof of the array
// member itself; with a plain pointer it would give the pointer's size.
std::wstring StoreKeepPageText(const char* field, size_t capacity) {
  return vexbase::Utf8ToWide(vexbase::FieldText(field, capacity));
}

// Builds the cells of the page with its own tiles.
class StoreKeepCellCallback : public DirectUICore::IDialogBuilderCallback {
 public:
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreatePictureTile(className); }
};

}  // namespace

// KeepPic and KeepDetailPic are also looked up by name when cells are filled, so a renamed control
// must be changed in the layout, here and there.
UI_BEGIN_EVENT_TABLE(CStoreKeep_AppPage, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"KeepPic", OnPlanPicClick)
UI_ON_NOTIFY(L"click", L"KeepDetailPic", OnDetailPicClick)
UI_ON_NOTIFY(L"click", L"BtnPreMotionPage", OnPrePage)
UI_ON_NOTIFY(L"click", L"BtnNextMotionPage", OnNextPage)
UI_ON_NOTIFY(L"click", L"BtnReturnList", OnReturnList)
UI_ON_NOTIFY(L"click", L"BtnSetStoreKeep", OnSetStoreKeep)
UI_END_EVENT_TABLE()

CStoreKeep_AppPage::~CStoreKeep_AppPage() {
  // There is one listener slot, so it is emptied only while it still points here; a page
  // registered later keeps its place.
  if (StoreKeepData::GetInstance()->Listener() == this) StoreKeepData::GetInstance()->SetListener(nullptr);
}

DirectUICore::CControlUI* CStoreKeep_AppPage::CreateControl(LPCWSTR className) { return CreatePictureTile(className); }

void CStoreKeep_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                  DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (root) {
    planTile_ = dynamic_cast<DirectUICore::CContainerUI*>(root->FindSubControl(L"PlanTile"));
    detailTile_ = dynamic_cast<DirectUICore::CContainerUI*>(root->FindSubControl(L"DetailTile"));
    overview_ = root->FindSubControl(L"KeepPlanPage");
    detail_ = root->FindSubControl(L"KeepDetailPage");
    pageLabel_ = root->FindSubControl(L"LbMotionPage");
  }
  // Registered before the plan list is requested, so that the page is already listening when the
  // plans arrive.
  StoreKeepData::GetInstance()->SetListener(this);
  if (HubletMain* main = GetMainPtr()) main->GetPlanList();
}

HWND CStoreKeep_AppPage::PageWindow() const { return m_pOwner ? m_pOwner->GetHWND() : nullptr; }

void CStoreKeep_AppPage::AddPlanCell(const StoreKeepEntry& entry) {
  if (!planTile_) return;
  StoreKeepCellCallback callback;
  DirectUICore::CDialogBuilder builder;
  DirectUICore::CControlUI* cell = builder.Create(L"PLAN_INFO_ITEM.xml", &callback, m_pPaintManager);
  if (!cell) return;
  const SdkPlanInfo& plan = entry.plan;
  // Going through uint32_t keeps the upper half of the tag zero: an id of -1 becomes 0xFFFFFFFF,
  // and the cast back to int32_t gives -1 again.
  const uint64_t tag = static_cast<uint64_t>(static_cast<uint32_t>(plan.nPlanId));
  cell->SetTag(tag);
  if (auto* pic = dynamic_cast<CKeepPicUI*>(StoreKeepPageSub(cell, L"KeepPic"))) {
    // The picture needs the tag as well as the cell: OnPlanPicClick reads it from the clicked
    // picture, while OnPlanRemoved reads it from the cell.
    pic->SetTag(tag);
    pic->SetPictureById(plan.nPicId, plan.achPicUrl);
  }
  if (DirectUICore::CControlUI* name = StoreKeepPageSub(cell, L"LbPlanStore"))
    name->SetText(StoreKeepPageText(plan.achStoreName, sizeof(plan.achStoreName)));
  if (DirectUICore::CControlUI* time = StoreKeepPageSub(cell, L"LbPlanTime"))
    time->SetText(StoreKeepPageText(plan.achStartTime, sizeof(plan.achStartTime)) + L"--" +
                  StoreKeepPageText(plan.achEndTime, sizeof(plan.achEndTime)));
  planTile_->Add(cell);
}

void CStoreKeep_AppPage::OnPlansLoaded() {
  if (!planTile_) return;
  planTile_->RemoveAll();
  // Entries returns a copy, so the loop does not depend on the stored list staying unchanged.
  for (const StoreKeepEntry& entry : StoreKeepData::GetInstance()->Entries()) AddPlanCell(entry);
  ShowOverview(true);
}

void CStoreKeep_AppPage::OnPlanAdded(StoreKeepEntry entry) {
  AddPlanCell(entry);
  if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) editor->AddPlanRow(entry);
}

void CStoreKeep_AppPage::OnPlanRemoved(StoreKeepEntry entry) {
  if (planTile_) {
    // Runs backwards because RemoveAt shifts the later cells down; the indexes still to be visited
    // stay valid.
    for (int k = planTile_->GetCount() - 1; k >= 0; --k) {
      if (static_cast<int32_t>(planTile_->GetItemAt(k)->GetTag()) == entry.plan.nPlanId) planTile_->RemoveAt(k);
    }
  }
  // Leaves the detail view when its plan is gone; otherwise the paging buttons would go on asking
  // for a removed plan.
  if (shownPlan_ == entry.plan.nPlanId) ShowOverview(true);
  if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) editor->RemovePlanRow(entry);
}

void CStoreKeep_AppPage::ShowOverview(bool shown) {
  if (overview_) overview_->SetVisible(shown);
  if (detail_) detail_->SetVisible(!shown);
  if (shown) {
    // Plan 0 means that no plan is open; OnPrePage and OnNextPage do nothing then.
    shownPlan_ = 0;
    shownPage_ = 0;
  }
}

// Shows one page of a plan's pictures, counted from 1. When StoreKeepData does not deliver the
// page, it returns false before touching view or position, so whatever was on screen stays.
bool CStoreKeep_AppPage::ShowPicturePage(int32_t planId, int32_t page) {
  std::vector<SdkMotionInfo> pictures;
  if (!StoreKeepData::GetInstance()->GetPicturePage(planId, page, &pictures)) return false;
  ShowOverview(false);
  shownPlan_ = planId;
  shownPage_ = page;
  if (pageLabel_) pageLabel_->SetText(std::to_wstring(page));
  if (!detailTile_) return true;
  detailTile_->RemoveAll();
  StoreKeepCellCallback callback;
  DirectUICore::CDialogBuilder builder;
  bool built = false;
  for (const SdkMotionInfo& picture : pictures) {
    // The layout file is named until a first cell has been built; after that the builder repeats
    // the layout it holds. A failed first attempt leaves built false, so the next picture names
    // the file again.
    DirectUICore::CControlUI* cell =
        built ? builder.Create(&callback, m_pPaintManager) : builder.Create(L"PLAN_DETAILINFO_ITEM.xml", &callback,
                                                                           m_pPaintManager);
    built = built || cell;
    if (!cell) continue;
    if (auto* pic = dynamic_cast<CKeepPicUI*>(StoreKeepPageSub(cell, L"KeepDetailPic"))) {
      pic->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(picture.nPicId)));
      pic->SetPictureById(picture.nPicId, picture.achPicUrl);
    }
    if (DirectUICore::CControlUI* alias = StoreKeepPageSub(cell, L"LbDetailName"))
      alias->SetText(StoreKeepPageText(picture.achAlias, sizeof(picture.achAlias)));
    if (DirectUICore::CControlUI* time = StoreKeepPageSub(cell, L"LbDetailTime"))
      time->SetText(StoreKeepPageText(picture.achScreenshotTime, sizeof(picture.achScreenshotTime)));
    detailTile_->Add(cell);
  }
  return true;
}

void CStoreKeep_AppPage::OnPlanPicClick(DirectUICore::TNotifyUI& msg) {
  const auto planId = static_cast<int32_t>(msg.sender ? msg.sender->GetTag() : 0);
  // Only the result matters here: a click on a plan that is no longer known is ignored without a
  // message.
  if (!StoreKeepData::GetInstance()->GetPlan(planId, nullptr)) return;
  if (!ShowPicturePage(planId, 1)) ShowNotifyMsg(LangText("STRING_LIST_LOAD_TIP_AEP"), PageWindow());
}

void CStoreKeep_AppPage::OnDetailPicClick(DirectUICore::TNotifyUI& msg) {
  auto* pic = dynamic_cast<CKeepPicUI*>(msg.sender);
  if (!pic) return;
  // The snapshot view of the client is not part of this page: the picture
  // opens where the file lies.
  DirectUICore::TEventUI open{};
  open.type = DirectUICore::UIEVENT_DBLCLICK;
  pic->DoEvent(open);
}

void CStoreKeep_AppPage::OnPrePage(DirectUICore::TNotifyUI&) {
  if (shownPlan_ == 0 || shownPage_ <= 1) return;
  ShowPicturePage(shownPlan_, shownPage_ - 1);
}

void CStoreKeep_AppPage::OnNextPage(DirectUICore::TNotifyUI&) {
  if (shownPlan_ == 0) return;
  // The batch is requested before the page is turned and whatever page is showing, so later pages
  // can be on their way early. If page 6 cannot be delivered yet, page 5 stays up and a later
  // click tries again.
  StoreKeepData::GetInstance()->RequestNextBatchIfDue(shownPlan_);
  ShowPicturePage(shownPlan_, shownPage_ + 1);
}

void CStoreKeep_AppPage::OnReturnList(DirectUICore::TNotifyUI&) { ShowOverview(true); }

void CStoreKeep_AppPage::OnSetStoreKeep(DirectUICore::TNotifyUI&) {
  HubletLogin* login = GetLoginPtr();
  if (!login || login->HasRight(kStoreKeepRight) == 0) {
    ShowNotifyMsg(LangText("STRING_USER_RIGHT_KEEP_AEP"), PageWindow());
    return;
  }
  ShowStoreKeepSetDlg(PageWindow());
  // ShowStoreKeepSetDlg keeps an existing editor and may fail to create a new one, hence the null
  // check. Closing only hides the editor, so Open refills its lists before each showing; when it
  // returns false the window is not shown.
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  if (!editor) return;
  editor->CenterWindow();
  if (editor->Open()) editor->ShowWindow(true);
}
