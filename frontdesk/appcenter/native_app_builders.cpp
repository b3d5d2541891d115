/*
 * Builds the app centre's native pages and hands each back as a NativeAppPage, which owns the page
 * and carries the callbacks that drive it. Most builders pass the page from its own entry function
 * to ShownByOnShow, which adds the show callback. The cash protect builder adds a command callback
 * as well, and the interview alarm builder loads its layout and hosts the page itself. A page that
 * could not be made comes back as an empty NativeAppPage, so callers have to check for one before
 * using it.
 */
#include "appcenter/native_app_builders.h"

#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/paint_manager.h>

#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/interview_alarm_page.h"
#include "alarms/muli_hot_app_page.h"
#include "cash/overlay/cash_overlay_page.h"
#include "cash/protect/cash_protect_page.h"
#include "cash/scan_code/scan_code_overlay_page.h"
#include "recognition/plates/car_license_page.h"
#include "recognition/faces/face_list_page.h"

namespace appcenter {

namespace {

// Wraps a hosted page whose show operation is OnShow.
template <class Page>
NativeAppPage ShownByOnShow(std::unique_ptr<Page> page) {
  NativeAppPage app;
  // Without a page no callback is set either, so show can never reach a null pointer.
  if (!page) return app;
  Page* shown = page.get();
  // The callback holds a plain pointer taken before the move below. Moving a unique_ptr leaves the
  // object where it is, so the pointer stays good for as long as app.page keeps the page; show
  // must not be called after that.
  app.show = [shown] { shown->OnShow(); };
  app.page = std::move(page);
  return app;
}

}  // namespace

NativeAppPage BuildHumanAlarmApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                 DirectUICore::CPaintManagerUI&) {
  return ShownByOnShow(OpenHumanAlarmPage(parent, owner));
}

// The night-alarm page takes no builder callback: its layout is built
// first, the page made for the root it gave.
NativeAppPage BuildInterviewAlarmApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                     DirectUICore::CPaintManagerUI& paintManager) {
  NativeAppPage app;
  DirectUICore::CDialogBuilder builder;
  // The parent is tested first because it is also the container in which the root is looked up
  // next.
  if (!parent || !builder.Create(CInterviewAlarm_AppPage::kLayout, nullptr, &paintManager, parent)) return app;
  auto* root = dynamic_cast<DirectUICore::CContainerUI*>(paintManager.FindSubControlByName(parent, L"AlarmPage"));
  if (!root) return app;
  auto page = std::make_unique<CInterviewAlarm_AppPage>();
  // Hosting comes before the move, while the local pointer still owns the page. No show callback
  // is set on this path.
  HostPage(*page, root, owner, paintManager);
  app.page = std::move(page);
  return app;
}

NativeAppPage BuildCashOverlayApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                  DirectUICore::CPaintManagerUI& paintManager) {
  // ShownByOnShow deduces its page type from a unique_ptr, so the result is wrapped explicitly
  // before the call.
  return ShownByOnShow(std::unique_ptr<CCashOverlay_AppPage>(CreateCashOverlayPage(parent, owner, paintManager)));
}

NativeAppPage BuildCashProtectApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                  DirectUICore::CPaintManagerUI&) {
  std::unique_ptr<CCashProtect_AppPage> page = OpenCashProtectPage(parent, owner);
  // Taken before the move, which leaves the local unique_ptr empty.
  CCashProtect_AppPage* opened = page.get();
  NativeAppPage app = ShownByOnShow(std::move(page));
  // Set only for a page that was opened, since the callback uses the pointer without a check;
  // otherwise openCommand stays as NativeAppPage leaves it.
  if (opened) app.openCommand = [opened](int command) { opened->OnOpenCommand(command); };
  return app;
}

NativeAppPage BuildScanCodeOverlayApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                      DirectUICore::CPaintManagerUI& paintManager) {
  return ShownByOnShow(
      std::unique_ptr<CScanCodeOverlay_AppPage>(CreateScanCodeOverlayPage(parent, owner, paintManager)));
}

NativeAppPage BuildFaceListApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI& paintManager) {
  return ShownByOnShow(std::unique_ptr<CFaceList_AppPage>(CreateFaceListPage(parent, owner, paintManager)));
}

NativeAppPage BuildCarLicenseApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                 DirectUICore::CPaintManagerUI& paintManager) {
  return ShownByOnShow(std::unique_ptr<CCarLicense_AppPage>(CreateCarLicensePage(parent, owner, paintManager)));
}

NativeAppPage BuildMuliHotApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI& paintManager) {
  // A null result needs no test here, because ShownByOnShow turns it into an empty NativeAppPage.
  return ShownByOnShow(std::unique_ptr<CMuliHot_AppPage>(CreateMuliHotPage(parent, owner, paintManager)));
}

}  // namespace appcenter
