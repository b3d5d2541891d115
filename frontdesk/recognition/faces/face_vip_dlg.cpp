/*
 * Runs a form whose shared state is param_: the constructor seeds it, Init shows parts of it in
 * the controls, and ValidateVip writes the controls back into it. Edits hold their placeholder as
 * real text, so focus and blur handlers swap it in and out, and reading a field must tell it from
 * typed input. Changes to the required fields rerun the validation, which drives the OK button. OK
 * validates again and sends the record; the answer comes back as WM_UI_FACE_VIP_SET and either
 * closes the dialog or shows a tip that a timer clears.
 */
#include "recognition/faces/face_vip_dlg.h"

#include <apigate/message_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/edit.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/stores/org_tree_cache.h"
#include "recognition/faces/face_shop_texts.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pickers/picker_search.h"
#include "base/helpers/text_convert.h"

namespace {

// Pairs an edit's control name with the language key of its placeholder. Filling, focus, blur and
// validation all go through this pairing, so they agree on what counts as empty.
struct VipPlaceholder {
  const wchar_t* edit;
  const char* key;
};

// Every edit with its placeholder key.
constexpr VipPlaceholder kVipPlaceholders[] = {
    {L"EditFaceName", "STRING_REQUIRED"},  {L"EditFaceAge", "STRING_REQUIRED"},
    {L"EditFacePhone", "STRING_REQUIRED"}, {L"EditFaceVip", "STRING_REQUIRED"},
    {L"EditFaceBirth", "STRING_OPTIONAL"}, {L"EditFaceDec", "STRING_OPTIONAL_256"},
};

// Compares by content and returns null for a control without a placeholder, which callers must
// check before using the key.
const char* VipPlaceholderOf(const std::wstring& edit) {
  for (const VipPlaceholder& entry : kVipPlaceholders) {
    if (edit == entry.edit) return entry.key;
  }
  return nullptr;
}

}  // namespace

// Birthday and remark send no text change here because they are optional and cannot alter whether
// OK is enabled. Birthday has its own blur handler, since its text must also read as a date. The
// timer is bound to the remark edit because OnFaceVipSet starts it on that control.
UI_BEGIN_EVENT_TABLE(CFaceVipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"btnCannel", OnCancel)
UI_ON_NOTIFY(L"click", L"btnOk", OnVipOk)
UI_ON_NOTIFY(L"setfocus", L"EditFaceName", OnPlaceholderFocus)
UI_ON_NOTIFY(L"setfocus", L"EditFaceAge", OnPlaceholderFocus)
UI_ON_NOTIFY(L"setfocus", L"EditFacePhone", OnPlaceholderFocus)
UI_ON_NOTIFY(L"setfocus", L"EditFaceVip", OnPlaceholderFocus)
UI_ON_NOTIFY(L"setfocus", L"EditFaceBirth", OnPlaceholderFocus)
UI_ON_NOTIFY(L"setfocus", L"EditFaceDec", OnPlaceholderFocus)
UI_ON_NOTIFY(L"killfocus", L"EditFaceName", OnPlaceholderBlur)
UI_ON_NOTIFY(L"killfocus", L"EditFaceAge", OnPlaceholderBlur)
UI_ON_NOTIFY(L"killfocus", L"EditFacePhone", OnPlaceholderBlur)
UI_ON_NOTIFY(L"killfocus", L"EditFaceVip", OnPlaceholderBlur)
UI_ON_NOTIFY(L"killfocus", L"EditFaceDec", OnPlaceholderBlur)
UI_ON_NOTIFY(L"killfocus", L"EditFaceBirth", OnBirthBlur)
UI_ON_NOTIFY(L"textchanged", L"EditFaceName", OnVipTextChanged)
UI_ON_NOTIFY(L"textchanged", L"EditFaceAge", OnVipTextChanged)
UI_ON_NOTIFY(L"textchanged", L"EditFacePhone", OnVipTextChanged)
UI_ON_NOTIFY(L"textchanged", L"EditFaceVip", OnVipTextChanged)
UI_ON_NOTIFY(L"itemselect", L"cbFaceStore", OnChoiceChanged)
UI_ON_NOTIFY(L"selectchanged", L"chkM", OnChoiceChanged)
UI_ON_NOTIFY(L"selectchanged", L"chkW", OnChoiceChanged)
UI_ON_NOTIFY(L"timer", L"EditFaceDec", OnTipTimer)
UI_ON_MESSAGE(WM_UI_FACE_VIP_SET, OnFaceVipSet)
UI_END_EVENT_TABLE()

CFaceVipDlg::CFaceVipDlg(const SdkFaceUserVipParam& param, int sequence)
    : CAppWindow(kLayout, 255, false), param_(param), sequence_(sequence) {}

