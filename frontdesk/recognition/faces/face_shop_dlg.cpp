/*
 * Keeps the recognised customers in faces_ and draws the one at current_ in full, with the strip
 * above giving a tile for each customer. OpenFaceShopDlg leads through Show and SetFaceInfo to
 * AddOrRefresh, which reads the stored detail and lets ShowCustomer fill the controls. Button
 * handlers send requests through HubletMain, and the WM_UI_FACE_* handlers take the outcomes, open
 * a follow-up dialog or ask for the detail again. Tiles carry their index in faces_ as their tag,
 * so the list only grows until CloseAndForget clears it together with the strip.
 */
#include "recognition/faces/face_shop_dlg.h"

#include <apigate/message_records.h>
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/gfx/text_format.h>
#include <vexor/win32/windows.h>

#include <ctime>
#include <cwchar>

#include "recognition/faces/face_guide_dlg.h"
#include "recognition/faces/face_merge_dlg.h"
#include "recognition/faces/face_shop_texts.h"
#include "recognition/faces/face_tag_dlg.h"
#include "recognition/faces/face_vip_dlg.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/controls/arc_report_ui.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kFaceShopStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFaceShopAccent = 0xFFFF860D;
constexpr DWORD kFaceShopTileBorder = 0xFFDDDDDD;
constexpr DWORD kFaceShopTagBack = 0xFFF5F5F5;
constexpr int kFaceShopTileWidth = 180;
// A tile shrinks to this width once it has been selected. UpdateArrows adds up these two constants
// instead of measuring tiles, so they must stay the widths that AddTile and MarkTiles set.
constexpr int kFaceShopCollapsedWidth = 100;
constexpr int kFaceShopTagWidth = 79;
constexpr int kFaceShopTagFont = 3;

// Holds the one instance. It is set only after the window has been created, and Destroy clears it.
CFaceShopDlg* g_faceShopDlg = nullptr;

std::wstring FaceShopField(const char* text, size_t size) { return Utf8ToCString(vexbase::FieldText(text, size).c_str()); }

// Deduces the length from the array itself, so a caller cannot pass a size that differs from the
// record's field.
template <size_t N>
std::wstring FaceShopField(const char (&text)[N]) {
  return FaceShopField(text, N);
}

// A name the layout does not contain is skipped, so a changed layout loses a text but does not
// crash.
void FaceShopSetText(const DirectUICore::CAppWindow& dialog, const wchar_t* name, const std::wstring& text) {
  if (DirectUICore::CControlUI* control = dialog.FindControl(name)) control->SetText(text);
}

void FaceShopSetVisible(const DirectUICore::CAppWindow& dialog, const wchar_t* name, bool visible) {
  if (DirectUICore::CControlUI* control = dialog.FindControl(name)) control->SetVisible(visible);
}

// Accepts a null picture, so callers can pass the result of a dynamic_cast directly. The file name
// is appended to the folder path as it stands, with no separator added, so it has to be one plain
// name.
void FaceShopShowPicture(CDownLoadPicUI* picture, const std::string& url, const std::string& fileName) {
  HubletCfg* config = GetConfigPtr();
  if (!picture || !config) return;
  picture->SetUrl(url);
  picture->SetLocalFile(config->GetFacePicPath() + fileName);
}

