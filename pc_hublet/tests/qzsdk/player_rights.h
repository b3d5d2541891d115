#pragma once
// Rights of the signed-in user in the player module's tests: one permission
// item as the web-API client reports it, given straight to the login
// module. A new sign-in or the login module's reset forgets it.
#include <apigate/widget_api.h>
#include <apigate/widget_records.h>

#include "hub/module_set.h"
#include "hublet/hublet_login.h"

namespace playertest {

inline void GrantRight(int number) {
  PermissionItem item{};
  item.emPermission = number;
  CModuleSet::Existing()->GetLogin()->OnEvent(SDKMSG_GET_ALL_MODULE_ITEM, &item, nullptr);
}

}  // namespace playertest
