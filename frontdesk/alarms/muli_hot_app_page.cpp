/*
 * Runs a page that takes one store through three steps: floor plan, camera marks and fused
 * picture. Requests go out through HubletMain and answers return as window messages, whose
 * handlers refresh plan_ and marks_ and release the store picker that SetBusy locked. EnterStep
 * moves between steps and caches what the step being left held. InitPage must run before anything
 * that looks up a control, and OnShow starts a fresh round with an empty plan and no marks.
 */
#include "alarms/muli_hot_app_page.h"

#include <hublet/hublet.h>
#include <hublet/muli_hot_stores.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/paint_manager.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>

#include "alarms/mark_map_ui.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

namespace {

// Both tables are indexed by Step. Entry 0 stands for kNoStep and is null, so it must not be
// passed to Find.
constexpr const wchar_t* kMuliHotStepButtons[] = {nullptr, L"btnMuliHotUpload", L"btnMuliHotMark", L"btnMuliHotShow"};
constexpr const wchar_t* kMuliHotPanels[] = {nullptr, L"vtMuliHotUpload", L"vtMuliHotMark", L"vtMuliHotShow"};

bool MuliHotFieldEmpty(const char* field) { return field[0] == '\0'; }

}  // namespace

UI_BEGIN_EVENT_TABLE(CMuliHot_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"btnMuliHotStore", OnBtnQuery)
UI_ON_NOTIFY(L"itemselect", L"cbMuliHotStore", OnStoreSelect)
UI_ON_NOTIFY(L"click", L"btnMuliHotUpload", OnStepUploadClick)
UI_ON_NOTIFY(L"click", L"btnMuliHotMark", OnStepMarkClick)
UI_ON_NOTIFY(L"click", L"btnMuliHotShow", OnStepShowClick)
UI_ON_NOTIFY(L"click", L"btnUploadMuliHotPic", OnBtnUploadCad)
UI_ON_NOTIFY(L"click", L"btnMuliHotCadSave", OnBtnCadSave)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkSave", OnBtnMarkSave)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkMod", OnBtnMarkModify)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkDel", OnBtnMarkDelete)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkCenter", OnBtnMarkCenter)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkPoint", OnBtnMarkPoint)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkClear", OnBtnMarkClear)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkBk", OnBtnMarkReshoot)
UI_ON_NOTIFY(L"click", L"btnMuliHotMarkSaveAll", OnBtnMarkSaveAll)
UI_ON_NOTIFY(L"timer", L"markMap", OnMarkMapTimer)
UI_ON_MESSAGE(WM_UI_MULTIHOT_STORES, OnStoresRsp)
UI_ON_MESSAGE(WM_UI_MULTIHOT_CAD, OnCadRsp)
UI_ON_MESSAGE(WM_UI_MULTIHOT_MARKS, OnMarksRsp)
UI_ON_MESSAGE(WM_UI_MULTIHOT_CAD_SET, OnCadSetRsp)
UI_ON_MESSAGE(WM_UI_MULTIHOT_MARKS_SET, OnMarksSetRsp)
UI_ON_MESSAGE(WM_UI_MULTIHOT_BK_SET, OnBkSetRsp)
UI_END_EVENT_TABLE()

CMuliHot_AppPage::CMuliHot_AppPage() = default;

CMuliHot_AppPage::~CMuliHot_AppPage() {
  // The paint manager is not owned by the page, so the timer is stopped here. markMap_ is null
  // until InitPage, so a page whose layout failed to build skips this.
  if (m_pPaintManager && markMap_) m_pPaintManager->KillTimer(markMap_, kMarkMapTimer);
}

DirectUICore::CControlUI* CMuliHot_AppPage::CreateControl(LPCWSTR className) {
  // This runs while the layout is being built, before InitPage, so it cannot use Find or the root.
  // Class names are compared without regard to case, and null is returned for the ones not handled
  // here.
  if (className && ::wcscasecmp(className, L"MarkMap") == 0) return new CMarkMapUI();
  if (className && ::wcscasecmp(className, L"DownLoadPic") == 0) return CreatePictureTile(className);
  return nullptr;
}

DirectUICore::CControlUI* CMuliHot_AppPage::Find(const wchar_t* name) const {
  // Gives null before InitPage and for a name the layout lacks. Show, Enable and SetText then do
  // nothing, and TextOf returns an empty string.
  return m_pPaintManager && m_pRoot ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

void CMuliHot_AppPage::Show(const wchar_t* name, bool visible) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetVisible(visible);
}

