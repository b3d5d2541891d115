/*
 * Picks the message for a failed sign-in from the result code and, for code 12, from the lock-out
 * figures.
 */
#include "shell/login_failure_text.h"

#include <apigate/account_records.h>
#include <apigate/sdk_result.h>

#include <algorithm>

#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

// Rounds up to whole minutes, at least 1: 60 seconds give 1, 61 give 2.
int LockMinutes(int lockSeconds) { return std::max(1, (lockSeconds + 59) / 60); }

}  // namespace

std::wstring LoginFailureText(const SdkResult* result, const SdkLoginInfo* info) {
  const int code = result ? result->nCode : 1;
  std::wstring text = GetErrorCodeText(code);
  if (code == 12 && info) {
    if (info->nResidue == 0 && info->nLockSeconds > 0) {
      text = LangFormat("STRING_LOCK_ACCOUNT", LockMinutes(info->nLockSeconds));
    } else if (info->nResidue > 0 && info->nLockSeconds == 0) {
      text = LangFormat("STRING_WRONG_PASSWORD", info->nResidue);
    }
  } else if (code == 6) {
    text = LangText("STRING_SYSTIME_FAIL_TIP");
  }
  // A missing result counts as code 1, so it ends here too.
  if (code == 0 || code == 1 || code == 2 || text == LangText("STRING_ERR_UNKNOWN")) text = LangText("STRING_LOGIN_OTHER_ERR");
  return text;
}
