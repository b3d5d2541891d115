#pragma once
// Hosts the store-duty page as the app centre does: its layout built with
// the page as builder callback, then the page registered with the window.
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>

#include "alarms/store_keep_page.h"
#include "ui/base_page.h"

class DutyPageHost : public DirectUICore::CAppWindow {
 public:
  explicit DutyPageHost(CStoreKeep_AppPage& page) : CAppWindow(CStoreKeep_AppPage::kLayout, 255, false), page_(page) {}
  ~DutyPageHost() override { UnhostPage(page_, GetPaintManager()); }
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (DirectUICore::CControlUI* tile = page_.CreateControl(className)) return tile;
    return CAppWindow::CreateControl(className);
  }
  void Init() override {
    HostPage(page_, dynamic_cast<DirectUICore::CContainerUI*>(GetPaintManager().GetRoot()), this, GetPaintManager());
  }

 private:
  CStoreKeep_AppPage& page_;
};