void CMuliHot_AppPage::Enable(const wchar_t* name, bool enabled) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(enabled);
}

void CMuliHot_AppPage::SetText(const wchar_t* name, const std::wstring& text) {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetText(text);
}

std::wstring CMuliHot_AppPage::TextOf(const wchar_t* name) const {
  DirectUICore::CControlUI* control = Find(name);
  return control ? std::wstring(control->GetText()) : std::wstring();
}

void CMuliHot_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // Stays null when the layout has no such control or it is of another class, so uses of markMap_
  // need a check.
  markMap_ = dynamic_cast<CMarkMapUI*>(Find(L"markMap"));
  for (const wchar_t* name : {L"etMuliHotMarkX", L"etMuliHotMarkY"}) {
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(Find(name))) {
      edit->SetAllowedChars(L"-0123456789");
      // Six characters just fit "-99999", the lowest value NumberOfText accepts. "100000" fits as
      // well but lies outside that range and would read as 0.
      edit->SetMaxChar(6);
    }
  }
}

bool CMuliHot_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  // A hidden page leaves notifications to others, except timers, which still reach the event
  // table.
  if (msg.type != L"timer" && !(m_pRoot && m_pRoot->IsVisible())) return false;
  if (msg.type == L"ShowMarkOp") {
    ShowMarkOpBar(msg.wParam != 0, static_cast<int>(msg.lParam));
    return true;
  }
  // The device tiles are built here, not read from the layout.
  if (msg.type == L"click" && msg.sender && msg.sender->GetName() == kTilePictureName) {
    OnDeviceTileClick(msg.sender);
    return true;
  }
  return CBasePage::Notify(msg);
}

int CMuliHot_AppPage::NumberOfText(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  // wcstol returns its extreme values on overflow, and the range test turns those into 0 too.
  // Since 0 also stands for an empty edit, callers cannot tell the two apart; for the plan's size,
  // 0 counts as not entered.
  if (text.empty() || end == text.c_str() || value < -99999 || value > 99999) return 0;
  return static_cast<int>(value);
}

bool CMuliHot_AppPage::LoadDll() { return plugin_.Load(PluginLibrary()); }

int CMuliHot_AppPage::StoreId() const {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbMuliHotStore"));
  // The tag is the store id that FillStoreCombo attached to the item.
  if (!combo || combo->GetCurSel() < 0) return 0;
  DirectUICore::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  return item ? static_cast<int>(item->GetTag()) : 0;
}

// --- busy state and steps

void CMuliHot_AppPage::SetBusy(bool enabled, int panel) {
  // `enabled` false means a request is running: picker and query button are locked, the tip is
  // shown and the panels are hidden. An answer handler has to call this with true to unlock them.
  Enable(L"cbMuliHotStore", enabled);
  Enable(L"btnMuliHotStore", enabled);
  Show(L"lbMuliHotTip", !enabled);
  for (int i = kStepUpload; i <= kStepShow; ++i) Show(kMuliHotPanels[i], false);
  // With kNoStep the page is unlocked but no panel comes back.
  if (!enabled || panel == kNoStep) return;
  if (panel >= kStepUpload && panel <= kStepShow) currentPanel_ = Find(kMuliHotPanels[panel]);
  if (currentPanel_) currentPanel_->SetVisible(true);
}

void CMuliHot_AppPage::ShowPanel(int step) {
  currentPanel_ = Find(kMuliHotPanels[step]);
  if (currentPanel_) currentPanel_->SetVisible(true);
}

// The common part of entering a step: the earlier step's button is
// enabled again and what it showed is cached (never uploaded), the new
// step's button is disabled (its "current" look) and the earlier panel
// hidden.
void CMuliHot_AppPage::EnterStep(int step) {
  if (currentStepButton_) currentStepButton_->SetEnabled(true);
  // This has to happen before step_ is overwritten, because the step being left decides what is
  // cached. Going from 1 to 2 reads the edits into plan_ and passes 0, the value SaveCad uses when
  // it does not upload.
  if (step_ == kStepUpload && step != kStepUpload) {
    ReadCadEdits();
    if (HubletMain* main = GetMainPtr()) main->SetMuliHotCad(&plan_, 0);
  }
  if (step_ == kStepMark && step != kStepMark) SaveMark(false);
  step_ = step;
  currentStepButton_ = Find(kMuliHotStepButtons[step]);
  if (currentStepButton_) currentStepButton_->SetEnabled(false);
  // The new step's panel is not shown here; callers do that with ShowPanel, and only when a store
  // is selected.
  if (currentPanel_) currentPanel_->SetVisible(false);
}

