#pragma once
// The native applications of the app centre that exist in this client,
// each built through its page's own entry function into the app centre's
// container and hosted in the given paint manager.
#include "appcenter/app_center_launchers.h"

namespace appcenter {

NativeAppPage BuildHumanAlarmApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                 DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildInterviewAlarmApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                     DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildCashOverlayApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                  DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildCashProtectApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                  DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildScanCodeOverlayApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                      DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildFaceListApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildCarLicenseApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                 DirectUICore::CPaintManagerUI& paintManager);
NativeAppPage BuildMuliHotApp(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI& paintManager);

}  // namespace appcenter
