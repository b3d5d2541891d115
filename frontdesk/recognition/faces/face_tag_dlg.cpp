/*
 * Edits the tags of one subject, either a customer (mode_ 0) or a plate record (mode_ 1), by
 * picking from the company list or typing a name in CFaceAddTagDlg. A Set method fills company_
 * and subject_ before the window opens, and Init turns both lists into rows of buttons. Entry 0 of
 * subject_ is the button for adding a tag, not a tag, so real tags start at 1. Customer tags are
 * sent on OK and the dialog closes at once; plate changes are requests whose answers arrive as
 * WM_UI_CAR_TAG_* messages.
 */
#include "recognition/faces/face_tag_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include "recognition/faces/face_shop_texts.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pickers/picker_search.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kFaceTagAccent = 0xFFFF860D;
constexpr DWORD kFaceTagPlainText = 0xFF333333;
constexpr DWORD kFaceTagSubjectBack = 0xFFF5F5F5;
constexpr DWORD kFaceTagCompanyBorder = 0xFFD9D9D9;
constexpr int kFaceTagFont = 1;
constexpr int kFaceTagRowHeight = 28;
constexpr int kFaceTagBadgeSize = 12;

std::string FaceTagName(const SdkFaceTagItem& tag) { return vexbase::FieldText(tag.tag_name, sizeof(tag.tag_name)); }

// Lets plate tags share the lists and buttons of customer tags. The bytes are copied as they are
// and the assertion compares sizes only, so the two records must also keep the same field order.
SdkFaceTagItem FaceTagOfPlate(const SdkCheliuTagInfo& plate) {
  SdkFaceTagItem tag{};
  static_assert(sizeof(SdkFaceTagItem) == sizeof(SdkCheliuTagInfo));
  std::memcpy(&tag, &plate, sizeof(tag));
  return tag;
}

std::vector<SdkFaceTagItem> PlateCompanyTags() {
  std::vector<SdkCheliuTagInfo> plate;
  if (HubletMain* main = GetMainPtr()) main->GetCheliuTagListData(&plate);
  std::vector<SdkFaceTagItem> tags;
  for (const SdkCheliuTagInfo& entry : plate) tags.push_back(FaceTagOfPlate(entry));
  return tags;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFaceAddTagDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"btnCannel", OnCancel)
UI_ON_NOTIFY(L"click", L"btnOk", OnAddTagOk)
UI_ON_NOTIFY(L"setfocus", L"EditFaceTag", OnTagEditFocus)
UI_ON_NOTIFY(L"killfocus", L"EditFaceTag", OnTagEditBlur)
UI_ON_NOTIFY(L"textchanged", L"EditFaceTag", OnTagEditChanged)
UI_END_EVENT_TABLE()

CFaceAddTagDlg::CFaceAddTagDlg(SdkFaceTagItem* entry) : CAppWindow(kLayout, 255, false), entry_(entry) {}

// The hint is real text in the edit. That is why the focus handlers remove and restore it, and why
// OK stays disabled until something else has been typed.
void CFaceAddTagDlg::Init() {
  edit_ = FindControl(L"EditFaceTag");
  ok_ = FindControl(L"btnOk");
  if (edit_) edit_->SetText(L"STRING_INPUT_TAG_TIP");
  if (ok_) ok_->SetEnabled(false);
}

void CFaceAddTagDlg::OnTagEditFocus(DirectUICore::TNotifyUI&) {
  if (edit_ && TrimBlanks(edit_->GetText()) == LangText("STRING_INPUT_TAG_TIP")) edit_->SetText(L"");
}

void CFaceAddTagDlg::OnTagEditBlur(DirectUICore::TNotifyUI&) {
  if (edit_ && TrimBlanks(edit_->GetText()).empty()) edit_->SetText(L"STRING_INPUT_TAG_TIP");
}

void CFaceAddTagDlg::OnTagEditChanged(DirectUICore::TNotifyUI&) {
  if (!edit_ || !ok_) return;
  const std::wstring text = edit_->GetText();
  // The hint itself also counts as a text change when it is put back, so it is compared here to
  // keep OK disabled for it.
  ok_->SetEnabled(!text.empty() && text != LangText("STRING_INPUT_TAG_TIP"));
}

// Writes the name into the caller's item, which must outlive the dialog, and leaves its other
// fields alone. Close(1) is the result OnAddTagClick waits for.
void CFaceAddTagDlg::OnAddTagOk(DirectUICore::TNotifyUI&) {
  if (!edit_ || !entry_) return;
  CStringToUtf8(edit_->GetText(), entry_->tag_name, static_cast<int>(sizeof(entry_->tag_name)));
  Close(1);
}