// Clears the shared handle only while it still names this window, so a handle stored by another
// dialog survives.
CFaceVipDlg::~CFaceVipDlg() {
  AppContext* context = GetAppContext();
  if (context && context->hFaceVipDlg && context->hFaceVipDlg == GetHWND()) context->hFaceVipDlg = nullptr;
}

// Null for any other class name means this dialog has no control of its own for it.
DirectUICore::CControlUI* CFaceVipDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  return nullptr;
}

void CFaceVipDlg::FillStores() {
  auto* stores = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbFaceStore"));
  if (!stores) return;
  stores->RemoveAll();
  // The entry at index 0 carries tag 0, which ValidateVip reads as no store chosen.
  stores->AddItem(LangText("STRING_STORE_EXAMQUERY"), 0);
  if (OrgTreeCache* cache = OrgTreeCache::GetInstance()) {
    // The id passes through uint32_t so that it is not sign-extended: -1 becomes 4294967295. The
    // lookup below must use the same casts to find the tag, and ValidateVip's cast to int32_t
    // restores the id.
    for (const CGroup* store : cache->Stores()) stores->AddItem(store->name, static_cast<uint64_t>(static_cast<uint32_t>(store->id)));
  }
  const int wanted = param_.store_id != 0 ? stores->FindItemByTag(static_cast<uint64_t>(static_cast<uint32_t>(param_.store_id))) : 0;
  // A store id that is no longer in the list gives a negative index and falls back to the "select
  // store" entry.
  stores->SelectItem(wanted < 0 ? 0 : wanted, false, false);
}

void CFaceVipDlg::Init() {
  if (AppContext* context = GetAppContext()) context->hFaceVipDlg = GetHWND();
  for (const wchar_t* name : {L"EditFaceAge", L"EditFacePhone"}) {
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(FindControl(name))) edit->SetAllowedChars(L"0123456789");
  }
  // The birthday is typed as year-month-day, so its separator is let in.
  if (auto* birth = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditFaceBirth"))) birth->SetAllowedChars(L"0123456789-");
  // Placeholders go in before the known age is written further down; the other way round they
  // would overwrite it.
  for (const VipPlaceholder& entry : kVipPlaceholders) {
    if (DirectUICore::CControlUI* edit = FindControl(entry.edit)) edit->SetText(Utf8ToCString(entry.key));
  }
  // OK starts disabled because required fields still hold placeholders; Revalidate enables it.
  if (DirectUICore::CControlUI* ok = FindControl(L"btnOk")) ok->SetEnabled(false);
  FillStores();
  SdkMsgImageInfo snapshot{};
  HubletMain* main = GetMainPtr();
  HubletCfg* config = GetConfigPtr();
  // The arrival's picture address goes into the record even when the picture control or the
  // configuration is absent. If the message is not found, imgurl keeps what the caller passed.
  if (main && main->FindMsg2(6, sequence_, &snapshot) > 0) {
    vexbase::CopyToField(vexbase::FieldText(snapshot.url), param_.imgurl, sizeof(param_.imgurl));
    if (auto* picture = dynamic_cast<CDownLoadPicUI*>(FindControl(L"picFace")); picture && config) {
      picture->SetUrl(vexbase::FieldText(snapshot.url));
      // The local file is named after the message, so sequence 57 gives "57.jpg" appended to the
      // face picture path.
      picture->SetLocalFile(config->GetFacePicPath() + std::to_string(sequence_) + ".jpg");
    }
  }
  if (auto* man = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"chkM"))) man->Selected(param_.sex != 0, false);
  if (auto* woman = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"chkW"))) woman->Selected(param_.sex == 0, false);
  // Age 0 counts as unknown and leaves the placeholder, so the user has to type one.
  if (param_.age != 0) {
    if (DirectUICore::CControlUI* age = FindControl(L"EditFaceAge")) age->SetText(std::to_wstring(param_.age));
  }
}

void CFaceVipDlg::OnPlaceholderFocus(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const char* key = VipPlaceholderOf(msg.sender->GetName());
  // Only text equal to the localized placeholder is cleared; a value typed earlier stays when the
  // edit regains focus.
  if (key && TrimBlanks(msg.sender->GetText()) == LangText(key)) msg.sender->SetText(L"");
}

void CFaceVipDlg::OnPlaceholderBlur(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const char* key = VipPlaceholderOf(msg.sender->GetName());
  if (key && TrimBlanks(msg.sender->GetText()).empty()) msg.sender->SetText(Utf8ToCString(key));
}

void CFaceVipDlg::OnBirthBlur(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring text = TrimBlanks(msg.sender->GetText());
  // Text that does not read as a date is dropped for the placeholder, so the field then counts as
  // not given.
  if (text.empty() || !faceshop::ReadsAsDate(text)) msg.sender->SetText(L"STRING_OPTIONAL");
}

