// Set-up, tear-down, session, cache reads and the synchronous transfers.
#include "apigate/apigate.h"
#include "core/request_codes.h"
#include "core/text_helpers.h"
#include "exports/export_support.h"
#include "transport/http_transport.h"

namespace {

// Runs the body with the manager and returns its result; noManager is returned both without a
// manager and after an exception. The null in decltype only names the body's return type and is
// never evaluated, so a body never receives a null manager.
template <typename Body>
auto WithManager(Body body, decltype(body(nullptr)) noManager) -> decltype(body(nullptr)) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return noManager;
    return body(manager);
  } catch (...) {
    return noManager;
  }
}

}  // namespace

extern "C" {

int Sdk_Initalize() {
  // Asking for the instance is the whole work: 1 when there is one, -1 otherwise.
  return WithManager([](CMainManager*) { return 1; }, -1);
}

int Sdk_SetNotify(NotifyCallback callback) {
  return WithManager(
      [&](CMainManager* manager) {
        // Null is passed on as it is; NotifyDownload then finds no callback and skips its notice.
        manager->SetNotifyCallback(callback);
        return 0;
      },
      -1);
}

int Sdk_SetUserDirPath(const char* folder) {
  return WithManager(
      [&](CMainManager* manager) {
        manager->SetUserDirPath(folder != nullptr ? folder : "");
        return 0;
      },
      -1);
}

void Sdk_Reset() {
  WithManager(
      [](CMainManager* manager) {
        manager->ResetSession();
        // WithManager needs a body that returns a value, so this 0 only fills that place.
        return 0;
      },
      0);
}

// Does not use WithManager, which would first ask for the instance it is about to destroy.
// Exceptions are swallowed, and with no return value the caller does not learn of them.
void Sdk_Free() {
  try {
    CMainManager::DestroyInstance();
  } catch (...) {
  }
}

int Sdk_Login_Token(const char* token, const char* text) {
  return WithManager(
      [&](CMainManager* manager) {
        // The token and the login flag are set before the post, because a worker may take up the
        // user-info request as soon as it is queued.
        manager->SetToken(token != nullptr ? token : "");
        manager->SetLoggedIn(true);
        // Posts with replacePending true, unlike the list requests: after a repeated login only
        // the newest user-info request matters. The post's own result becomes the export's result.
        return PostGeneral(generalcmd::kGetUserInfo, true, [&] { return Blocks{NewTextBlock(text), nullptr}; });
      },
      -1);
}

// Failure shows only as an empty string.
std::string Sdk_GetDomain(int serviceIndex) {
  return WithManager([&](CMainManager* manager) { return manager->GetDomain(serviceIndex); }, std::string());
}

int Get_StoreList(std::vector<SdkStoreInfo>* out) {
  // The answer to a null list differs between these reads: 0 here, 1 for the channel list and the
  // maps. Callers may depend on each value, so they should not be unified.
  if (out == nullptr) return 0;
  return WithManager([&](CMainManager* manager) { return manager->TakeStoreList(out); }, -1);
}

int Get_ChannelList(std::vector<SdkChannelInfo>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return manager->TakeChannelList(out); }, -1);
}

int Get_SignedUrl_List(std::vector<std::string>* out) {
  if (out == nullptr) return 0;
  return WithManager([&](CMainManager* manager) { return manager->TakeSignedUrlList(out); }, -1);
}

int Get_HumanAlarmTelList(std::map<std::string, int32_t>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return manager->GetHumanAlarmTelList(out); }, -1);
}

int Get_HumanAlarmUserList(std::map<int32_t, std::vector<SdkUserInfo>>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return manager->GetHumanAlarmUserList(out); }, -1);
}

int Get_OperateLogContent(std::map<int32_t, std::string>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return manager->GetOperateLogContent(out); }, -1);
}

int Get_Dev_Dot_NameList(std::vector<SdkDevDotNameInfo>* out) {
  if (out == nullptr) return 0;
  return WithManager([&](CMainManager* manager) { return manager->TakeDevDotNameList(out); }, -1);
}

// The byte result cannot carry -1, so a missing list, a missing manager and an exception all give
// 1. The manager's int is narrowed to the same byte.
uint8_t Sdk_Get_Store_Tag_List2(std::vector<SdkStoreTagInfo>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return static_cast<uint8_t>(manager->GetStoreTagList(out)); },
                     static_cast<uint8_t>(1));
}

uint8_t Sdk_Get_Store_Report_Detail(std::vector<SdkStoreReportInfo>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return static_cast<uint8_t>(manager->GetStoreReportDetail(out)); },
                     static_cast<uint8_t>(1));
}

uint8_t Sdk_Get_Update_Popup_List(std::vector<SdkUpdatePopupInfo>* out) {
  if (out == nullptr) return 1;
  return WithManager([&](CMainManager* manager) { return static_cast<uint8_t>(manager->GetUpdatePopupList(out)); },
                     static_cast<uint8_t>(1));
}

int Sdk_Get_Query_ExamData_List(std::vector<SdkStoreExamInfo>* out) {
  if (out == nullptr) return 0;
  return WithManager([&](CMainManager* manager) { return manager->TakeExamDataList(out); }, -1);
}

// Works without a manager. An exception becomes 2, the code DownloadTask::Start also gives when it
// has no transfer handle.
int Sdk_Download_UrlFile(const std::string& url, const std::string& path) {
  try {
    return HttpDownloadToFile(url, path);
  } catch (...) {
    return 2;
  }
}

// The path is a non-const reference, so the transfer can change the caller's string.
int Sdk_Download_DynamicFile(const std::string& url, std::string& path) {
  try {
    return HttpDownloadDynamicFile(url, path);
  } catch (...) {
    return 2;
  }
}

// The number of seconds is handed on without a range check.
int Sdk_Download_UrlFile_Timeout(const std::string& url, const std::string& path, int seconds) {
  try {
    return HttpDownloadToFileTimeout(url, path, seconds);
  } catch (...) {
    return 2;
  }
}

// The body does not use the manager, but one must exist: without it nothing is sent and the result
// is -1. The transfer runs on the calling thread, so the call blocks until it ends.
int Sdk_Upload_Statistics(const std::string& url, const std::string& body, const std::string& header) {
  return WithManager([&](CMainManager*) { return HttpPostCheckCode(url, body, header); }, -1);
}

}  // extern "C"