// The clock counts milliseconds and time_t counts seconds, hence the division. The returned tm_mon
// runs from 0 to 11, so callers add 1 before comparing it with a written month.
std::tm FaceShopToday() {
  const std::time_t now = static_cast<std::time_t>(vexbase::Clock().WallTimeMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Runs a modal child centred over `owner`; 2 when it could not open.
UINT FaceShopRunModal(DirectUICore::CAppWindow& dialog, HWND owner, const char* titleKey) {
  if (!dialog.Create(owner, LangText(titleKey).c_str(), WS_POPUP, 0)) return 2;
  dialog.CenterWindow();
  return dialog.ShowModal();
}

}  // namespace

// A copy of one customer's stored data, filled by ReadDetail for the length of one call. The
// records start zeroed, so an id that is still empty afterwards means that nothing was found.
struct CFaceShopDlg::Detail {
  SdkFaceUserDetailInfo info{};
  SdkFaceConsumptionInfo consumption{};
  std::vector<SdkFaceTagItem> tags;
};

// Three control names lead to OnFaceTileClick because a tile can be hit on its frame, its picture
// or the button over the picture. FaceShopPic and BtnAddFaceTag are names given at run time by
// AddTile and ShowTags, so they must be changed here and there together.
UI_BEGIN_EVENT_TABLE(CFaceShopDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"btnFacePre", OnBtnFacePre)
UI_ON_NOTIFY(L"click", L"btnFaceNext", OnBtnFaceNext)
UI_ON_NOTIFY(L"click", L"btnFaceGuide", OnBtnFaceGuide)
UI_ON_NOTIFY(L"click", L"btnFaceVip", OnBtnFaceVip)
UI_ON_NOTIFY(L"click", L"btnFaceNo", OnBtnFaceNo)
UI_ON_NOTIFY(L"click", L"FaceShopPic", OnFaceTileClick)
UI_ON_NOTIFY(L"click", L"picItemFace", OnFaceTileClick)
UI_ON_NOTIFY(L"click", L"btnFaceTileHit", OnFaceTileClick)
UI_ON_NOTIFY(L"click", L"BtnAddFaceTag", OnBtnAddFaceTag)
UI_ON_MESSAGE(WM_UI_FACE_USER_LIKE, OnFaceUserLike)
UI_ON_MESSAGE(WM_UI_FACE_MERGED, OnFaceMerged)
UI_ON_MESSAGE(WM_UI_FACE_GUIDE, OnFaceGuide)
UI_ON_MESSAGE(WM_UI_FACE_GUIDE_SET, OnFaceGuideSet)
UI_ON_MESSAGE(WM_UI_FACE_TAGS, OnFaceTags)
UI_ON_MESSAGE(WM_UI_FACE_TAG_SET, OnFaceTagSet)
UI_END_EVENT_TABLE()

CFaceShopDlg::CFaceShopDlg() : CAppWindow(kLayout, 255, false), tiles_(std::make_unique<DirectUICore::CDialogBuilder>()) {}

CFaceShopDlg::~CFaceShopDlg() = default;

CFaceShopDlg* CFaceShopDlg::GetInstance() { return g_faceShopDlg; }

CFaceShopDlg* CFaceShopDlg::Show(HWND parent) {
  // The window can be gone while the object remains, for instance when Windows destroyed it along
  // with its owner. The leftover object is then deleted and a new one built. Otherwise the
  // existing dialog is returned and `parent` has no effect.
  if (g_faceShopDlg && !::IsWindow(g_faceShopDlg->GetHWND())) Destroy();
  if (g_faceShopDlg) return g_faceShopDlg;
  auto* dialog = new CFaceShopDlg();
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), kFaceShopStyle, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  g_faceShopDlg = dialog;
  return dialog;
}

void CFaceShopDlg::Destroy() {
  CFaceShopDlg* dialog = g_faceShopDlg;
  // Cleared before the window is torn down, so GetInstance returns null to code that runs during
  // DestroyWindow, not a dialog about to be deleted.
  g_faceShopDlg = nullptr;
  if (!dialog) return;
  if (::IsWindow(dialog->GetHWND())) ::DestroyWindow(dialog->GetHWND());
  delete dialog;
}

void CFaceShopDlg::SetFaceInfo(CFaceShopDlg* dialog, const SdkFaceUserParam& param) {
  if (dialog) dialog->AddOrRefresh(param);
}

// Maps the custom element names of the layouts to their classes; AddTile hands this object to the
// tile builder as well. The dynamic_casts to CDownLoadPicUI elsewhere succeed only for elements
// created under the DownLoadPic name.
DirectUICore::CControlUI* CFaceShopDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  if (std::wcscmp(className, L"ArcReport") == 0) return new CArcReportUI();
  return nullptr;
}

