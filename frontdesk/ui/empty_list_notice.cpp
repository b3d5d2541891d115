/*
 * Shows either the list or its notice by the row count; the notice may be null.
 */
#include "ui/empty_list_notice.h"

#include <vexor/directui/list.h>

void ShowListOrItsEmptyNotice(DirectUICore::CListUI* list, DirectUICore::CControlUI* notice) {
  if (!list) return;
  const bool rows = list->GetCount() > 0;
  list->SetVisible(rows);
  if (notice) notice->SetVisible(!rows);
}
