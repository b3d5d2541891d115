/*
 * Attaches a page to a paint manager and detaches it. InitPage comes first, so the page has its
 * pointers before it is registered for events.
 */
#include "ui/base_page.h"

#include <vexor/directui/paint_manager.h>

void HostPage(CBasePage& page, DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
              DirectUICore::CPaintManagerUI& paintManager) {
  page.InitPage(root, owner, &paintManager);
  paintManager.AddNotifier(&page);
  paintManager.AddMessageFilter(&page);
}

void UnhostPage(CBasePage& page, DirectUICore::CPaintManagerUI& paintManager) {
  paintManager.RemoveNotifier(&page);
  paintManager.RemoveMessageFilter(&page);
}