// Starts in the single-customer form, with the strip hidden and the lower height. AddOrRefresh
// raises the height from 490 to 610 when a second customer joins.
void CFaceShopDlg::Init() {
  FaceShopSetVisible(*this, L"arcFace", false);
  FaceShopSetVisible(*this, L"htFace", false);
  ResizeClient(-1, kSingleHeight);
}

// The message sequence number travels in the entry's `mode` field. An index outside the list, such
// as the initial -1, gives 0.
int CFaceShopDlg::Sequence(int index) const {
  return index >= 0 && index < static_cast<int>(faces_.size()) ? faces_[static_cast<size_t>(index)].mode : 0;
}

bool CFaceShopDlg::ReadDetail(const char* userId, Detail* out) const {
  HubletMain* main = GetMainPtr();
  if (!main || !out) return false;
  main->GetFaceUserDetailData(userId, &out->info, &out->consumption, &out->tags);
  // Success is judged by the id that was filled in. `out` must therefore be a fresh Detail, since
  // an id left from an earlier read would count as found.
  return !vexbase::FieldText(out->info.id).empty();
}

bool CFaceShopDlg::ReadCurrent(Detail* out) const {
  // CurrentValid has to come first: it keeps current_ from indexing the list while it is -1.
  return CurrentValid() && ReadDetail(faces_[static_cast<size_t>(current_)].user_id, out);
}

// A customer without stored detail is not added. One already listed gets no second tile and is
// redrawn only if it is the one on display, so a refresh of a waiting customer never replaces what
// the user is looking at.
void CFaceShopDlg::AddOrRefresh(const SdkFaceUserParam& param) {
  Detail detail;
  const std::string userId = vexbase::FieldText(param.user_id);
  if (!ReadDetail(userId.c_str(), &detail)) return;
  for (size_t i = 0; i < faces_.size(); ++i) {
    if (vexbase::FieldText(faces_[i].user_id) != userId) continue;
    if (static_cast<int>(i) == current_) ShowCustomer(detail, param.mode);
    return;
  }
  // The entry must be in the list before AddTile runs, because AddTile takes the last index as the
  // new tile's own: a third customer gets index 2.
  faces_.push_back(param);
  // The first customer's tile is built while the strip stays hidden, so it is not marked yet.
  if (current_ == -1) {
    current_ = 0;
    ShowCustomer(detail, param.mode);
    AddTile(detail);
  } else {
    AddTile(detail);
    // Equal indexes mark the current tile without resetting another one. This catches up on the
    // first customer's tile, which was added unmarked, now that the strip is visible.
    MarkTiles(current_, current_);
    UpdateArrows();
  }
  if (faces_.size() > 1) ResizeClient(-1, kStripHeight);
}

void CFaceShopDlg::ShowCustomer(const Detail& detail, int sequence) {
  ShowBaseInfo(detail.info, sequence);
  ShowConsumption(detail.consumption);
  ShowTags(detail.tags);
}

