// Requests the main module passes on to the web-API client unchanged: the
// project angle, the operation log, the control users' status, the
// face-camera settings, the user configuration, the downloadable files,
// the store reports and the update pop-ups. Their answers are forwarded
// by the event table.
#include <apigate/apigate.h>
#include <apigate/download_records.h>

#include "modules/main/main_module.h"

int CMain::GetProjectAngle(int first, int second) { return Sdk_Get_Project_Angle(first, second); }
int CMain::ReportLogOperation(int first, int second) { return Sdk_Report_Log_Operation(first, second); }
int CMain::GetControlUserStatus(const void* controlUserStatus) { return Sdk_Get_Control_User_Status(controlUserStatus); }
int CMain::GetControlUserStatus2(const void* controlUserStatus) {
  return Sdk_Get_Control_User_Status2(controlUserStatus);
}
int CMain::GetFaceCheckConfig(const void* faceDevice) { return Sdk_Get_Face_Check_Config(faceDevice); }
int CMain::GetFaceIpd(const void* faceDevice) { return Sdk_Get_Face_Ipd(faceDevice); }
int CMain::SetFaceIpd(const void* faceDevice) { return Sdk_Set_Face_Ipd(faceDevice); }
int CMain::GetFaceSnappicList(const void* faceDevice) { return Sdk_Get_Face_Snappic_List(faceDevice); }
int CMain::GetPupillaryDistance(const void* faceDevice) { return Sdk_Get_Pupillary_Distance(faceDevice); }
int CMain::SetUserConfig(int value) { return Sdk_Set_User_Config(value); }
int CMain::GetUserConfig() { return Sdk_Get_User_Config(); }

int CMain::GetDownFileList(std::vector<SdkDownloadUrlRecord>* out) { return Sdk_Get_DownFile_List(out); }
int CMain::UpdateDownFile(SdkDownloadUrlRecord* record, int action) { return Sdk_Update_DownFile(record, action); }
int CMain::HaveDownFile(SdkDownloadUrlRecord* record) { return Sdk_Have_DownFile(record); }
int CMain::StoresHaveReport(const std::vector<int32_t>* storeIds) { return Sdk_Stores_Have_Report(storeIds); }
int CMain::RequestStoresDetail(int storeId) { return Sdk_Request_Stores_Detail(storeId); }
int CMain::GetStoreReportDetail(std::vector<SdkStoreReportInfo>* out) { return Sdk_Get_Store_Report_Detail(out); }
int CMain::GetUpdatePopupInfo() { return Sdk_Get_Update_Popup_Info(); }
int CMain::GetUpdatePopupList(std::vector<SdkUpdatePopupInfo>* out) { return Sdk_Get_Update_Popup_List(out); }