void CMuliHot_AppPage::ForgetStore() {
  // The plan, the selection and the marks belong to one store and are dropped together, so none of
  // them can be taken for another store's.
  plan_ = SdkMuliHotCadInfo{};
  selected_ = -1;
  marks_.clear();
}

void CMuliHot_AppPage::OnShow() {
  SetBusy(false, kNoStep);
  ForgetStore();
  if (currentStepButton_) currentStepButton_->SetEnabled(true);
  // Step 1 is set directly, because EnterStep could first cache marks from the previous showing,
  // which ForgetStore has just emptied.
  step_ = kStepUpload;
  currentStepButton_ = Find(kMuliHotStepButtons[kStepUpload]);
  if (currentStepButton_) currentStepButton_->SetEnabled(false);
  LoadDll();
  if (HubletMain* main = GetMainPtr()) main->GetMuliHotStore();
}

void CMuliHot_AppPage::OnStepUploadClick(DirectUICore::TNotifyUI&) { OnStepUpload(); }
void CMuliHot_AppPage::OnStepMarkClick(DirectUICore::TNotifyUI&) { OnStepMark(); }
void CMuliHot_AppPage::OnStepShowClick(DirectUICore::TNotifyUI&) { OnStepShow(); }

void CMuliHot_AppPage::OnStepUpload() {
  // Leaving step 1 for step 1 caches nothing: the edits are what is shown.
  if (step_ == kStepUpload) step_ = kNoStep;
  EnterStep(kStepUpload);
  const int storeId = StoreId();
  if (storeId > 0) {
    ShowPanel(kStepUpload);
    HubletMain* main = GetMainPtr();
    // A return of 0 means the plan is cached and can be shown at once.
    if (main && main->GetMuliHotStoreInfo(storeId, &plan_) == 0) {
      ShowCad();
    } else {
      // The panel shown just above is hidden again and the picker locked; OnCadRsp brings both
      // back when the plan arrives.
      SetBusy(false, kNoStep);
      if (main) main->GetMuliHotCad(storeId);
    }
  }
  // The mark operation bar belongs to step 2 and may still be showing from there.
  Show(L"htMuliHotMarkOp", false);
}

bool CMuliHot_AppPage::FloorPlanUploaded() const {
  // The test reads plan_, not the edits, so a size that was typed but not yet taken over by
  // ReadCadEdits does not count. A local_path alone is not enough either: cad_img must be filled.
  return StoreId() != 0 && plan_.cad_x != 0 && plan_.cad_y != 0 && !MuliHotFieldEmpty(plan_.cad_img);
}

void CMuliHot_AppPage::OnStepMark() {
  // Checked before EnterStep, so a refusal leaves the current step, its button and its panel as
  // they were.
  if (!FloorPlanUploaded()) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_NO_CAD_TIP"));
    return;
  }
  if (step_ == kStepMark) step_ = kNoStep;
  EnterStep(kStepMark);
  const int storeId = StoreId();
  if (storeId > 0) {
    ShowPanel(kStepMark);
    HubletMain* main = GetMainPtr();
    // Cached marks are shown at once, starting with the first device. Otherwise they are requested
    // and OnMarksRsp fills them in if step 2 is still current.
    if (main && main->GetMuliHotCadData(storeId, &marks_) == 0) {
      BuildDeviceTiles();
      selected_ = 0;
      SelectDevice();
    } else if (main) {
      main->GetMuliHotDeviceMark(storeId);
    }
  }
  Show(L"htMuliHotMarkOp", false);
}