// Needs the stored message behind `sequence`; without it the method returns before changing a
// control. The snapshot comes from the message, whereas name, phone, guide and level come from the
// customer's detail.
void CFaceShopDlg::ShowBaseInfo(const SdkFaceUserDetailInfo& detail, int sequence) {
  HubletMain* main = GetMainPtr();
  SdkMsgInfo message{};
  if (!main || main->FindMsg(6, sequence, &message) <= 0) return;
  // The message id names the picture files only as one plain file name.
  const std::string messageId = vexbase::FieldText(message.message_id);
  SdkMsgImageInfo snapshot{};
  if (main->FindMsg2(6, sequence, &snapshot) > 0)
    FaceShopShowPicture(dynamic_cast<CDownLoadPicUI*>(FindControl(L"picCurFace")), vexbase::FieldText(snapshot.url),
                        faceshop::PictureFileName(messageId, ".jpg"));
  const std::string old = vexbase::FieldText(detail.imgurl);
  if (!old.empty())
    FaceShopShowPicture(dynamic_cast<CDownLoadPicUI*>(FindControl(L"picOldFace")), old,
                        faceshop::PictureFileName(messageId, "_old.jpg"));
  FaceShopSetText(*this, L"lbFaceName", faceshop::OrDashes(FaceShopField(detail.realname)));
  FaceShopSetText(*this, L"lbFaceAge", faceshop::AgeLine(detail.sex, detail.age));
  const std::tm today = FaceShopToday();
  FaceShopSetVisible(*this, L"lbFaceBirthTip",
                     faceshop::BirthdayIsToday(vexbase::FieldText(detail.birthday), today.tm_mon + 1, today.tm_mday));
  // The guide's name and the button for binding one exclude each other: a customer with a guide
  // shows the label, one without shows the button. The level and the member button below follow
  // the same rule.
  const std::wstring guide = FaceShopField(detail.sales_name);
  FaceShopSetText(*this, L"lbFaceGuide", guide);
  FaceShopSetVisible(*this, L"lbFaceGuide", !guide.empty());
  FaceShopSetVisible(*this, L"btnFaceGuide", guide.empty());
  std::wstring phone = LangText("STRING_PHONE_FORMAT");
  // The placeholder is replaced by hand, so neither the language text nor the stored number acts
  // as a printf format. A format without "%s" is shown unchanged.
  const size_t at = phone.find(L"%s");
  if (at != std::wstring::npos) phone.replace(at, 2, faceshop::OrDashes(FaceShopField(detail.mobile)));
  FaceShopSetText(*this, L"lbFacePhone", phone);
  const std::wstring level = FaceShopField(detail.level_name);
  FaceShopSetText(*this, L"lbFaceVip", LangText(level.empty() ? "STRING_VIP_NAME" : "STRING_LEVEL_NAME"));
  FaceShopSetText(*this, L"lbFaceVip1", level);
  FaceShopSetVisible(*this, L"lbFaceVip1", !level.empty());
  FaceShopSetVisible(*this, L"btnFaceVip", level.empty());
}

void CFaceShopDlg::ShowConsumption(const SdkFaceConsumptionInfo& consumption) {
  const std::wstring amount = LangText("STRING_AMOUNT_FORMAT");
  const std::wstring count = LangText("STRING_COUNT_FORMAT");
  FaceShopSetText(*this, L"lbFaceOrder1", faceshop::WholeNumber(vexbase::FieldText(consumption.order_amount), amount));
  FaceShopSetText(*this, L"lbFaceOrder2", faceshop::WholeNumber(vexbase::FieldText(consumption.order_count), count));
  FaceShopSetText(*this, L"lbFaceOrder3", faceshop::ShortTime(vexbase::FieldText(consumption.last_order_time)));
  FaceShopSetText(*this, L"lbFaceDeposit1", faceshop::WholeNumber(vexbase::FieldText(consumption.deposit_amount), amount));
  FaceShopSetText(*this, L"lbFaceDeposit2", faceshop::WholeNumber(vexbase::FieldText(consumption.deposit_count), count));
  FaceShopSetText(*this, L"lbFaceDeposit3", faceshop::ShortTime(vexbase::FieldText(consumption.last_deposit_time)));
  HubletMain* main = GetMainPtr();
  // Privacy setting 1 with the value 1 masks the arrival total as "--". Without a HubletMain the
  // setting cannot be read and the total is shown.
  const bool hidden = main && main->GetFacePrivacySetting(1) == 1;
  FaceShopSetText(*this, L"lbFaceArrive1",
                  hidden ? L"--" : faceshop::WholeNumber(vexbase::FieldText(consumption.total_arrive), count));
  FaceShopSetText(*this, L"lbFaceArrive2", faceshop::ShortTime(vexbase::FieldText(consumption.last_arrive_time)));
}