UI_BEGIN_EVENT_TABLE(CFaceTagDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"btnCannel", OnCancel)
UI_ON_NOTIFY(L"click", L"btnOk", OnTagOk)
UI_ON_NOTIFY(L"click", L"btnFaceTag", OnCompanyTagClick)
UI_ON_NOTIFY(L"click", L"btnFaceUserTag", OnAddTagClick)
UI_ON_NOTIFY(L"click", L"btnFaceUserDel", OnSubjectTagDelete)
UI_ON_NOTIFY(L"click", L"btnFaceAllDel", OnCompanyTagDelete)
UI_ON_NOTIFY(L"mouseenter", L"btnFaceUserTagMove", OnSubjectTagEnter)
UI_ON_NOTIFY(L"mouseleave", L"btnFaceUserTagMove", OnSubjectTagLeave)
UI_ON_NOTIFY(L"mouseenter", L"btnFaceTag", OnCompanyTagEnter)
UI_ON_NOTIFY(L"mouseleave", L"btnFaceTag", OnCompanyTagLeave)
UI_ON_MESSAGE(WM_UI_CAR_TAG_DELETED, OnPlateTagDeleted)
UI_ON_MESSAGE(WM_UI_CAR_TAG_ADDED, OnPlateTagAdded)
UI_ON_MESSAGE(WM_UI_CAR_TAG_BOUND, OnPlateTagBound)
UI_END_EVENT_TABLE()

CFaceTagDlg::CFaceTagDlg() : CAppWindow(kLayout, 255, false) { ResetSubject(); }

CFaceTagDlg::~CFaceTagDlg() {
  AppContext* context = GetAppContext();
  // Clears the shared handle only if it is this window's, so another dialog's registration
  // survives. The check for a null handle covers a dialog that was never created.
  if (context && GetHWND() && context->hFaceTagDlg == GetHWND()) context->hFaceTagDlg = nullptr;
}

// Leaves exactly one entry, the add button's text with id 0. The constructor calls this and no
// deletion removes entry 0, so subject_ is never empty and begin() + 1 is always valid.
void CFaceTagDlg::ResetSubject() {
  SdkFaceTagItem add{};
  CStringToUtf8(LangText("STRING_FACE_ADD_TAG"), add.tag_name, static_cast<int>(sizeof(add.tag_name)));
  subject_.assign(1, add);
}

// Call this before the window is created: it fills the lists but draws nothing. The company tags
// are read from data HubletMain already holds, and stay empty without a HubletMain.
void CFaceTagDlg::SetFaceTags(const SdkFaceUserDetailInfo& detail, const std::vector<SdkFaceTagItem>& tags) {
  mode_ = 0;
  userId_ = vexbase::FieldText(detail.id, sizeof(detail.id));
  ResetSubject();
  subject_.insert(subject_.end(), tags.begin(), tags.end());
  company_.clear();
  if (HubletMain* main = GetMainPtr()) main->GetFaceUserTagData(&company_);
}

void CFaceTagDlg::SetPlateRecord(const SdkCheliuRecordInfo& record, int* tagsChanged) {
  mode_ = 1;
  record_ = record;
  // The pointer is kept, not copied, and ReloadPlateCompanyTags writes through it later. The
  // variable must live as long as the dialog; null is allowed.
  tagsChanged_ = tagsChanged;
  company_ = PlateCompanyTags();
}

// Needs SetPlateRecord first, which sets the mode and the record whose id is looked up here. In
// customer mode it leaves the list alone.
void CFaceTagDlg::SetPlateTags() {
  if (mode_ != 1) return;
  ResetSubject();
  std::vector<SdkCheliuTagInfo> bound;
  if (HubletMain* main = GetMainPtr()) main->GetCheliuListItem(vexbase::FieldText(record_.id).c_str(), &bound);
  for (const SdkCheliuTagInfo& tag : bound) subject_.push_back(FaceTagOfPlate(tag));
}

void CFaceTagDlg::Init() {
  // Publishes the window handle in the application context; the destructor withdraws it.
  if (AppContext* context = GetAppContext()) context->hFaceTagDlg = GetHWND();
  companyArea_.box = FindControl(L"vtFaceAllTag");
  subjectArea_.box = FindControl(L"vtFaceUserTag");
  userDel_ = FindControl(L"btnFaceUserDel");
  allDel_ = FindControl(L"btnFaceAllDel");
  BuildCompanyArea();
  BuildSubjectArea();
}