void CMuliHot_AppPage::OnStepShow() {
  if (!FloorPlanUploaded()) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_NO_CAD_TIP"));
    return;
  }
  const std::string folder = PlayPicFolder();
  bool anyValid = false;
  // ValidateMark returns 0 for a usable mark, and after the first one the rest are not examined.
  for (const SdkHotDeviceMarkInfo& mark : marks_) anyValid = anyValid || ValidateMark(mark, folder) == 0;
  if (!anyValid) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_MARK_FIRST_TIP"));
    return;
  }
  // A valid mark is not enough: it must also have been projected. With three marks, one valid and
  // none projected, the user is told to save first.
  if (CountProjectedMarks() == 0) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_SAVE_FIRST_TIP"));
    return;
  }
  if (step_ == kStepShow) step_ = kNoStep;
  // Coming from step 2, this caches the current mark through SaveMark(false) before the images are
  // fused.
  EnterStep(kStepShow);
  const int storeId = StoreId();
  if (storeId <= 0) return;
  ShowPanel(kStepShow);
  char out[512];
  // The folder is joined without a separator, so PlayPicFolder must end with one. Store 12 at
  // 1700000000123 ms gives "cadhot_12_1700000000.jpg"; fusing again in a later second writes a new
  // file.
  std::snprintf(out, sizeof(out), "%scadhot_%d_%lld.jpg", folder.c_str(), storeId,
                static_cast<long long>(vexbase::Clock().WallTimeMs() / 1000));
  FishSize size{};
  auto* picture = dynamic_cast<CDownLoadPicUI*>(Find(L"picMuliHotShow"));
  // FuseImages is evaluated first, so the file is written even when the picture control is absent.
  // If it fails, the control keeps what it showed.
  if (!FuseImages(out, &size) || !picture) return;
  picture->SetLocalFile(out);
  picture->ReloadImage();
  // The control takes the size FuseImages reported, so the picture is shown at its own scale.
  picture->SetFixedWidth(size.width);
  picture->SetFixedHeight(size.height);
}

// --- stores

void CMuliHot_AppPage::FillStoreCombo() {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbMuliHotStore"));
  if (!combo) return;
  combo->RemoveAll();
  std::vector<int32_t> ids;
  GetMuliHotStoreList(&ids);
  for (int32_t id : ids) {
    // Ids that the organisation tree does not know are left out. The id becomes the item's tag,
    // which StoreId reads back.
    if (CGroup* store = OrgTreeCache::GetInstance()->FindStore(id)) combo->AddItem(store->name, static_cast<uint64_t>(id));
  }
  if (combo->GetCount() > 0) combo->SelectItem(0);
}

void CMuliHot_AppPage::OnStoreSelect(DirectUICore::TNotifyUI&) {
  // The picker already holds the new store here, so the old store's data must go first; otherwise
  // leaving step 2 could cache the old marks under the new id. A change of store leads back to
  // step 1.
  ForgetStore();
  OnStepUpload();
}

void CMuliHot_AppPage::OnBtnQuery(DirectUICore::TNotifyUI&) {
  HubletMain* main = GetMainPtr();
  const int storeId = StoreId();
  // With a store selected, step 3 has nothing to request: its picture is made locally from the
  // marks.
  if (!main || (storeId >= 1 && step_ == kStepShow)) return;
  // Without a store the store list itself is requested. Otherwise the current step's data is
  // requested directly, without trying the cache first as the step buttons do.
  if (storeId < 1)
    main->GetMuliHotStore();
  else if (step_ == kStepUpload)
    main->GetMuliHotCad(storeId);
  else if (step_ == kStepMark)
    main->GetMuliHotDeviceMark(storeId);
  else
    return;
  SetBusy(false, kNoStep);
}

// --- step 1: the floor plan

void CMuliHot_AppPage::ShowCad() {
  if (plan_.cad_x > 0) SetText(L"etMuliHotX", std::to_wstring(plan_.cad_x));
  if (plan_.cad_y > 0) SetText(L"etMuliHotY", std::to_wstring(plan_.cad_y));
  // Zero is a valid origin, so both values are written without a check.
  SetText(L"etMuliPointX", std::to_wstring(plan_.origin_x));
  SetText(L"etMuliPointY", std::to_wstring(plan_.origin_y));
  // Neither an uploaded picture nor a local one: only the upload prompt is shown, and no file name
  // is made up.
  if (MuliHotFieldEmpty(plan_.cad_img) && MuliHotFieldEmpty(plan_.local_path)) {
    SetText(L"btnUploadMuliHotPic", LangText("STRING_MULIHOT_UPLOAD"));
    Show(L"vtMuliHotPicCad", false);
    Show(L"lbMuliHotUpload", true);
    return;
  }
  Show(L"vtMuliHotPicCad", true);
  Show(L"lbMuliHotUpload", false);
  SetText(L"btnUploadMuliHotPic", LangText("STRING_MULIHOT_REUPLOAD"));
  // A missing name is built from the store id and the time in seconds, such as
  // "cad_12_1700000000.jpg" for store 12. It is stored in plan_, so later calls keep it.
  if (MuliHotFieldEmpty(plan_.file_name)) {
    char name[sizeof(plan_.file_name)];
    std::snprintf(name, sizeof(name), "cad_%d_%lld.jpg", plan_.store_id,
                  static_cast<long long>(vexbase::Clock().WallTimeMs() / 1000));
    vexbase::CopyToField(name, plan_.file_name, sizeof(plan_.file_name));
  }
  // This depends on the file name settled just above. A path already set, such as that of a
  // picture just chosen, is left alone.
  if (MuliHotFieldEmpty(plan_.local_path)) {
    vexbase::CopyToField(PlayPicFolder() + vexbase::FieldText(plan_.file_name, sizeof(plan_.file_name)),
                         plan_.local_path, sizeof(plan_.local_path));
  }
  const std::string url = vexbase::FieldText(plan_.cad_img, sizeof(plan_.cad_img));
  const std::string local = vexbase::FieldText(plan_.local_path, sizeof(plan_.local_path));
  auto* picture = dynamic_cast<CDownLoadPicUI*>(Find(L"picMuliHotCad"));
  if (picture) picture->SetUrl(url);
  // The label prefers the cloud address and falls back to the local path.
  SetText(L"lbMuliHotCad", Utf8ToCString(url.empty() ? local.c_str() : url.c_str()));
  if (picture) picture->SetLocalFile(local);
}