// Rebuilds the whole row for the customer, so buttons of the previous one do not remain. The last
// button is the entry for adding a tag, which is therefore present even when the tag list is
// empty.
void CFaceShopDlg::ShowTags(const std::vector<SdkFaceTagItem>& tags) {
  auto* box = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceTag"));
  if (!box) return;
  box->RemoveAll();
  auto addButton = [box](bool adds, const std::wstring& text) {
    auto* button = new DirectUICore::CButtonUI();
    // Only a named button reaches OnBtnAddFaceTag through the event table. Ordinary tags stay
    // unnamed and do nothing when clicked.
    if (adds) button->SetName(L"BtnAddFaceTag");
    // Tag names come from the service: shown as plain text, never markup.
    button->SetShowHtml(false);
    button->SetText(text);
    button->SetToolTip(text);
    button->SetBkColor(kFaceShopTagBack);
    button->SetTextColor(kFaceShopAccent);
    button->SetFixedWidth(kFaceShopTagWidth);
    button->SetFont(kFaceShopTagFont);
    button->SetTextStyle(vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_END_ELLIPSIS |
                         vexgfx::DT_NOPREFIX);
    box->Add(button);
  };
  // A tag the service does not know yet (id 0) opens the tag dialog too.
  for (const SdkFaceTagItem& tag : tags) addButton(tag.tag_id == 0, FaceShopField(tag.tag_name));
  addButton(true, L"+" + LangText("STRING_ADD_TAG"));
}

// Builds the tile for the entry last pushed to faces_. Tiles are appended in list order, which
// MarkTiles relies on when it looks one up by position.
void CFaceShopDlg::AddTile(const Detail& detail) {
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceImg"));
  if (strip) {
    // The layout file is named only until one tile has been created; later calls use the builder's
    // overload without a file. tilesParsed_ stays false after a failure, so the next customer
    // tries the file again.
    DirectUICore::CControlUI* tile = tilesParsed_ ? tiles_->Create(this, &pm_) : tiles_->Create(kTileLayout, this, &pm_);
    tilesParsed_ = tilesParsed_ || tile != nullptr;
    if (auto* box = dynamic_cast<DirectUICore::CContainerUI*>(tile)) {
      const int index = static_cast<int>(faces_.size()) - 1;
      const int sequence = Sequence(index);
      auto* picture = dynamic_cast<CDownLoadPicUI*>(box->FindSubControl(L"picItemFace"));
      SdkMsgImageInfo snapshot{};
      HubletMain* main = GetMainPtr();
      if (picture && main && main->FindMsg2(6, sequence, &snapshot) > 0)
        FaceShopShowPicture(picture, vexbase::FieldText(snapshot.url), std::to_string(sequence) + ".jpg");
      // The same index goes on the picture, the hit button and the tile itself, because
      // OnFaceTileClick reads the tag of whichever control sent the click.
      if (picture) picture->SetTag(static_cast<uint64_t>(index));
      // The tile answers a click over its picture even while the picture
      // is missing (a missing picture is a disabled control).
      if (DirectUICore::CControlUI* hit = box->FindSubControl(L"btnFaceTileHit")) hit->SetTag(static_cast<uint64_t>(index));
      if (DirectUICore::CControlUI* name = box->FindSubControl(L"lbItemName"))
        name->SetText(faceshop::OrDashes(FaceShopField(detail.info.realname)));
      if (DirectUICore::CControlUI* tip = box->FindSubControl(L"lbItemTip")) {
        const std::wstring guide = FaceShopField(detail.info.sales_name);
        tip->SetText(LangText("STRING_GUIDE_FACESHOP_EX") + L" " + (guide.empty() ? L"-" : guide));
      }
      box->SetTag(static_cast<uint64_t>(index));
      box->SetName(L"FaceShopPic");
      box->SetFixedWidth(kFaceShopTileWidth);
      strip->Add(box);
    }
  }
  // With a single customer there is nothing to switch between, so the strip appears from the
  // second one on.
  FaceShopSetVisible(*this, L"htFace", faces_.size() != 1);
}

// Moves the accent border from the old tile to the new one and collapses the new one to its
// picture. The old tile gets back only its plain border: it stays collapsed, with tag 1 still set,
// so a narrow tile is one that has been selected before.
void CFaceShopDlg::MarkTiles(int oldIndex, int newIndex) {
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceImg"));
  if (!strip) return;
  if (oldIndex != newIndex) {
    if (DirectUICore::CControlUI* old = strip->GetItemAt(oldIndex)) {
      old->SetBorderColor(kFaceShopTileBorder);
      old->SetBorderSize(1);
    }
  }
  auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(strip->GetItemAt(newIndex));
  if (!tile) return;
  if (DirectUICore::CControlUI* base = tile->FindSubControl(L"vtBaseItem")) base->SetVisible(false);
  // Tag slot 1 records the collapsed state for the width sum in UpdateArrows. The tile's index
  // sits in the plain tag and is not touched.
  tile->SetTagAt(1, 1);
  tile->SetFixedWidth(kFaceShopCollapsedWidth);
  tile->SetBorderColor(kFaceShopAccent);
  tile->SetBorderSize(1);
}