DirectUICore::CControlUI* CFaceTagDlg::NewTagButton(const std::wstring& text, DWORD textColor) {
  auto* button = new DirectUICore::CButtonUI();
  // Tag names come from the service: plain text, never markup.
  button->SetShowHtml(false);
  button->SetText(text);
  button->SetToolTip(text);
  button->SetTextColor(textColor);
  button->SetFont(kFaceTagFont);
  button->SetTextStyle(vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_END_ELLIPSIS |
                       vexgfx::DT_NOPREFIX);
  int measured = 0;
  // Without a root control the text is not measured, and the width of 0 turns into the minimum of
  // 79 in TagButtonWidth.
  if (pm_.GetRoot()) measured = vexgfx::MeasureTextLine(vexbase::WideToUtf8(text), pm_.GetFont(kFaceTagFont)).Width();
  button->SetFixedWidth(faceshop::TagButtonWidth(measured));
  return button;
}

// Takes over the button: it goes into a row, or is deleted if the area has no container. Callers
// must finish setting it up beforehand and not touch it afterwards.
void CFaceTagDlg::AddButton(TagArea& area, DirectUICore::CControlUI* button) {
  auto* box = area.box ? static_cast<DirectUICore::CContainerUI*>(area.box->GetInterface(L"Container")) : nullptr;
  if (!box) {
    delete button;
    return;
  }
  const int width = button->GetFixedWidth();
  DirectUICore::CContainerUI* row =
      box->GetCount() > 0 ? static_cast<DirectUICore::CContainerUI*>(box->GetItemAt(box->GetCount() - 1)) : nullptr;
  // usedWidth counts the buttons of the last row and the gaps between them: widths 79 and 120 give
  // 199 plus one kButtonGap. A button that would pass kRowWidth starts a new row, where it is
  // accepted whatever its width.
  if (!row || area.usedWidth + kButtonGap + width > kRowWidth) {
    row = new DirectUICore::CHorizontalLayoutUI();
    row->SetFixedHeight(kFaceTagRowHeight);
    row->SetChildPadding(kButtonGap);
    box->Add(row);
    area.usedWidth = width;
  } else {
    area.usedWidth += width + kButtonGap;
  }
  row->Add(button);
}

void CFaceTagDlg::BuildCompanyArea() {
  if (auto* box = companyArea_.box ? static_cast<DirectUICore::CContainerUI*>(companyArea_.box->GetInterface(L"Container")) : nullptr)
    box->RemoveAll();
  companyArea_.usedWidth = 0;
  for (const SdkFaceTagItem& tag : company_) {
    DirectUICore::CControlUI* button = NewTagButton(L"+" + Utf8ToCString(FaceTagName(tag).c_str()), kFaceTagPlainText);
    button->SetName(L"btnFaceTag");
    button->SetBorderRound(SIZE{4, 4});
    button->SetBorderColor(kFaceTagCompanyBorder);
    button->SetBorderSize(1);
    // Going through uint32_t avoids sign extension, so the tag holds just the 32 bits of the id.
    // Casting back to int32_t in the click and delete handlers restores it, negative values
    // included.
    button->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(tag.tag_id)));
    AddButton(companyArea_, button);
  }
}

// Entry 0 gets the name whose click opens the add dialog. The others get the name that reacts to
// hovering and brings up the delete badge. The tag is the position in subject_, not the tag id.
void CFaceTagDlg::AddSubjectButton(size_t index) {
  const bool addEntry = index == 0;
  DirectUICore::CControlUI* button = NewTagButton(Utf8ToCString(FaceTagName(subject_[index]).c_str()),
                                                 addEntry ? kFaceTagAccent : kFaceTagPlainText);
  if (addEntry) {
    button->SetName(L"btnFaceUserTag");
  } else {
    button->SetName(L"btnFaceUserTagMove");
  }
  button->SetBkColor(kFaceTagSubjectBack);
  button->SetTag(index);
  AddButton(subjectArea_, button);
}

void CFaceTagDlg::BuildSubjectArea() {
  if (auto* box = subjectArea_.box ? static_cast<DirectUICore::CContainerUI*>(subjectArea_.box->GetInterface(L"Container")) : nullptr)
    box->RemoveAll();
  subjectArea_.usedWidth = 0;
  for (size_t i = 0; i < subject_.size(); ++i) AddSubjectButton(i);
}

void CFaceTagDlg::OnCompanyTagClick(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const auto id = static_cast<int32_t>(msg.sender->GetTag());
  const auto found = std::find_if(company_.begin(), company_.end(), [&](const SdkFaceTagItem& tag) { return tag.tag_id == id; });
  if (id == 0 || found == company_.end()) return;
  const std::string name = FaceTagName(*found);
  for (const SdkFaceTagItem& tag : subject_) {
    // Duplicates are recognised by name, because typed tags can all have id 0 and would look alike
    // by id.
    if (FaceTagName(tag) == name) return;
  }
  subject_.push_back(*found);
  // Appending leaves earlier positions unchanged, so one new button is enough and the area need
  // not be rebuilt.
  AddSubjectButton(subject_.size() - 1);
}