void CMuliHot_AppPage::OnBtnUploadCad(DirectUICore::TNotifyUI&) {
  std::wstring chosen;
  OpenImageFileDialog(chosen);
  // A cancelled dialog leaves the string empty, and the plan stays untouched.
  if (chosen.empty()) return;
  std::wstring notice;
  const bool taken = TakeFloorPlanFile(vexbase::WideToUtf8(chosen), &plan_, &notice);
  // The notice is shown whether or not the file was taken. Nothing is uploaded here; that waits
  // for the save button.
  if (!notice.empty()) ShowNotifyMsg(notice);
  if (taken) ShowCad();
}

void CMuliHot_AppPage::ReadCadEdits() {
  // The plan is stamped with the store now in the picker. Unreadable numbers become 0, which
  // SaveCad rejects for the size but accepts for the origin.
  plan_.store_id = StoreId();
  plan_.cad_x = NumberOfText(TextOf(L"etMuliHotX"));
  plan_.cad_y = NumberOfText(TextOf(L"etMuliHotY"));
  plan_.origin_x = NumberOfText(TextOf(L"etMuliPointX"));
  plan_.origin_y = NumberOfText(TextOf(L"etMuliPointY"));
}

void CMuliHot_AppPage::OnBtnCadSave(DirectUICore::TNotifyUI&) { SaveCad(true); }

void CMuliHot_AppPage::SaveCad(bool upload) {
  ReadCadEdits();
  if (upload) {
    std::error_code error;
    // Either a picture already uploaded or an existing local file will do. The error_code overload
    // reports a bad path as false instead of throwing.
    const bool pictureThere =
        !MuliHotFieldEmpty(plan_.cad_img) ||
        std::filesystem::is_regular_file(vexbase::FieldText(plan_.local_path, sizeof(plan_.local_path)), error);
    if (plan_.store_id == 0 || plan_.cad_x == 0 || plan_.cad_y == 0 || !pictureThere) {
      ShowNotifyMsg(LangText("STRING_MULIHOT_CAD_MISSING"));
      return;
    }
    // Locked only after the checks, so a refusal leaves the panel open for correction. OnCadSetRsp
    // unlocks it.
    SetBusy(false, kNoStep);
  }
  if (HubletMain* main = GetMainPtr()) main->SetMuliHotCad(&plan_, upload ? 1 : 0);
}

// --- answers: each acts only while the page is shown

void CMuliHot_AppPage::AnswerArrived(int panel) { SetBusy(true, panel); }

LRESULT CMuliHot_AppPage::OnStoresRsp(WPARAM code, LPARAM, bool& handled) {
  // The assignment inside the condition is intended: a hidden page reports the message as not
  // handled.
  if (!(handled = m_pRoot && m_pRoot->IsVisible())) return 0;
  SetBusy(true, kNoStep);
  if (code != 0) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_STORES_FAIL"));
    return 0;
  }
  FillStoreCombo();
  return 0;
}

LRESULT CMuliHot_AppPage::OnCadRsp(WPARAM code, LPARAM, bool& handled) {
  if (!(handled = m_pRoot && m_pRoot->IsVisible())) return 0;
  // Unlocks first, so step 1 is usable again even when the request failed; plan_ then keeps its
  // earlier content.
  AnswerArrived(kStepUpload);
  if (code != 0) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_CAD_FAIL"));
    return 0;
  }
  HubletMain* main = GetMainPtr();
  if (main && main->GetMuliHotStoreInfo(StoreId(), &plan_) == 0) ShowCad();
  return 0;
}