// Scrolling works by hiding tiles at the left end, so the first visible tile is the scroll
// position. Back is enabled when a tile is hidden before it, and forward when the tiles from there
// on fill the strip.
void CFaceShopDlg::UpdateArrows() {
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceImg"));
  if (!strip) return;
  int first = 0;
  while (first < strip->GetCount() && !strip->GetItemAt(first)->IsVisible()) ++first;
  int sum = 0;
  for (int i = first; i < strip->GetCount(); ++i)
    sum += strip->GetItemAt(i)->GetTagAt(1) == 1 ? kFaceShopCollapsedWidth : kFaceShopTileWidth;
  const int width = strip->GetWidth();
  // A width below 400 is not used for the comparison, and 540 takes its place. With 540, one
  // collapsed and two full tiles make 100 + 180 + 180 = 460 and leave forward disabled; a third
  // full tile makes 640 and enables it.
  const int threshold = width >= 400 ? width : 540;
  if (DirectUICore::CControlUI* next = FindControl(L"btnFaceNext")) next->SetEnabled(sum >= threshold);
  if (DirectUICore::CControlUI* pre = FindControl(L"btnFacePre")) pre->SetEnabled(first > 0);
  strip->Invalidate();
}

void CFaceShopDlg::OnBtnFacePre(DirectUICore::TNotifyUI&) {
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceImg"));
  if (!strip) return;
  int first = 0;
  while (first < strip->GetCount() && !strip->GetItemAt(first)->IsVisible()) ++first;
  // Brings back the nearest hidden tile. If all tiles are hidden, `first` equals the count and the
  // last tile returns, which is why that value is allowed.
  if (first > 0 && first <= strip->GetCount()) strip->GetItemAt(first - 1)->SetVisible(true);
  UpdateArrows();
}

// Scrolls by one tile: the first visible one is hidden and the search stops there. Hidden tiles
// keep their place in the strip, so positions still match the indexes in faces_.
void CFaceShopDlg::OnBtnFaceNext(DirectUICore::TNotifyUI&) {
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceImg"));
  if (!strip) return;
  for (int i = 0; i < strip->GetCount(); ++i) {
    if (!strip->GetItemAt(i)->IsVisible()) continue;
    strip->GetItemAt(i)->SetVisible(false);
    break;
  }
  UpdateArrows();
}

void CFaceShopDlg::OnFaceTileClick(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const int index = static_cast<int>(msg.sender->GetTag());
  // A click on the customer already shown does nothing. The range check guards the list access,
  // since the index comes from a control's tag.
  if (index == current_ || index < 0 || index >= static_cast<int>(faces_.size())) return;
  const int old = current_;
  current_ = index;
  Detail detail;
  if (ReadDetail(faces_[static_cast<size_t>(index)].user_id, &detail)) {
    ShowCustomer(detail, Sequence(index));
    MarkTiles(old, index);
  }
  if (DirectUICore::CControlUI* strip = FindControl(L"htFace")) strip->Invalidate();
}

// Sends only the request, for the store of the current customer. The guide dialog is opened by
// OnFaceGuide when WM_UI_FACE_GUIDE arrives.
void CFaceShopDlg::OnBtnFaceGuide(DirectUICore::TNotifyUI&) {
  HubletMain* main = GetMainPtr();
  if (main && CurrentValid()) main->GetFaceUserGuide(faces_[static_cast<size_t>(current_)].store_id);
}

void CFaceShopDlg::OnBtnAddFaceTag(DirectUICore::TNotifyUI&) {
  if (HubletMain* main = GetMainPtr()) main->GetFaceUserTag();
}