void CFaceTagDlg::AddSubjectTag(const std::string& name) {
  SdkFaceTagItem entry{};
  vexbase::CopyToField(name, entry.tag_name, sizeof(entry.tag_name));
  for (const SdkFaceTagItem& tag : company_) {
    // A typed name that exists in the company list takes over that whole entry, including its id.
    // An unknown name keeps id 0.
    if (FaceTagName(tag) == name) entry = tag;
  }
  for (const SdkFaceTagItem& tag : subject_) {
    if (FaceTagName(tag) == name) return;
  }
  subject_.push_back(entry);
  AddSubjectButton(subject_.size() - 1);
}

void CFaceTagDlg::OnAddTagClick(DirectUICore::TNotifyUI&) {
  // Kept as a member because plate mode needs the name after this method has returned:
  // OnPlateTagAdded reads it when the answer arrives.
  added_ = SdkFaceTagItem{};
  CFaceAddTagDlg dialog(&added_);
  if (!dialog.Create(GetHWND(), LangText("STRING_FACE_ADD_TAG").c_str(), WS_POPUP, 0)) return;
  dialog.CenterWindow();
  if (dialog.ShowModal() != 1) return;
  const std::string name = FaceTagName(added_);
  // A plate tag is first created by the service and joins the subject only on success. A customer
  // tag is added at once and sent with the others on OK.
  if (mode_ == 1) {
    if (HubletMain* main = GetMainPtr()) main->AddCheliuTag(name.c_str());
    return;
  }
  AddSubjectTag(name);
}

void CFaceTagDlg::PlaceBadge(DirectUICore::CControlUI* badge, DirectUICore::CControlUI* over, uint64_t tag) {
  if (!badge || !over) return;
  const RECT button = over->GetPos();
  RECT parent = badge->GetParent() ? badge->GetParent()->GetPos() : RECT{};
  // Float positions are relative to the parent, so its origin is subtracted. A button with right
  // 200 and top 50 in a parent at 20,10 puts the 12-pixel badge at 168,40 to 180,52, its top right
  // corner.
  badge->SetFloatPos(RECT{button.right - kFaceTagBadgeSize - parent.left, button.top - parent.top, button.right - parent.left,
                          button.top + kFaceTagBadgeSize - parent.top});
  badge->SetTag(tag);
  badge->SetVisible(true);
}

// Moving from the button onto the badge also makes the mouse leave the button. The badge therefore
// stays while the cursor is over it, otherwise it would vanish before it could be clicked.
void CFaceTagDlg::LeaveBadge(DirectUICore::CControlUI* badge) {
  if (!badge) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(GetHWND(), &cursor);
  const RECT at = badge->GetPos();
  if (badge->IsVisible() && cursor.x >= at.left && cursor.x < at.right && cursor.y >= at.top && cursor.y < at.bottom) return;
  // Tag 0 means no target, and both delete handlers ignore it.
  badge->SetTag(0);
  badge->SetVisible(false);
}

void CFaceTagDlg::OnSubjectTagEnter(DirectUICore::TNotifyUI& msg) { PlaceBadge(userDel_, msg.sender, msg.sender ? msg.sender->GetTag() : 0); }
void CFaceTagDlg::OnSubjectTagLeave(DirectUICore::TNotifyUI&) { LeaveBadge(userDel_); }

void CFaceTagDlg::OnCompanyTagEnter(DirectUICore::TNotifyUI& msg) {
  // The badge carries the company tag's id here, whereas on subject tags it carries a position.
  // Company tags can be deleted in plate mode only.
  if (mode_ == 1) PlaceBadge(allDel_, msg.sender, msg.sender ? msg.sender->GetTag() : 0);
}

void CFaceTagDlg::OnCompanyTagLeave(DirectUICore::TNotifyUI&) {
  if (mode_ == 1) LeaveBadge(allDel_);
}

void CFaceTagDlg::OnSubjectTagDelete(DirectUICore::TNotifyUI&) {
  if (!userDel_) return;
  userDel_->SetVisible(false);
  const uint64_t index = userDel_->GetTag();
  userDel_->SetTag(0);
  // Position 0 is the add button and also the cleared badge, so neither can remove an entry.
  if (index == 0 || index >= subject_.size()) return;
  subject_.erase(subject_.begin() + static_cast<std::ptrdiff_t>(index));
  // Later entries move up by one, so the positions stored on their buttons no longer fit. After
  // deleting entry 2, the former 3 must carry 2.
  BuildSubjectArea();
}

