/*
 * Moves settings between the login and configuration modules and the fields a tab edits. Load
 * fills the fields and Apply hands them back, and where the module pointer is null neither touches
 * a module.
 */
#include "shell/settings_models.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>

#include <string.h>

#include <cstring>

#include "ui/text_convert.h"

namespace {

// 64 bytes and the terminator, as the login module reads them.
constexpr int kModelPasswordBuffer = 65;

}  // namespace

CCfgModifyPwd& CCfgModifyPwd::Get() {
  static CCfgModifyPwd model;
  return model;
}

void CCfgModifyPwd::Load() {
  HubletLogin* login = GetLoginPtr();
  const char* record = login ? login->GetLoginParam() : nullptr;
  if (!record) return;
  SdkLoginParam param{};
  std::memcpy(&param, record, sizeof param);
  // Ends the text inside the array even if the record fills all of it, so the conversion cannot
  // read past it.
  param.achPwd[sizeof param.achPwd - 1] = '\0';
  currentPassword = Utf8ToCString(param.achPwd);
  // The copy held the password in clear: it does not outlive this call.
  explicit_bzero(param.achPwd, sizeof param.achPwd);
}

bool CCfgModifyPwd::Apply() {
  if (!changed) return true;
  // The flag falls before the request goes out, so a second Apply sends nothing.
  changed = 0;
  char oldText[kModelPasswordBuffer] = {};
  char newText[kModelPasswordBuffer] = {};
  CStringToUtf8(currentPassword, oldText, kModelPasswordBuffer);
  CStringToUtf8(newPassword, newText, kModelPasswordBuffer);
  if (HubletLogin* login = GetLoginPtr()) login->ModifyPwd(oldText, newText);
  // explicit_bzero is used because a plain memset of locals about to die may be optimised away.
  explicit_bzero(oldText, sizeof oldText);
  explicit_bzero(newText, sizeof newText);
  return true;
}

CCfgUpdate& CCfgUpdate::Get() {
  static CCfgUpdate model;
  return model;
}

void CCfgUpdate::Load() {
  if (HubletCfg* config = GetConfigPtr()) updateMode = config->GetUpdateMode();
}

bool CCfgUpdate::Apply() {
  if (!changed) return true;
  changed = 0;
  if (HubletCfg* config = GetConfigPtr()) config->SetUpdateMode(updateMode);
  return true;
}