void CFaceShopDlg::OnBtnFaceVip(DirectUICore::TNotifyUI&) {
  Detail detail;
  if (!ReadCurrent(&detail)) return;
  // Copied, not referenced, because the modal dialog below runs a message loop in which closing
  // this window can empty faces_. The request after the dialog then still has a valid entry.
  const SdkFaceUserParam entry = faces_[static_cast<size_t>(current_)];
  SdkFaceUserVipParam param{};
  param.store_id = detail.info.store_id;
  vexbase::CopyToField(vexbase::FieldText(detail.info.id), param.user_id, sizeof(param.user_id));
  param.sex = detail.info.sex;
  param.age = detail.info.age;
  CFaceVipDlg dialog(param, entry.mode);
  // Result 1 means the dialog was confirmed. Both a cancel and the 2 for a window that could not
  // open end here without asking for the detail again.
  if (FaceShopRunModal(dialog, GetHWND(), "STRING_FACE_ADD_VIP_TITLE") != 1) return;
  if (HubletMain* main = GetMainPtr()) main->GetFaceUserDetail(&entry, 1);
}

void CFaceShopDlg::OnBtnFaceNo(DirectUICore::TNotifyUI&) {
  Detail detail;
  if (!ReadCurrent(&detail)) return;
  // Read before the modal dialog, so the report stays tied to the message on display when the
  // button was pressed, even if current_ changes meanwhile.
  const int sequence = Sequence(current_);
  CFaceConfirmDlg confirm(detail.info, sequence);
  if (FaceShopRunModal(confirm, GetHWND(), "STRING_FACE_CONFIRM") != 1) return;
  HubletMain* main = GetMainPtr();
  SdkMsgImageInfo snapshot{};
  // The report names the snapshot by its address, so nothing is sent when the message's image
  // record cannot be found.
  if (!main || main->FindMsg2(6, sequence, &snapshot) <= 0) return;
  SdkFaceUserLikeParam like{};
  vexbase::CopyToField(vexbase::FieldText(detail.info.id), like.user_id, sizeof(like.user_id));
  vexbase::CopyToField(vexbase::FieldText(snapshot.url), like.url, sizeof(like.url));
  like.store_id = detail.info.store_id;
  main->GetFaceUserLike(&like);
}

LRESULT CFaceShopDlg::OnFaceUserLike(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // CloseAndForget only hides the window, so an answer can arrive after the user has closed it. It
  // is then consumed without a message box or dialog; the other answer handlers do the same.
  if (!::IsWindowVisible(GetHWND())) return 0;
  // A nonzero wParam reports failure, and lParam otherwise points to the record. Both are tested
  // before the pointer is read.
  if (wParam != 0 || lParam == 0) {
    ShowNotifyMsg(LangText("STRING_FACE_LIKE_FAIL"), GetHWND());
    return 0;
  }
  // The answer's record lives only while it is sent: copied before the
  // dialog runs its own loop.
  const SdkFaceUserLikeParam like = *reinterpret_cast<const SdkFaceUserLikeParam*>(lParam);
  CFaceMergeDlg dialog(like, Sequence(current_));
  if (FaceShopRunModal(dialog, GetHWND(), "STRING_FACE_MERGE") == 1)
    ShowNotifyMsg(LangText("STRING_NONE_FACE_MERGE_TIP"), GetHWND());
  return 0;
}

LRESULT CFaceShopDlg::OnFaceMerged(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!::IsWindowVisible(GetHWND())) return 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_FACE_MERGE_FAIL"), GetHWND());
    return 0;
  }
  ShowNotifyMsg(LangText("STRING_FACE_MERGE_SUCCESS"), GetHWND());
  HubletMain* main = GetMainPtr();
  if (main && CurrentValid()) {
    const SdkFaceUserParam entry = faces_[static_cast<size_t>(current_)];
    // Asks for the current customer's detail again, since the merge can have changed it. The entry
    // is copied first, so the argument does not point into faces_.
    main->GetFaceUserDetail(&entry, 1);
  }
  return 0;
}