void CFaceTagDlg::OnCompanyTagDelete(DirectUICore::TNotifyUI&) {
  if (!allDel_ || mode_ != 1) return;
  allDel_->SetVisible(true);
  const auto id = static_cast<int32_t>(allDel_->GetTag());
  if (id == 0) return;
  // Only requests the deletion. Both lists stay as they are until OnPlateTagDeleted reports
  // success.
  if (HubletMain* main = GetMainPtr()) main->DelCheliuTag(id);
}

// Starts at 1 to leave out the add entry. Ids 12 and 7 give "12,7", and a subject without tags
// gives an empty string.
std::string CFaceTagDlg::SubjectTagIds() const {
  std::string ids;
  for (size_t i = 1; i < subject_.size(); ++i) ids += (i == 1 ? "" : ",") + std::to_string(subject_[i].tag_id);
  return ids;
}

void CFaceTagDlg::OnTagOk(DirectUICore::TNotifyUI&) {
  HubletMain* main = GetMainPtr();
  if (mode_ == 1) {
    const std::string ids = SubjectTagIds();
    // A plate may end up without tags, which is passed as a null list. The dialog stays open until
    // OnPlateTagBound reports the result.
    if (main) main->BindCheliuTag(&record_, ids.empty() ? nullptr : ids.c_str());
    return;
  }
  // A size of 1 is just the add entry, so a customer needs at least one real tag. The check also
  // guarantees that tags.front() below exists.
  if (subject_.size() < 2) {
    ShowNotifyMsg(LangText("STRING_INPUT_TAG_TIP"), GetHWND());
    return;
  }
  std::vector<SdkFaceTagItem> tags(subject_.begin() + 1, subject_.end());
  // The customer's id travels in the first tag only, and must be written before the vector is
  // moved away.
  vexbase::CopyToField(userId_, tags.front().id, sizeof(tags.front().id));
  if (main) main->SetFaceUserTag(std::move(tags));
  Close(1);
}

// Runs after a successful add or delete. It sets the caller's flag, which therefore holds even if
// the user then cancels, and redraws the company area from newly read data.
void CFaceTagDlg::ReloadPlateCompanyTags() {
  if (tagsChanged_) *tagsChanged_ = 1;
  company_ = PlateCompanyTags();
  BuildCompanyArea();
}

LRESULT CFaceTagDlg::OnPlateTagDeleted(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (mode_ != 1) return 0;
  handled = true;
  if (allDel_) {
    allDel_->SetTag(0);
    allDel_->SetVisible(false);
  }
  const int code = static_cast<int>(wParam);
  if (code == 0) {
    ReloadPlateCompanyTags();
    const auto id = static_cast<int32_t>(lParam);
    const auto found =
        std::find_if(subject_.begin() + 1, subject_.end(), [&](const SdkFaceTagItem& tag) { return tag.tag_id == id; });
    if (found != subject_.end()) {
      subject_.erase(found);
      BuildSubjectArea();
    }
    return 0;
  }
  const std::wstring text = faceshop::PlateTagDeletedText(code);
  // Codes without a text of their own produce an empty string, and then no message is shown.
  if (!text.empty()) ShowNotifyMsg(text, GetHWND());
  return 0;
}

LRESULT CFaceTagDlg::OnPlateTagAdded(WPARAM wParam, LPARAM, bool& handled) {
  if (mode_ != 1) return 0;
  handled = true;
  const int code = static_cast<int>(wParam);
  if (code == 0) {
    // The reload has to come first: AddSubjectTag finds the new tag by name in company_ and takes
    // its id from there. In the reverse order the subject could receive the name with id 0, and
    // SubjectTagIds would send that 0.
    ReloadPlateCompanyTags();
    AddSubjectTag(FaceTagName(added_));
    return 0;
  }
  const std::wstring text = faceshop::PlateTagAddedText(code);
  if (!text.empty()) ShowNotifyMsg(text, GetHWND());
  return 0;
}

LRESULT CFaceTagDlg::OnPlateTagBound(WPARAM wParam, LPARAM, bool& handled) {
  if (mode_ != 1) return 0;
  handled = true;
  // Success closes with 1. After a failure the dialog stays open with the selection intact, so the
  // user can try again.
  if (wParam == 0) {
    Close(1);
  } else {
    ShowNotifyMsg(LangText("STRING_BIND_CAR_TAG_FAIL"), GetHWND());
  }
  return 0;
}
