#pragma once
// The base of every page hosted in the main window or in another page. The
// host builds the page's layout with the page as builder callback, adds it
// to its container, calls InitPage with the page's root, the hosting window
// and its paint manager (none of them owned by the page), then registers
// the page with HostPage's steps: notifier and message filter, so control
// notifications and window messages reach the page's event table.
#include <vexor/directui/notify_impl.h>

namespace DirectUICore {
class CAppWindow;
class CContainerUI;
class CPaintManagerUI;
}  // namespace DirectUICore

class CBasePage : public DirectUICore::CNotifyUIImpl {
 public:
  ~CBasePage() override = default;
  virtual void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                        DirectUICore::CPaintManagerUI* paintManager) = 0;
  // After a language switch: the texts the page made by code from language
  // texts and its own data are made again in the new language, from what
  // the page holds (the toolkit redraws keyed texts by itself).
  virtual void ShowInNewLanguage() {}

 protected:
  DirectUICore::CContainerUI* m_pRoot = nullptr;
  DirectUICore::CAppWindow* m_pOwner = nullptr;
  DirectUICore::CPaintManagerUI* m_pPaintManager = nullptr;
};

// Hands `page` its place and registers it with the paint manager; the host
// calls UnhostPage before the page goes.
void HostPage(CBasePage& page, DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
              DirectUICore::CPaintManagerUI& paintManager);
void UnhostPage(CBasePage& page, DirectUICore::CPaintManagerUI& paintManager);
