#pragma once
// How the app centre reaches what other parts of the client build: the
// event host, the usage statistics, the pages of the face list and the
// licence plates, and the inspection exports. Each is a settable hook so
// the part that owns it plugs in (and tests record); the defaults start
// the event host, report to the statistics uploader, build the face list
// and plate pages through their entry functions and export through the
// inspection exports over the main window.
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/base_page.h"

namespace DirectUICore {
class CAppWindow;
class CContainerUI;
class CPaintManagerUI;
}  // namespace DirectUICore
class CEventDlg;
namespace inspection {
struct BatchExportFilter;
}  // namespace inspection

// A native application's page as the app centre keeps it: hosted in the
// main window's paint manager (the app centre unhosts it before it goes),
// the operation run each time it is shown, and, for pages that take one,
// the open command of the main window's open requests.
struct NativeAppPage {
  std::unique_ptr<CBasePage> page;
  std::function<void()> show;
  std::function<void(int)> openCommand;
};

// Builds an application's layout into `parent` and hosts its page; an
// empty result (no page) when it cannot.
using NativeAppBuilder = std::function<NativeAppPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                                     DirectUICore::CPaintManagerUI& paintManager)>;

struct AppCenterLaunchers {
  // (page number, host control) as LaunchEventHost; 0 when refused.
  std::function<int(int, CEventDlg*)> launchEventHost;
  std::function<void(int32_t)> reportUsage;
  NativeAppBuilder faceList;
  NativeAppBuilder licencePlate;
  // One inspection's result workbook, and the batch export dialog started
  // from the page's filter.
  std::function<void(int examId)> exportExam;
  std::function<void(const inspection::BatchExportFilter&)> batchExport;
};

// The process's launchers; ResetAppCenterLaunchers brings the defaults back.
AppCenterLaunchers& GetAppCenterLaunchers();
void ResetAppCenterLaunchers();
