/*
 * Copies the login module's parameter bytes into an SdkLoginParam and tests bExpMode; without a
 * login or parameters it answers false.
 */
#include "ui/demonstration_login.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>

#include <cstring>

bool IsDemonstrationLogin() {
  HubletLogin* login = GetLoginPtr();
  const char* param = login ? login->GetLoginParam() : nullptr;
  if (!param) return false;
  SdkLoginParam record{};
  std::memcpy(&record, param, sizeof(record));
  return record.bExpMode != 0;
}
