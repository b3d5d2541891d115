/*
 * Moves values between named controls and the login, password and update models. Each InitTab
 * attaches to the window first, since controls are looked up through it, then loads its model and
 * shows the values. SaveTab reads the controls back, raises `changed` and returns the result of
 * Apply. Only the password tab can refuse, by returning false before its model is touched.
 */
#include "shell/settings/settings_tabs_account.h"

#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "shell/settings/password_rules.h"
#include "shell/settings/settings_models.h"
#include "ui/lang_text.h"

namespace {

int CurrentPasswordLevel() {
  const AppContext* context = GetAppContext();
  return context ? context->nPasswordLevel : 0;
}

}  // namespace

// The model is a process-wide static that outlives this tab, so the password loaded by InitTab
// would otherwise stay in memory.
CLoginSetContainer::~CLoginSetContainer() { CCfgLogin::Get().WipePassword(); }

void CLoginSetContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CCfgLogin& model = CCfgLogin::Get();
  model.Load();
  Select(L"BtnAutoRun", model.autorun);
  Select(L"BtnAutoLogin", model.loginParam.bAutoLogin != 0);
  // Zero selects BtnExit and any other value BtnQuitMin; SaveTab writes back just 0 or 1.
  Select(model.quitMode != 0 ? L"BtnQuitMin" : L"BtnExit", true);
}

bool CLoginSetContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  CCfgLogin& model = CCfgLogin::Get();
  model.autorun = IsSelected(L"BtnAutoRun");
  model.loginParam.bAutoLogin = IsSelected(L"BtnAutoLogin") ? 1 : 0;
  model.quitMode = IsSelected(L"BtnQuitMin") ? 1 : 0;
  model.changed = 1;
  return model.Apply();
}

void CModifyPwdContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CCfgModifyPwd::Get().Load();
  const int level = CurrentPasswordLevel();
  for (const wchar_t* name : {L"EditOldPwd", L"EditNewPwd", L"EditConfirmPwd"}) {
    if (auto* edit = As<DirectUICore::CEditUI>(Find(name))) edit->SetPasswordMode(true);
  }
  const int limit = PasswordLengthLimit(level);
  for (const wchar_t* name : {L"EditNewPwd", L"EditConfirmPwd"}) {
    // A limit of zero or less leaves the edit's own maximum in place.
    if (auto* edit = As<DirectUICore::CEditUI>(Find(name)); edit && limit > 0) edit->SetMaxChar(limit);
  }
  const char* rule = PasswordRuleKey(level);
  if (auto* label = As<DirectUICore::CLabelUI>(Find(L"LbPwdStyle"))) label->SetText(rule ? LangText(rule) : L"");
}

bool CModifyPwdContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  auto* oldEdit = Find(L"EditOldPwd");
  auto* newEdit = Find(L"EditNewPwd");
  auto* confirmEdit = Find(L"EditConfirmPwd");
  // Without all three edits there is nothing to check, so this counts as nothing to save, not as a
  // refusal.
  if (!oldEdit || !newEdit || !confirmEdit) return true;
  CCfgModifyPwd& model = CCfgModifyPwd::Get();
  const PasswordSaveOutcome outcome = CheckPasswordSave(oldEdit->GetText(), model.currentPassword, newEdit->GetText(),
                                                        confirmEdit->GetText(), CurrentPasswordLevel());
  if (outcome.tipKey) ShowNotifyMsg(LangText(outcome.tipKey), owner_);
  // Each refusal empties only the texts that must be retyped: a wrong old password keeps the new
  // one, and a differing confirmation keeps both others.
  switch (outcome.result) {
    case PasswordSaveResult::kNothingToChange:
      return true;
    case PasswordSaveResult::kWrongOldPassword:
      oldEdit->SetText(L"");
      return false;
    case PasswordSaveResult::kSameAsOld:
    case PasswordSaveResult::kBreaksRule:
      newEdit->SetText(L"");
      confirmEdit->SetText(L"");
      return false;
    case PasswordSaveResult::kConfirmDiffers:
      confirmEdit->SetText(L"");
      return false;
    case PasswordSaveResult::kChange:
      break;
  }
  // Reached only for kChange. Apply compares nothing itself, so the checks above must stay ahead
  // of it; it also empties newPassword once the request is made.
  model.newPassword = newEdit->GetText();
  model.changed = 1;
  return model.Apply();
}

void CUpdateSetContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CCfgUpdate& model = CCfgUpdate::Get();
  model.Load();
  Select(model.updateMode == 0 ? L"BtnAutoInstall" : L"BtnRemInstall", true);
}

bool CUpdateSetContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  CCfgUpdate& model = CCfgUpdate::Get();
  model.updateMode = IsSelected(L"BtnAutoInstall") ? 0 : 1;
  model.changed = 1;
  return model.Apply();
}
