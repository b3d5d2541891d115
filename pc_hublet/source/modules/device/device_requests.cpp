/*
 * Forwards five device requests to web-API functions found by name at run time, so the module
 * still links and runs when they are absent. A call goes through a per-function static pointer
 * filled by FindExport, then passes its argument on unchanged and hands back the export's own
 * result.
 */
#include "modules/device/device_requests.h"

#include <corekit/log_file.h>
#include <dlfcn.h>

namespace {

constexpr int kDeviceChannel = 3;

// The export named `name`, or null (logged once) when apigate has none.
template <class Function>
Function* FindExport(const char* name) {
  void* symbol = dlsym(RTLD_DEFAULT, name);
  if (symbol == nullptr) {
    LogFile::GetInstance()->WriteWarningLog(__FILE__, __LINE__, kDeviceChannel,
                                            "[FindExport] the web-API client has no %s", name);
  }
  // Nothing checks the cast, so Function must match the export's real signature. A null symbol
  // stays null for the callers to test.
  return reinterpret_cast<Function*>(symbol);
}

using IntRequest = int(int);
using PlainRequest = int();

}  // namespace

int RequestEventTemple(int value) {
  static IntRequest* request = FindExport<IntRequest>("Sdk_Get_Event_Temple");
  return request != nullptr ? request(value) : -1;
}

int RequestReportEventTemple(int value) {
  static IntRequest* request = FindExport<IntRequest>("Sdk_Get_Report_Event_Temple");
  return request != nullptr ? request(value) : -1;
}

int RequestEventDetail(int value) {
  static IntRequest* request = FindExport<IntRequest>("Sdk_Get_Event_Detail");
  return request != nullptr ? request(value) : -1;
}

int RequestFilterMsg() {
  static PlainRequest* request = FindExport<PlainRequest>("Sdk_Get_Filter_Msg");
  return request != nullptr ? request() : -1;
}

int RequestMsgSaveDays() {
  static PlainRequest* request = FindExport<PlainRequest>("Sdk_Get_Msg_SaveDays");
  return request != nullptr ? request() : -1;
}
