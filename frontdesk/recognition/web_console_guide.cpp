/*
 * Fetches the login's token and account from the business layer, turns them into the console
 * page's address and hands that to the browser opener.
 */
#include "recognition/web_console_guide.h"

#include <apigate/account_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include "base/notify_boxes.h"
#include "base/portal_links.h"

// Without a login object or its result the matching text stays empty, and PortalPageAddress still
// gets the call.
std::string BlacklistConsoleAddress() {
  std::string token;
  std::string account;
  if (HubletLogin* login = GetLoginPtr()) {
    if (const auto* result = reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult()))
      token = vexbase::FieldText(result->achToken);
    if (const char* last = login->GetLoginParam()) account = last;
  }
  return PortalPageAddress("/#/Customer/StoreRecord?", token, account);
}

bool OpenBlacklistConsole() {
  const std::string address = BlacklistConsoleAddress();
  if (address.empty()) return false;
  OpenWebPage(address);
  return true;
}