LRESULT CFaceShopDlg::OnFaceGuide(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (!::IsWindowVisible(GetHWND())) return 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_FACE_GUIDE_FAIL"), GetHWND());
    return 0;
  }
  // The list can be empty by the time the answer arrives, so the index is checked again before the
  // user id is read.
  if (!CurrentValid()) return 0;
  CFaceGuideDlg dialog(static_cast<int>(lParam), vexbase::FieldText(faces_[static_cast<size_t>(current_)].user_id));
  FaceShopRunModal(dialog, GetHWND(), "STRING_ADD_FACE_GUIDE");
  return 0;
}

// Looks the customer up by id, not through current_, because the user may have switched tiles
// since sending the request. An id no longer in the list is ignored.
void CFaceShopDlg::RefreshEntryOf(const std::string& userId) {
  HubletMain* main = GetMainPtr();
  for (const SdkFaceUserParam& entry : faces_) {
    if (main && vexbase::FieldText(entry.user_id) == userId) {
      const SdkFaceUserParam copy = entry;
      main->GetFaceUserDetail(&copy, 1);
      return;
    }
  }
}

LRESULT CFaceShopDlg::OnFaceGuideSet(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (!::IsWindowVisible(GetHWND())) return 0;
  if (wParam != 0 || lParam == 0) {
    ShowNotifyMsg(LangText("STRING_FACE_ADD_GUIDE_FAIL"), GetHWND());
    return 0;
  }
  // The record's member_id is matched against the user ids in faces_, so the customer who was
  // changed is refreshed whichever one is on display.
  RefreshEntryOf(vexbase::FieldText(reinterpret_cast<const SdkFaceUserGuideInfo*>(lParam)->member_id));
  return 0;
}

LRESULT CFaceShopDlg::OnFaceTagSet(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (!::IsWindowVisible(GetHWND())) return 0;
  if (wParam != 0 || lParam == 0) {
    ShowNotifyMsg(LangText("STRING_FACE_TAG_FAIL"), GetHWND());
    return 0;
  }
  // The tag's `id` field holds the customer, not the tag; CFaceTagDlg::OnTagOk writes the user id
  // into that field of the first tag.
  RefreshEntryOf(vexbase::FieldText(reinterpret_cast<const SdkFaceTagItem*>(lParam)->id));
  return 0;
}

LRESULT CFaceShopDlg::OnFaceTags(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!::IsWindowVisible(GetHWND())) return 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_FACE_TAG_FAIL"), GetHWND());
    return 0;
  }
  Detail detail;
  if (!ReadCurrent(&detail)) return 0;
  CFaceTagDlg dialog;
  // Has to precede FaceShopRunModal, because the dialog's Init builds its buttons from the lists
  // filled here.
  dialog.SetFaceTags(detail.info, detail.tags);
  FaceShopRunModal(dialog, GetHWND(), "STRING_ADD_TAG");
  return 0;
}

// Returns the dialog to its empty state and keeps the window for the next Show. The list and the
// strip are emptied together because tiles refer to entries by index, and current_ = -1 makes the
// next customer the first one again.
void CFaceShopDlg::CloseAndForget() {
  current_ = -1;
  faces_.clear();
  if (auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFaceImg"))) strip->RemoveAll();
  FaceShopSetVisible(*this, L"htFace", false);
  ResizeClient(-1, kSingleHeight);
  ShowWindow(false, false);
}

void CFaceShopDlg::OnClose(DirectUICore::TNotifyUI&) { CloseAndForget(); }

LRESULT CFaceShopDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Marked as handled so that default close processing, which would destroy the window, does not
  // follow. The single instance depends on the window surviving a close.
  handled = true;
  CloseAndForget();
  return 0;
}

// Show returns null when the window could not be created, and the arrival is then dropped.
// Otherwise `parent` counts only for the call that creates the window.
void OpenFaceShopDlg(HWND parent, const SdkFaceUserParam& param) {
  CFaceShopDlg* dialog = CFaceShopDlg::Show(parent);
  if (!dialog) return;
  dialog->ShowWindow(true);
  CFaceShopDlg::SetFaceInfo(dialog, param);
}