namespace {

// The edit's text when it holds something other than its placeholder.
bool VipFieldText(const DirectUICore::CAppWindow& dialog, const wchar_t* name, std::wstring* out) {
  DirectUICore::CControlUI* edit = dialog.FindControl(name);
  if (!edit) return false;
  *out = edit->GetText();
  // The comparison uses the localized text, not the key itself.
  const char* key = VipPlaceholderOf(name);
  return !out->empty() && (!key || *out != LangText(key));
}

}  // namespace

// Stops at the first failed check, leaving param_ partly updated, so the record is complete only
// after a true result.
bool CFaceVipDlg::ValidateVip() {
  auto* stores = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbFaceStore"));
  const int selected = stores ? stores->GetCurSel() : -1;
  DirectUICore::CControlUI* item = stores && selected >= 0 ? stores->GetItemAt(selected) : nullptr;
  param_.store_id = item ? static_cast<int32_t>(item->GetTag()) : 0;
  if (param_.store_id == 0) return false;
  std::wstring text;
  if (!VipFieldText(*this, L"EditFaceName", &text)) return false;
  CStringToUtf8(text, param_.realname, static_cast<int>(sizeof(param_.realname)));
  auto* man = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"chkM"));
  param_.sex = man && man->IsSelected() ? 1 : 0;
  if (!VipFieldText(*this, L"EditFaceAge", &text)) return false;
  // Base 10 is explicit, so "08" reads as 8 and not as an octal number.
  param_.age = static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
  DirectUICore::CControlUI* phoneTip = FindControl(L"lbPhoneTip");
  // The visible phone tip is itself the result of the number check, so OnVipTextChanged has to
  // update it before validating.
  if (!VipFieldText(*this, L"EditFacePhone", &text) || (phoneTip && phoneTip->IsVisible())) return false;
  CStringToUtf8(text, param_.mobile, static_cast<int>(sizeof(param_.mobile)));
  if (!VipFieldText(*this, L"EditFaceVip", &text)) return false;
  CStringToUtf8(text, param_.vipcard, static_cast<int>(sizeof(param_.vipcard)));
  // Optional fields are emptied first; otherwise a birthday or remark the user has since erased
  // would still be sent from an earlier pass.
  param_.birthday[0] = '\0';
  if (VipFieldText(*this, L"EditFaceBirth", &text)) CStringToUtf8(text, param_.birthday, static_cast<int>(sizeof(param_.birthday)));
  param_.info[0] = '\0';
  if (VipFieldText(*this, L"EditFaceDec", &text)) CStringToUtf8(text, param_.info, static_cast<int>(sizeof(param_.info)));
  return true;
}

void CFaceVipDlg::Revalidate() {
  const bool valid = ValidateVip();
  if (DirectUICore::CControlUI* ok = FindControl(L"btnOk")) ok->SetEnabled(valid);
}

void CFaceVipDlg::OnVipTextChanged(DirectUICore::TNotifyUI& msg) {
  if (msg.sender && msg.sender->GetName() == L"EditFacePhone") {
    const std::wstring phone = TrimBlanks(msg.sender->GetText());
    // An empty phone leaves the tip as it was; ValidateVip rejects the empty field by itself.
    if (!phone.empty()) {
      if (DirectUICore::CControlUI* tip = FindControl(L"lbPhoneTip")) tip->SetVisible(!faceshop::IsMobileNumber(phone));
    }
  }
  Revalidate();
}

// A store or sex chosen after the texts counts as much as a typed change:
// going back to "select store" disables OK again.
void CFaceVipDlg::OnChoiceChanged(DirectUICore::TNotifyUI&) { Revalidate(); }

void CFaceVipDlg::OnVipOk(DirectUICore::TNotifyUI&) {
  // This pass is what collects the latest birthday and remark, since editing them triggers no
  // validation.
  if (!ValidateVip()) return;
  if (HubletMain* main = GetMainPtr()) main->SetFaceUserVip(&param_);
}

LRESULT CFaceVipDlg::OnFaceVipSet(WPARAM wParam, LPARAM, bool& handled) {
  // While the window is hidden the message stays unhandled and the dialog does not close.
  if (!::IsWindowVisible(GetHWND())) return 0;
  handled = true;
  const int code = static_cast<int>(wParam);
  if (code == 0) {
    Close(1);
    return 0;
  }
  if (DirectUICore::CControlUI* tip = FindControl(L"lbVipTip")) tip->SetText(faceshop::VipRefusalText(code));
  // Three seconds, in milliseconds; the tick arrives in OnTipTimer with the remark edit as sender.
  if (DirectUICore::CControlUI* remark = FindControl(L"EditFaceDec")) pm_.SetTimer(remark, kTipTimer, 3000);
  return 0;
}

void CFaceVipDlg::OnTipTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kTipTimer) return;
  if (DirectUICore::CControlUI* tip = FindControl(L"lbVipTip")) tip->SetText(L"");
  // Stopping the timer after its first tick makes it one-shot; the next refusal starts it again.
  if (msg.sender) pm_.KillTimer(msg.sender, kTipTimer);
}
