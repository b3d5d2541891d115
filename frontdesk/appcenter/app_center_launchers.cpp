#include "appcenter/app_center_launchers.h"

#include "appcenter/native_app_builders.h"
#include "inspection/export/batch_export_dlg.h"
#include "inspection/export/exam_export_single.h"
#include "base/app_context.h"
#include "base/upload_statistics.h"
#include "video/snapshots/event_host_launch.h"

namespace {

AppCenterLaunchers DefaultAppCenterLaunchers() {
  AppCenterLaunchers launchers;
  launchers.launchEventHost = [](int page, CEventDlg* control) { return LaunchEventHost(page, control); };
  launchers.reportUsage = [](int32_t event) { ReportStatisticsEvent(event); };
  launchers.exportExam = [](int examId) { inspection::ExportExam(examId, GetAppContext()->hMainWnd); };
  launchers.batchExport = [](const inspection::BatchExportFilter& filter) {
    inspection::ShowBatchExportDlg(GetAppContext()->hMainWnd, filter);
  };
  launchers.faceList = appcenter::BuildFaceListApp;
  launchers.licencePlate = appcenter::BuildCarLicenseApp;
  return launchers;
}

AppCenterLaunchers& AppCenterLauncherState() {
  static AppCenterLaunchers launchers = DefaultAppCenterLaunchers();
  return launchers;
}

}  // namespace

AppCenterLaunchers& GetAppCenterLaunchers() { return AppCenterLauncherState(); }

void ResetAppCenterLaunchers() { AppCenterLauncherState() = DefaultAppCenterLaunchers(); }
