#pragma once
// The exports of apigate's request pipeline and general request family.
//
// Asynchronous exports return 0 once their request is queued (-1 when the
// manager cannot be created) and deliver the outcome later through the
// notify callback (sdk_result.h). The exports marked "byte" return 0 when
// queued and 1 when the manager cannot be created. Every export creates the
// manager on demand, except the three file downloads, which need none.
//
// Records whose layout belongs to a request family are taken by address as
// const void*; the export copies exactly the record's size into its request.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "apigate/device_group_records.h"
#include "apigate/export.h"
#include "apigate/sdk_records.h"
#include "apigate/sdk_result.h"

extern "C" {

// --- set-up and tear-down
APIGATE_API int Sdk_Initalize();
APIGATE_API int Sdk_SetNotify(NotifyCallback callback);
APIGATE_API int Sdk_SetUserDirPath(const char* folder);
APIGATE_API void Sdk_Reset();
APIGATE_API void Sdk_Free();
APIGATE_API int Sdk_Login_Token(const char* token, const char* text);
APIGATE_API std::string Sdk_GetDomain(int serviceIndex);

// --- synchronous reads of the manager's caches
APIGATE_API int Get_StoreList(std::vector<SdkStoreInfo>* out);
APIGATE_API int Get_ChannelList(std::vector<SdkChannelInfo>* out);
APIGATE_API int Get_SignedUrl_List(std::vector<std::string>* out);
APIGATE_API int Get_HumanAlarmTelList(std::map<std::string, int32_t>* out);
APIGATE_API int Get_HumanAlarmUserList(std::map<int32_t, std::vector<SdkUserInfo>>* out);
APIGATE_API int Get_OperateLogContent(std::map<int32_t, std::string>* out);
APIGATE_API int Get_Dev_Dot_NameList(std::vector<SdkDevDotNameInfo>* out);
APIGATE_API uint8_t Sdk_Get_Store_Tag_List2(std::vector<SdkStoreTagInfo>* out);
APIGATE_API uint8_t Sdk_Get_Store_Report_Detail(std::vector<SdkStoreReportInfo>* out);
APIGATE_API uint8_t Sdk_Get_Update_Popup_List(std::vector<SdkUpdatePopupInfo>* out);
APIGATE_API int Sdk_Get_Query_ExamData_List(std::vector<SdkStoreExamInfo>* out);
// Copies the inspection details the last Sdk_Get_Exam_Details answer left; 1.
APIGATE_API int Sdk_Get_Query_ExamDetails(struct SdkStoreExamDetail* out);

// --- synchronous transfers on the caller's thread
APIGATE_API int Sdk_Download_UrlFile(const std::string& url, const std::string& path);
// `path`: destination folder on entry, saved file on success.
APIGATE_API int Sdk_Download_DynamicFile(const std::string& url, std::string& path);
APIGATE_API int Sdk_Download_UrlFile_Timeout(const std::string& url, const std::string& path, int seconds);
// 1 when the service accepted the statistics, 0 when not, -1 without manager.
APIGATE_API int Sdk_Upload_Statistics(const std::string& url, const std::string& body, const std::string& header);

// --- requests of the general family
APIGATE_API int Sdk_Login(const SdkLoginParam* param);
APIGATE_API int Sdk_Logout();
APIGATE_API int Sdk_ModifyPwd(const char* oldPassword, const char* newPassword);
APIGATE_API int Sdk_Delay_ChangePwd();
APIGATE_API int Sdk_Login_Active();
APIGATE_API int Sdk_Get_User_Info();
APIGATE_API int Sdk_Get_User_InfoEx(int userId);
APIGATE_API int Sdk_Get_User_List(int first, int second);
APIGATE_API int Sdk_Get_Recent_Create(int storeId);
APIGATE_API int Sdk_Get_User_List_Ex();
APIGATE_API int Sdk_Get_Store_List(int isOwner);
APIGATE_API int Sdk_Get_Store_List_Ex(const void* storeListExParam56);
APIGATE_API int Sdk_Get_Group_List();
APIGATE_API int Sdk_Get_FastGroup_List();
APIGATE_API int Sdk_Get_Channel_List(const char* storeIds);
APIGATE_API int Sdk_Get_FastChannel_List(int page);
// The play request (3280 bytes) by address.
APIGATE_API int Sdk_Get_Device_Token(const void* playRequest, int mode);
APIGATE_API int Sdk_Check_Device_Limit(const void* deviceLimitItems16, int count);
APIGATE_API int Sdk_Check_Store_Limit(const void* storeLimitParam16);
APIGATE_API int Sdk_Get_Device_Status(const SdkChannelInfo* channel);
APIGATE_API int Sdk_Get_Devices_Status(const char* storeId);
APIGATE_API int Sdk_Get_Device_Viewing(int deviceAutoId);
APIGATE_API int Sdk_Get_Devices_Viewing(const char* deviceAutoIds);
APIGATE_API int Sdk_Get_Dev_Dot_List(int first, int second);
APIGATE_API int Sdk_SnapShot_Upload(int first, int second, int third);
APIGATE_API int Sdk_Set_Dev_Dot(int first, int second, int third, const char* name, int fifth);
APIGATE_API int Sdk_Del_Dev_Dot(int first, int second, int third, int fourth);
APIGATE_API int Sdk_Turn_Dev_Dot(int first, int second, int third);
APIGATE_API int Sdk_Set_Dev_Dot_Watcher(int first, int second, int third, int fourth, int fifth);
APIGATE_API int Sdk_Get_Dev_Dot_Watcher(int first, int second);
APIGATE_API int Sdk_Get_Dev_Dot_NameList();
APIGATE_API int Sdk_Add_Dev_Dot_Name(const char* name);
APIGATE_API int Sdk_Add_Feed_Back(const char* form);
APIGATE_API int Sdk_Check_Upgrade(int isAuto);
APIGATE_API int Sdk_Query_Record(const void* recordQueryParam384);
APIGATE_API int Sdk_Download_Record(const void* downloadRecord4392, uint8_t flag);
APIGATE_API int Sdk_Get_Exam_Template();
APIGATE_API int Sdk_Get_Exam_Template_ALL(int value);
APIGATE_API int Sdk_Aduit_Store_Exam(int first, int second);
APIGATE_API int Sdk_Get_Store_Exam_Count(const void* examCountInfo24);
APIGATE_API int Sdk_Delete_Store_Exam(int first, int second);
APIGATE_API int Sdk_Get_Exam_Creator_List(const char* text, int value);
APIGATE_API int Sdk_Get_Admin_List(int value);
APIGATE_API int Sdk_Get_Exam_Aduitor_List(const char* text, int value);
APIGATE_API int Sdk_Get_Exam_Details(int first, int second);
APIGATE_API int Sdk_Get_Exam_Details_2(int first, int second);
APIGATE_API int Sdk_Get_Exam_Task(int first, int second);
APIGATE_API int Sdk_Get_Exam_Task_List(int page, int count, int userId, int exceedStatus);
// Stages the items, pictures and assessor ids, then posts the inspection
// record and the 420-byte template record.
APIGATE_API int Sdk_Create_Store_Exam(const SdkStoreExamInfo* exam, const void* template420,
                                      const std::vector<SdkExamItem>* items, const std::vector<ExamPicture>* pictures,
                                      const std::vector<int32_t>* assessorIds);
APIGATE_API int Sdk_Get_Exam_Task_Details(int first, int second, int third);
APIGATE_API int Sdk_Get_Exam_Template_Details(int first, int second, int third, int fourth);
APIGATE_API int Sdk_Get_Device_Setting(const void* deviceSettingParam1364);
APIGATE_API int Sdk_Set_Device_Setting(const void* deviceSettingParam1364);
APIGATE_API int Sdk_Screenshot_Device(const void* record352);
APIGATE_API int Sdk_Player_Control(int control, const SdkChannelInfo* channel);
APIGATE_API int Sdk_Report_Act_Quellin(const SdkActReportItem* report);
// The same request (2067) under the name the other callers know it by.
APIGATE_API int Sdk_Report_Act_VaduZo(const SdkActReportItem* report);
APIGATE_API int Sdk_Report_Act(const std::vector<SdkActReportItem>* reports);
APIGATE_API int Sdk_Get_PosCloud_Download(const void* record1124);
APIGATE_API int Sdk_Get_Marlisk_SignedUrl(const void* record1124);
APIGATE_API int Sdk_Batch_Marlisk_SignedUrl(const std::vector<std::string>* urls, int value);
APIGATE_API int Sdk_Get_Register(const void* record160);
APIGATE_API int Sdk_Get_Register_Code(const void* record28);
APIGATE_API int Sdk_Send_VerifyCode(const void* record28);
APIGATE_API int Sdk_Send_ModifyPwd(const void* record160);
APIGATE_API int Sdk_CheckPollGroupState(int groupId);
// --- tour groups, the tour configuration and custom channel groups
// (device_group_records.h); the record exports post nothing and return -1
// for a null record.
APIGATE_API int Sdk_Add_PollGroup(const PollGroupInfo* group);
APIGATE_API int Sdk_Modify_PollGroup(const PollGroupInfo* group);
APIGATE_API int Sdk_Delete_PollGroup(int groupId);
APIGATE_API int Sdk_Get_PollGroup();
APIGATE_API int Sdk_Get_PollGroup_State();
// Group ids and user ids as decimal numbers joined by ",".
APIGATE_API int Sdk_Share_PollGroup(const char* groupIds, const char* userIds);
// "<group id>_<position from 1>" pairs joined by ",".
APIGATE_API int Sdk_Order_PollGroup(const char* order);
APIGATE_API int Sdk_Get_PollConfig();
APIGATE_API int Sdk_Set_PollConfig(const SdkPollConfigInfo* config);
APIGATE_API int Sdk_Add_CustomChannel(const SdkCustomChannelInfo* group);
APIGATE_API int Sdk_Modify_CustomChannel(const SdkCustomChannelInfo* group);
APIGATE_API int Sdk_Delete_CustomChannel(int groupId);
APIGATE_API int Sdk_Get_CustomChannel();
APIGATE_API int Sdk_Get_ServerTimer_Request();
APIGATE_API int Sdk_Get_UserDeviceAuth_Request(int first, int second);
APIGATE_API int Sdk_Get_Project_Angle(int first, int second);
APIGATE_API int Sdk_Report_Log_Operation(int first, int second);
APIGATE_API int Sdk_Get_Bus_Config_Detail();
APIGATE_API int Sdk_Get_Control_User_Status(const void* controlUserStatusInfo144);
APIGATE_API int Sdk_Get_Control_User_Status2(const void* controlUserStatusInfo144);
APIGATE_API int Sdk_Check_Store_Widget(const void* storeWidgetParam28);
APIGATE_API int Sdk_Get_Face_Check_Config(const void* faceDeviceInfo816);
APIGATE_API int Sdk_Get_Face_Ipd(const void* faceDeviceInfo816);
APIGATE_API int Sdk_Set_Face_Ipd(const void* faceDeviceInfo816);
APIGATE_API int Sdk_Get_Face_Snappic_List(const void* faceDeviceInfo816);
APIGATE_API int Sdk_Get_Pupillary_Distance(const void* faceDeviceInfo816);
APIGATE_API int Sdk_Get_User_Config();
APIGATE_API int Sdk_Set_User_Config(int value);
APIGATE_API int Sdk_Upload_YunFile(const void* yunFileItem1300);
APIGATE_API int Sdk_CheckTaskState(int value);
APIGATE_API int Sdk_Get_CloudStorageContent(const SdkCloudStorageParam* param);
APIGATE_API int Sdk_Get_CloudStorage(const SdkCloudStorageParam* param);
APIGATE_API int Sdk_Get_Exam_QueryData(const SdkExamPageParam* query);
APIGATE_API int Sdk_Get_Exam_Page_Data(const SdkExamPageParam* query);
// Stage the receivers and cameras of a store-duty plan, then post the plan.
APIGATE_API int Sdk_Create_Plan(int storeId, const char* startText, const char* endText,
                                const std::vector<SdkUserInfo>* receivers,
                                const std::vector<SdkPlanChannelItem>* channels);
APIGATE_API int Sdk_Modify_Plan(int planId, const char* startText, const char* endText,
                                const std::vector<SdkUserInfo>* receivers,
                                const std::vector<SdkPlanChannelItem>* channels);
// byte exports
APIGATE_API uint8_t Sdk_Stores_Have_Report(const std::vector<int32_t>* storeIds);
// Asks the service for the reports of store `value` (2179); they are kept for
// Sdk_Get_Store_Report_Detail and announced by 2562 with the store id.
APIGATE_API uint8_t Sdk_Request_Stores_Detail(int value);
// Gets nothing by itself: queues the request for the description of store
// `value` (2180), which comes later as 2563 (SdkStoreDetailInfo).
APIGATE_API uint8_t Sdk_Get_Stores_Detail(int value);
APIGATE_API uint8_t Sdk_Get_Update_Popup_Info();
APIGATE_API uint8_t Sdk_Get_Store_Tag_List();
APIGATE_API uint8_t Sdk_Get_StoreList_From_Tag(int value);

}  // extern "C"