LRESULT CMuliHot_AppPage::OnMarksRsp(WPARAM code, LPARAM, bool& handled) {
  if (!(handled = m_pRoot && m_pRoot->IsVisible()) || step_ != kStepMark) return 0;
  if (code != 0) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_MARKS_FAIL"));
    SetBusy(true, kNoStep);
    return 0;
  }
  HubletMain* main = GetMainPtr();
  if (main && main->GetMuliHotCadData(StoreId(), &marks_) == 0) {
    BuildDeviceTiles();
    // The list was just replaced, so an old index may mean another device; selection starts again
    // at the first.
    selected_ = 0;
    SelectDevice();
  }
  // The panel is brought back last, once tiles and selection are ready.
  SetBusy(true, kStepMark);
  return 0;
}

// The record is read again: it now holds the picture's cloud address,
// which the label shows.
LRESULT CMuliHot_AppPage::OnCadSetRsp(WPARAM code, LPARAM, bool& handled) {
  if (!(handled = m_pRoot && m_pRoot->IsVisible())) return 0;
  AnswerArrived(kStepUpload);
  HubletMain* main = GetMainPtr();
  if (main && main->GetMuliHotStoreInfo(StoreId(), &plan_) == 0) ShowCad();
  ShowNotifyMsg(code != 0 ? LangText("STRING_MULIHOT_UPLOAD_CAD_FAIL") : LangText("STRING_MULIHOT_UPLOAD_CAD_SUCC"));
  return 0;
}

LRESULT CMuliHot_AppPage::OnMarksSetRsp(WPARAM code, LPARAM, bool& handled) {
  if (!(handled = m_pRoot && m_pRoot->IsVisible())) return 0;
  AnswerArrived(kStepMark);
  // The marks are not read again: the page goes on with the ones it holds, whatever the outcome.
  ShowNotifyMsg(code != 0 ? LangText("STRING_MULIHOT_SET_MARK_FAIL") : LangText("STRING_MULIHOT_SET_MARK_SUCC"));
  return 0;
}

LRESULT CMuliHot_AppPage::OnBkSetRsp(WPARAM code, LPARAM lParam, bool& handled) {
  if (!(handled = m_pRoot && m_pRoot->IsVisible())) return 0;
  AnswerArrived(kStepMark);
  if (code != 0) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_RESNAP_FAIL"));
    return 0;
  }
  const auto* answer = reinterpret_cast<const SdkHotDeviceMarkInfo*>(lParam);
  // The answer may be null, and the index may be -1 after ForgetStore or past the end of a
  // replaced list; in those cases nothing is changed.
  if (!answer || selected_ < 0 || selected_ >= static_cast<int>(marks_.size())) return 0;
  SdkHotDeviceMarkInfo& mark = marks_[static_cast<size_t>(selected_)];
  // Only the screenshot's size, address and file name are taken over; the mark's other fields stay
  // as they are. The data is copied, and the page keeps no pointer to the answer.
  mark.back_img_width = answer->back_img_width;
  mark.back_img_height = answer->back_img_height;
  std::memcpy(mark.back_img, answer->back_img, sizeof(mark.back_img));
  std::memcpy(mark.file_name, answer->file_name, sizeof(mark.file_name));
  // The copies take whole fields, so a terminator is forced in case the source had none; a
  // completely full field loses its last byte.
  mark.back_img[sizeof(mark.back_img) - 1] = '\0';
  mark.file_name[sizeof(mark.file_name) - 1] = '\0';
  // The tiles are rebuilt to pick up the new picture, and the selection, whose index has not
  // changed, is applied again.
  BuildDeviceTiles();
  SelectDevice();
  return 0;
}

CMuliHot_AppPage* CreateMuliHotPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                    DirectUICore::CPaintManagerUI& paintManager) {
  // The page must exist before the layout is built, because the builder calls its CreateControl.
  // Until release the pointer owns it, so a failed build deletes the page and returns null.
  auto page = std::make_unique<CMuliHot_AppPage>();
  DirectUICore::CDialogBuilder builder;
  auto* root = dynamic_cast<DirectUICore::CContainerUI*>(
      builder.Create(CMuliHot_AppPage::kLayout, page.get(), &paintManager, parent));
  if (!root) return nullptr;
  HostPage(*page, root, owner, paintManager);
  return page.release();
}
