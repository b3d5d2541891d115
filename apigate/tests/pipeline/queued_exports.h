/*
 * Holds two tables of ready-made calls: a row of kWalkQueuedExports makes one call, a row of
 * kWalkKindedExports one call for the kind it is given. A user walks a table and invokes post; the
 * lambda builds the arguments, calls the export and returns its int. Arguments are plain: usually
 * 1 or "1", value-initialised records, one-element lists, or the shared zero buffer where a raw
 * pointer is taken. The lambdas share no other data, so no row's arguments depend on another row.
 * Locals die with the lambda, so an export must copy what its queued request needs before it
 * returns.
 */
#pragma once
// Every asynchronous export of the library with arguments it accepts: the
// export walk posts each to see it answered, and the handler fuzz target
// drives each to its handler with answers of its own.
#include <functional>
#include <memory>

#include "apigate/apigate.h"
#include "apigate/car_license_api.h"
#include "apigate/cash_overlay_api.h"
#include "apigate/device_setting_records.h"
#include "apigate/download_records.h"
#include "apigate/event_records.h"
#include "apigate/face_list_api.h"
#include "apigate/gb28181_api.h"
#include "apigate/human_alarm_api.h"
#include "apigate/keliu_api.h"
#include "apigate/message_records.h"
#include "apigate/scan_code_api.h"
#include "apigate/store_records.h"
#include "apigate/store_keep_api.h"
#include "apigate/tymbr_api.h"
#include "apigate/widget_api.h"

// Room for the largest record an export copies from a raw pointer.
alignas(8) inline const unsigned char kWalkZeros[8192] = {};

// One export and the way to call it. Nothing ties the two members together: the compiler does not
// notice a name that differs from the function called in post, so a copied row needs both changed.
struct QueuedExport {
  const char* name;
  // Callable again and again: each call builds fresh arguments, and no lambda in the table
  // captures or keeps state.
  std::function<int()> post;  // calls the export with arguments it accepts
};

// The std::function members make this table initialised at program start, not at compile time, so
// static initialisers elsewhere should not rely on it. Being inline, it is one object however many
// sources include the header. The length comes from the rows: a new row needs no count changed,
// and a loop over the array picks it up.
inline const QueuedExport kWalkQueuedExports[] = {
    {"Sdk_Login",
     [] {
       // The empty braces leave no field indeterminate, so what the export reads does not change
       // from run to run. The digit in record0 is the argument's position, counted from 0; the
       // local names below that end in a digit follow the same scheme.
       const SdkLoginParam record0{};
       return Sdk_Login(&record0);
     }},
    {"Sdk_Logout", [] { return Sdk_Logout(); }},
    {"Sdk_ModifyPwd", [] { return Sdk_ModifyPwd("1", "1"); }},
    {"Sdk_Delay_ChangePwd", [] { return Sdk_Delay_ChangePwd(); }},
    {"Sdk_Login_Active", [] { return Sdk_Login_Active(); }},
    {"Sdk_Get_User_Info", [] { return Sdk_Get_User_Info(); }},
    {"Sdk_Get_User_InfoEx", [] { return Sdk_Get_User_InfoEx(1); }},
    {"Sdk_Get_User_List", [] { return Sdk_Get_User_List(1, 1); }},
    {"Sdk_Get_Recent_Create", [] { return Sdk_Get_Recent_Create(1); }},
    {"Sdk_Get_User_List_Ex", [] { return Sdk_Get_User_List_Ex(); }},
    {"Sdk_Get_Store_List", [] { return Sdk_Get_Store_List(1); }},
    {"Sdk_Get_Store_List_Ex", [] { return Sdk_Get_Store_List_Ex(kWalkZeros); }},
    {"Sdk_Get_Group_List", [] { return Sdk_Get_Group_List(); }},
    {"Sdk_Get_FastGroup_List", [] { return Sdk_Get_FastGroup_List(); }},
    {"Sdk_Get_Channel_List", [] { return Sdk_Get_Channel_List("1"); }},
    {"Sdk_Get_FastChannel_List", [] { return Sdk_Get_FastChannel_List(1); }},
    {"Sdk_Get_Device_Token", [] { return Sdk_Get_Device_Token(kWalkZeros, 1); }},
    {"Sdk_Check_Device_Limit", [] { return Sdk_Check_Device_Limit(kWalkZeros, 1); }},
    {"Sdk_Check_Store_Limit", [] { return Sdk_Check_Store_Limit(kWalkZeros); }},
    {"Sdk_Get_Device_Status",
     [] {
       // This export takes a typed pointer, and a byte array does not convert to one without a
       // cast, so the row makes a real record. Rows that pass kWalkZeros directly call exports
       // whose parameter accepts a plain byte pointer, as a void pointer does.
       const SdkChannelInfo record0{};
       return Sdk_Get_Device_Status(&record0);
     }},
    {"Sdk_Get_Devices_Status", [] { return Sdk_Get_Devices_Status("1"); }},
    {"Sdk_Get_Device_Viewing", [] { return Sdk_Get_Device_Viewing(1); }},
    {"Sdk_Get_Devices_Viewing", [] { return Sdk_Get_Devices_Viewing("1"); }},
    {"Sdk_Get_Dev_Dot_List", [] { return Sdk_Get_Dev_Dot_List(1, 1); }},
    {"Sdk_SnapShot_Upload", [] { return Sdk_SnapShot_Upload(1, 1, 1); }},
    {"Sdk_Set_Dev_Dot", [] { return Sdk_Set_Dev_Dot(1, 1, 1, "1", 1); }},
    {"Sdk_Del_Dev_Dot", [] { return Sdk_Del_Dev_Dot(1, 1, 1, 1); }},
    {"Sdk_Turn_Dev_Dot", [] { return Sdk_Turn_Dev_Dot(1, 1, 1); }},
    {"Sdk_Set_Dev_Dot_Watcher", [] { return Sdk_Set_Dev_Dot_Watcher(1, 1, 1, 1, 1); }},
    {"Sdk_Get_Dev_Dot_Watcher", [] { return Sdk_Get_Dev_Dot_Watcher(1, 1); }},
    {"Sdk_Get_Dev_Dot_NameList", [] { return Sdk_Get_Dev_Dot_NameList(); }},
    {"Sdk_Add_Dev_Dot_Name", [] { return Sdk_Add_Dev_Dot_Name("1"); }},
    {"Sdk_Add_Feed_Back", [] { return Sdk_Add_Feed_Back("1"); }},
    {"Sdk_Check_Upgrade", [] { return Sdk_Check_Upgrade(1); }},
    {"Sdk_Query_Record", [] { return Sdk_Query_Record(kWalkZeros); }},
    {"Sdk_Download_Record", [] { return Sdk_Download_Record(kWalkZeros, 1); }},
    {"Sdk_Get_Exam_Template", [] { return Sdk_Get_Exam_Template(); }},
    {"Sdk_Get_Exam_Template_ALL", [] { return Sdk_Get_Exam_Template_ALL(1); }},
    {"Sdk_Aduit_Store_Exam", [] { return Sdk_Aduit_Store_Exam(1, 1); }},
    {"Sdk_Get_Store_Exam_Count", [] { return Sdk_Get_Store_Exam_Count(kWalkZeros); }},
    {"Sdk_Delete_Store_Exam", [] { return Sdk_Delete_Store_Exam(1, 1); }},
    {"Sdk_Get_Exam_Creator_List", [] { return Sdk_Get_Exam_Creator_List("1", 1); }},
    {"Sdk_Get_Admin_List", [] { return Sdk_Get_Admin_List(1); }},
    {"Sdk_Get_Exam_Aduitor_List", [] { return Sdk_Get_Exam_Aduitor_List("1", 1); }},
    {"Sdk_Get_Exam_Details", [] { return Sdk_Get_Exam_Details(1, 1); }},
    {"Sdk_Get_Exam_Details_2", [] { return Sdk_Get_Exam_Details_2(1, 1); }},
    {"Sdk_Get_Exam_Task", [] { return Sdk_Get_Exam_Task(1, 1); }},
    {"Sdk_Get_Exam_Task_List", [] { return Sdk_Get_Exam_Task_List(1, 1, 1, 1); }},
    {"Sdk_Create_Store_Exam",
     [] {
       // Five pointers go in: this record, the zero buffer as argument 1, and the lists 2, 3 and
       // 4. The locals live until the export has returned.
       const SdkStoreExamInfo record0{};
       // One value-initialised element, so a loop over the list runs its body once, which an empty
       // list would skip.
       std::vector<SdkExamItem> list2(1);
       std::vector<ExamPicture> list3(1);
       // Round brackets give a length: one element of value 0. With braces, {1} would be one
       // element of value 1.
       std::vector<int32_t> list4(1);
       return Sdk_Create_Store_Exam(&record0, kWalkZeros, &list2, &list3, &list4);
     }},
    {"Sdk_Get_Exam_Task_Details", [] { return Sdk_Get_Exam_Task_Details(1, 1, 1); }},
    {"Sdk_Get_Exam_Template_Details", [] { return Sdk_Get_Exam_Template_Details(1, 1, 1, 1); }},
    {"Sdk_Get_Device_Setting", [] { return Sdk_Get_Device_Setting(kWalkZeros); }},
    {"Sdk_Set_Device_Setting", [] { return Sdk_Set_Device_Setting(kWalkZeros); }},
    {"Sdk_Screenshot_Device", [] { return Sdk_Screenshot_Device(kWalkZeros); }},
    {"Sdk_Player_Control",
     [] {
       const SdkChannelInfo record1{};
       return Sdk_Player_Control(1, &record1);
     }},
    {"Sdk_Report_Act_Quellin",
     [] {
       const SdkActReportItem record0{};
       return Sdk_Report_Act_Quellin(&record0);
     }},
    {"Sdk_Report_Act_VaduZo",
     [] {
       const SdkActReportItem record0{};
       return Sdk_Report_Act_VaduZo(&record0);
     }},
    {"Sdk_Report_Act",
     [] {
       // The two rows above pass a single SdkActReportItem; this export takes a list of the same
       // type, here with one value-initialised item.
       std::vector<SdkActReportItem> list0(1);
       return Sdk_Report_Act(&list0);
     }},
    {"Sdk_Get_PosCloud_Download", [] { return Sdk_Get_PosCloud_Download(kWalkZeros); }},
    {"Sdk_Get_Marlisk_SignedUrl", [] { return Sdk_Get_Marlisk_SignedUrl(kWalkZeros); }},
    {"Sdk_Batch_Marlisk_SignedUrl",
     [] {
       // One empty string, so the list has an entry but the entry has no text. The 1 in the call
       // is a separate argument; it is not computed from the list, so a longer list here would not
       // change it.
       std::vector<std::string> list0(1);
       return Sdk_Batch_Marlisk_SignedUrl(&list0, 1);
     }},
    {"Sdk_Get_Register", [] { return Sdk_Get_Register(kWalkZeros); }},
    {"Sdk_Get_Register_Code", [] { return Sdk_Get_Register_Code(kWalkZeros); }},
    {"Sdk_Send_VerifyCode", [] { return Sdk_Send_VerifyCode(kWalkZeros); }},
    {"Sdk_Send_ModifyPwd", [] { return Sdk_Send_ModifyPwd(kWalkZeros); }},
    {"Sdk_CheckPollGroupState", [] { return Sdk_CheckPollGroupState(1); }},
    {"Sdk_Add_PollGroup",
     [] {
       const PollGroupInfo record0{};
       return Sdk_Add_PollGroup(&record0);
     }},
    {"Sdk_Modify_PollGroup",
     [] {
       // Adding and modifying take the same record type, so the two rows are told apart solely by
       // the function called.
       const PollGroupInfo record0{};
       return Sdk_Modify_PollGroup(&record0);
     }},
    {"Sdk_Delete_PollGroup", [] { return Sdk_Delete_PollGroup(1); }},
    {"Sdk_Get_PollGroup", [] { return Sdk_Get_PollGroup(); }},
    {"Sdk_Get_PollGroup_State", [] { return Sdk_Get_PollGroup_State(); }},
    {"Sdk_Share_PollGroup", [] { return Sdk_Share_PollGroup("1", "1"); }},
    {"Sdk_Order_PollGroup", [] { return Sdk_Order_PollGroup("1"); }},
    {"Sdk_Get_PollConfig", [] { return Sdk_Get_PollConfig(); }},
    {"Sdk_Set_PollConfig",
     [] {
       const SdkPollConfigInfo record0{};
       return Sdk_Set_PollConfig(&record0);
     }},
    {"Sdk_Add_CustomChannel",
     [] {
       const SdkCustomChannelInfo record0{};
       return Sdk_Add_CustomChannel(&record0);
     }},
    {"Sdk_Modify_CustomChannel",
     [] {
       const SdkCustomChannelInfo record0{};
       return Sdk_Modify_CustomChannel(&record0);
     }},
    {"Sdk_Delete_CustomChannel", [] { return Sdk_Delete_CustomChannel(1); }},
    {"Sdk_Get_CustomChannel", [] { return Sdk_Get_CustomChannel(); }},
    {"Sdk_Get_ServerTimer_Request", [] { return Sdk_Get_ServerTimer_Request(); }},
    {"Sdk_Get_UserDeviceAuth_Request", [] { return Sdk_Get_UserDeviceAuth_Request(1, 1); }},
    {"Sdk_Get_Project_Angle", [] { return Sdk_Get_Project_Angle(1, 1); }},
    {"Sdk_Report_Log_Operation", [] { return Sdk_Report_Log_Operation(1, 1); }},
    {"Sdk_Get_Bus_Config_Detail", [] { return Sdk_Get_Bus_Config_Detail(); }},
    {"Sdk_Get_Control_User_Status", [] { return Sdk_Get_Control_User_Status(kWalkZeros); }},
    {"Sdk_Get_Control_User_Status2", [] { return Sdk_Get_Control_User_Status2(kWalkZeros); }},
    {"Sdk_Check_Store_Widget", [] { return Sdk_Check_Store_Widget(kWalkZeros); }},
    {"Sdk_Get_Face_Check_Config", [] { return Sdk_Get_Face_Check_Config(kWalkZeros); }},
    {"Sdk_Get_Face_Ipd", [] { return Sdk_Get_Face_Ipd(kWalkZeros); }},
    {"Sdk_Set_Face_Ipd", [] { return Sdk_Set_Face_Ipd(kWalkZeros); }},
    {"Sdk_Get_Face_Snappic_List", [] { return Sdk_Get_Face_Snappic_List(kWalkZeros); }},
    {"Sdk_Get_Pupillary_Distance", [] { return Sdk_Get_Pupillary_Distance(kWalkZeros); }},
    {"Sdk_Get_User_Config", [] { return Sdk_Get_User_Config(); }},
    {"Sdk_Set_User_Config", [] { return Sdk_Set_User_Config(1); }},
    {"Sdk_Upload_YunFile", [] { return Sdk_Upload_YunFile(kWalkZeros); }},
    {"Sdk_CheckTaskState", [] { return Sdk_CheckTaskState(1); }},
    {"Sdk_Get_CloudStorageContent",
     [] {
       const SdkCloudStorageParam record0{};
       return Sdk_Get_CloudStorageContent(&record0);
     }},
    {"Sdk_Get_CloudStorage",
     [] {
       // Both cloud storage rows pass the same record type, and the two function names differ by
       // their ending only, so watch which one a change is meant for.
       const SdkCloudStorageParam record0{};
       return Sdk_Get_CloudStorage(&record0);
     }},
    {"Sdk_Get_Exam_QueryData",
     [] {
       const SdkExamPageParam record0{};
       return Sdk_Get_Exam_QueryData(&record0);
     }},
    {"Sdk_Get_Exam_Page_Data",
     [] {
       const SdkExamPageParam record0{};
       return Sdk_Get_Exam_Page_Data(&record0);
     }},
    {"Sdk_Create_Plan",
     [] {
       // Lists 3 and 4 hold one value-initialised entry each, a user and a channel item, so both
       // reach the export non-empty. The number and the two texts fill positions 0 to 2.
       std::vector<SdkUserInfo> list3(1);
       std::vector<SdkPlanChannelItem> list4(1);
       return Sdk_Create_Plan(1, "1", "1", &list3, &list4);
     }},
    {"Sdk_Modify_Plan",
     [] {
       std::vector<SdkUserInfo> list3(1);
       std::vector<SdkPlanChannelItem> list4(1);
       return Sdk_Modify_Plan(1, "1", "1", &list3, &list4);
     }},
    {"Sdk_Stores_Have_Report",
     [] {
       // The cast turns the export's own return type into int, so that the lambda hands back just
       // what post is declared to return. The five rows below do the same.
       std::vector<int32_t> list0(1);
       return static_cast<int>(Sdk_Stores_Have_Report(&list0));
     }},
    {"Sdk_Request_Stores_Detail", [] { return static_cast<int>(Sdk_Request_Stores_Detail(1)); }},
    {"Sdk_Get_Stores_Detail", [] { return static_cast<int>(Sdk_Get_Stores_Detail(1)); }},
    {"Sdk_Get_Update_Popup_Info", [] { return static_cast<int>(Sdk_Get_Update_Popup_Info()); }},
    {"Sdk_Get_Store_Tag_List", [] { return static_cast<int>(Sdk_Get_Store_Tag_List()); }},
    {"Sdk_Get_StoreList_From_Tag", [] { return static_cast<int>(Sdk_Get_StoreList_From_Tag(1)); }},
    {"Sdk_Get_Cheliu_ParingName", [] { return Sdk_Get_Cheliu_ParingName(1, "1"); }},
    {"Sdk_Set_Cheliu_ParingName", [] { return Sdk_Set_Cheliu_ParingName(1, "1"); }},
    {"Sdk_Get_Cheliu_Inspection_List", [] { return Sdk_Get_Cheliu_Inspection_List(1, "1"); }},
    {"Sdk_Get_Cheliu_Devlist", [] { return Sdk_Get_Cheliu_Devlist("1"); }},
    {"Sdk_Get_Cheliu_Packlist", [] { return Sdk_Get_Cheliu_Packlist("1"); }},
    {"Sdk_Get_Cheliu_Taglist", [] { return Sdk_Get_Cheliu_Taglist(); }},
    {"Sdk_Del_Cheliu_Tag", [] { return Sdk_Del_Cheliu_Tag(1); }},
    {"Sdk_Add_Cheliu_Tag", [] { return Sdk_Add_Cheliu_Tag("1"); }},
    {"Sdk_Bind_Cheliu_Tag",
     [] {
       const SdkCheliuRecordInfo record0{};
       return Sdk_Bind_Cheliu_Tag(&record0, "1");
     }},
    {"Sdk_Get_Cheliu_Filter", [] { return Sdk_Get_Cheliu_Filter(); }},
    {"Sdk_Filter_Cheliu", [] { return Sdk_Filter_Cheliu(1); }},
    {"Sdk_Get_Cheliu_List",
     [] {
       const SdkCheliuListParam record0{};
       return Sdk_Get_Cheliu_List(&record0, "1");
     }},
    {"Sdk_Get_Cheliu_Play",
     [] {
       // The same record type as in the bind row above, here without the text argument.
       const SdkCheliuRecordInfo record0{};
       return Sdk_Get_Cheliu_Play(&record0);
     }},
    {"Sdk_Get_Stores_PosBind", [] { return Sdk_Get_Stores_PosBind("1", 1); }},
    {"Sdk_Get_Trade_List",
     [] {
       const SdkTradeListParam record0{};
       return Sdk_Get_Trade_List(&record0, "1");
     }},
    {"Sdk_Statictis_Cash_Stores", [] { return Sdk_Statictis_Cash_Stores(); }},
    {"Sdk_Statictis_Cash_Overlay", [] { return Sdk_Statictis_Cash_Overlay("1", 1, 1, 1); }},
    {"Sdk_Analysis_Cash_Overlay", [] { return Sdk_Analysis_Cash_Overlay("1", 1, 1, 1); }},
    {"Sdk_Get_Cash_Overlay_Setting", [] { return Sdk_Get_Cash_Overlay_Setting(); }},
    {"Sdk_Get_Cash_ExceptList",
     [] {
       // SdkLossPreventParam serves six rows from here to Sdk_AnalyCash_Store. Five of them add a
       // text argument; Sdk_View_Trade_List takes the record alone. A new field in that type
       // reaches all six value-initialised, without a change here.
       const SdkLossPreventParam record0{};
       return Sdk_Get_Cash_ExceptList(&record0, "1");
     }},
    {"Sdk_Get_Cash_HouseList",
     [] {
       const SdkLossPreventParam record0{};
       return Sdk_Get_Cash_HouseList(&record0, "1");
     }},
    {"Sdk_Get_Trade_Info",
     [] {
       // Takes SdkTradeInfoParam, not the SdkTradeListParam of the trade list row or the
       // SdkLossPreventParam of the rows around it; the three are easy to mix up.
       const SdkTradeInfoParam record0{};
       return Sdk_Get_Trade_Info(&record0);
     }},
    {"Sdk_Mark_Trade_CorrectAll", [] { return Sdk_Mark_Trade_CorrectAll("1"); }},
    {"Sdk_View_Trade_List",
     [] {
       const SdkLossPreventParam record0{};
       return Sdk_View_Trade_List(&record0);
     }},
    {"Sdk_Get_Cash_Sku", [] { return Sdk_Get_Cash_Sku("1", 1); }},
    {"Sdk_Find_Cash_Unusual", [] { return Sdk_Find_Cash_Unusual("1"); }},
    {"Sdk_OverviewCash",
     [] {
       const SdkLossPreventParam record0{};
       return Sdk_OverviewCash(&record0, "1");
     }},
    {"Sdk_AnalyCash_StoreRank",
     [] {
       const SdkLossPreventParam record0{};
       return Sdk_AnalyCash_StoreRank(&record0, "1");
     }},
    {"Sdk_AnalyCash_Store",
     [] {
       const SdkLossPreventParam record0{};
       return Sdk_AnalyCash_Store(&record0, "1");
     }},
    {"Sdk_Get_AbnormalList", [] { return Sdk_Get_AbnormalList(); }},
    {"Sdk_Get_Event_Level", [] { return Sdk_Get_Event_Level(); }},
    {"Sdk_Get_Event_Temple", [] { return Sdk_Get_Event_Temple(1); }},
    {"Sdk_Get_Report_Event_Temple", [] { return Sdk_Get_Report_Event_Temple(1); }},
    {"Sdk_Get_Event_Detail", [] { return Sdk_Get_Event_Detail(1); }},
    {"Sdk_Get_Event_List", [] { return Sdk_Get_Event_List("1", 1, 1, "1", "1", 1, 1); }},
    {"Sdk_Upload_UPYUN",
     [] {
       // Two records of different types, so they are named by role and not by position, as in the
       // human alarm rows further down.
       const SdkHumanAlarmDeal deal{};
       const SdkEventInfo event{};
       return Sdk_Upload_UPYUN(&deal, &event);
     }},
    {"Sdk_Create_Report_Event",
     [] {
       const SdkReportEventInfo record0{};
       return Sdk_Create_Report_Event(&record0);
     }},
    {"Sdk_Create_Store_Event",
     [] {
       const SdkStoreEventInfo record0{};
       return Sdk_Create_Store_Event(&record0);
     }},
    {"Sdk_Keliu_Living", [] { return Sdk_Keliu_Living(1); }},
    {"Sdk_Get_Keliu_Msg", [] { return Sdk_Get_Keliu_Msg("1"); }},
    {"Sdk_GB28181_CloseVideo", [] { return Sdk_GB28181_CloseVideo(reinterpret_cast<const GB28181Session*>(kWalkZeros)); }},
    {"Sdk_GB28181_CloseHeart", [] { return Sdk_GB28181_CloseHeart(reinterpret_cast<const GB28181Session*>(kWalkZeros)); }},
    {"Sdk_GB28181_Speed", [] { return Sdk_GB28181_Speed(reinterpret_cast<const GB28181Session*>(kWalkZeros)); }},
    {"Sdk_GB28181_QueryRecord",
     [] { return Sdk_GB28181_QueryRecord(reinterpret_cast<const RecordQueryParam*>(kWalkZeros)); }},
    {"Sdk_GB28181_DownloadRecord",
     [] { return Sdk_GB28181_DownloadRecord(reinterpret_cast<const DownloadRecord*>(kWalkZeros), true); }},
    {"Sdk_GB28181_LossRate",
     [] {
       // The other session rows cast kWalkZeros to the session type. This one needs a field other
       // than zero, and the shared buffer is const and must stay zero for the rest, so it fills a
       // record of its own, which cannot be const either.
       GB28181Session record0{};
       record0.iSerialIndex = 1;  // a repeated query: no protocol check first
       return Sdk_GB28181_LossRate(&record0);
     }},
    {"Sdk_Tymbr_AudioList",
     [] { return Sdk_Tymbr_AudioList(reinterpret_cast<const SdkTymbrAudioListParam*>(kWalkZeros)); }},
    {"Sdk_Tymbr_BindList", [] { return Sdk_Tymbr_BindList("1", 1); }},
    {"Sdk_Get_Pull_Msg", [] { return Sdk_Get_Pull_Msg(1, 1, 1); }},
    {"Sdk_Get_Msg_Unread", [] { return Sdk_Get_Msg_Unread(); }},
    {"Sdk_Update_Msg_State",
     [] {
       const SdkMsgInfo record0{};
       return Sdk_Update_Msg_State(&record0);
     }},
    {"Sdk_Get_Msg_Server", [] { return Sdk_Get_Msg_Server(); }},
    {"Sdk_Get_Filter_Msg", [] { return Sdk_Get_Filter_Msg(); }},
    {"Sdk_Set_Filter_Msg",
     [] {
       const MsgFilterSetting record0{};
       return Sdk_Set_Filter_Msg(&record0);
     }},
    {"Sdk_Get_Msg_SaveDays", [] { return Sdk_Get_Msg_SaveDays(); }},
    {"Sdk_Scan_Get_Store_Statistics", [] { return Sdk_Scan_Get_Store_Statistics("1", "1", "1"); }},
    {"Sdk_Scan_Get_Statistics_Hourly", [] { return Sdk_Scan_Get_Statistics_Hourly("1", "1"); }},
    {"Sdk_Scan_Get_Statistics_Daily", [] { return Sdk_Scan_Get_Statistics_Daily("1", "1", "1"); }},
    {"Sdk_Scan_Get_Statistics_Export", [] { return Sdk_Scan_Get_Statistics_Export("1", "1", "1"); }},
    {"Sdk_Scan_Get_Commodity_Detail", [] { return Sdk_Scan_Get_Commodity_Detail(1, "1"); }},
    {"Sdk_ScanCode_Device_Set", [] { return Sdk_ScanCode_Device_Set(1, 1, 1); }},
    {"Sdk_ScanCode_Device_Get", [] { return Sdk_ScanCode_Device_Get(1, 1); }},
    {"Sdk_ScanCode_Get_Device_List", [] { return Sdk_ScanCode_Get_Device_List(1); }},
    {"Sdk_Scan_Get_Commmodity_List", [] { return Sdk_Scan_Get_Commmodity_List(1, 1, 1, 1, 1, "1", "1", 1); }},
    {"Sdk_Scan_Get_Commmodity_List2", [] { return Sdk_Scan_Get_Commmodity_List2(1, 1, 1, 1, "1", "1", 1); }},
    {"Sdk_Destroy_Scan_Commodity_Info", [] { return Sdk_Destroy_Scan_Commodity_Info(1, 1); }},
    {"Sdk_Get_Plan_List", [] { return Sdk_Get_Plan_List(); }},
    {"Sdk_Get_Motion_List2", [] { return Sdk_Get_Motion_List2(1, 1, 1, 1); }},
    {"Sdk_Get_Motion_List", [] { return Sdk_Get_Motion_List(1); }},
    {"Sdk_Get_Recv_User_List", [] { return Sdk_Get_Recv_User_List(1); }},
    {"Sdk_Get_Plan_Channel_List", [] { return Sdk_Get_Plan_Channel_List(1); }},
    {"Sdk_Get_Open_Plan", [] { return Sdk_Get_Open_Plan(1); }},
    {"Sdk_Get_Close_Plan", [] { return Sdk_Get_Close_Plan(1); }},
    {"Sdk_Get_Delete_Plan", [] { return Sdk_Get_Delete_Plan(1); }},
    {"Sdk_Send_AlarmInfo",
     [] {
       const SdkAlarmInfoParam record0{};
       return Sdk_Send_AlarmInfo(&record0);
     }},
    {"Sdk_Modify_AlarmInfo", [] { return Sdk_Modify_AlarmInfo("1", 1); }},
    {"Sdk_Get_Permission_List", [] { return Sdk_Get_Permission_List(1); }},
    {"Sdk_Check_Device_Permission",
     [] {
       const SdkCheckDevicePermissionParam record0{};
       return Sdk_Check_Device_Permission(&record0);
     }},
    {"Sdk_Get_DeviceFunction_User", [] { return Sdk_Get_DeviceFunction_User("1", 1); }},
    {"Sdk_Query_DeviceFunction",
     [] {
       const SdkQueryDeviceFunctionParam record0{};
       return Sdk_Query_DeviceFunction(&record0);
     }},
    {"Sdk_Get_Widget_Channel_List",
     [] {
       const SdkWidgetChannelListParam record0{};
       return Sdk_Get_Widget_Channel_List(&record0);
     }},
    {"Sdk_Get_Hum_Tel_Channel_List",
     [] {
       // Both channel list rows take SdkWidgetChannelListParam; only the function called tells
       // them apart.
       const SdkWidgetChannelListParam record0{};
       return Sdk_Get_Hum_Tel_Channel_List(&record0);
     }},
    {"Sdk_Get_Widget_Store_List", [] { return Sdk_Get_Widget_Store_List("1"); }},
    {"Sdk_Get_Widget_Scence",
     [] {
       const SdkWidgetSceneParam record0{};
       return Sdk_Get_Widget_Scence(&record0);
     }},
    {"Sdk_Get_Business_Account", [] { return Sdk_Get_Business_Account(1, 1); }},
    {"Sdk_Get_HumanAlarmCount", [] { return Sdk_Get_HumanAlarmCount(); }},
    {"Sdk_Query_HumanAlarm",
     [] {
       const SdkHumanAlarmQueryParam query{};
       return Sdk_Query_HumanAlarm(&query, "1");
     }},
    {"Sdk_Deal_HumanAlarm",
     [] {
       // Here the text comes first and the record second, the reverse of the query row above.
       const SdkHumanAlarmDeal deal{};
       return Sdk_Deal_HumanAlarm("1", &deal);
     }},
    {"Sdk_Look_HumanAlarm_Deal", [] { return Sdk_Look_HumanAlarm_Deal(1); }},
    {"Sdk_Query_HumanAlarmSet",
     [] {
       const SdkHumanAlarmSetQueryParam query{};
       return Sdk_Query_HumanAlarmSet(&query);
     }},
    {"Sdk_Add_HumanAlarmSet",
     [] {
       // Devices and users go in beside the plan as lists of their own, one value-initialised
       // entry each, so that code looping over them has an entry to read.
       const SdkHumanAlarmSet plan{};
       std::vector<SdkHumanAlarmSetDevice> devices(1);
       std::vector<SdkUserInfo> users(1);
       return Sdk_Add_HumanAlarmSet(&plan, &devices, &users);
     }},
    {"Sdk_Update_HumanAlarmSet",
     [] {
       const SdkHumanAlarmSet plan{};
       std::vector<SdkHumanAlarmSetDevice> devices(1);
       std::vector<SdkUserInfo> users(1);
       return Sdk_Update_HumanAlarmSet(&plan, &devices, &users);
     }},
    {"Sdk_Delete_HumanAlarmSet", [] { return Sdk_Delete_HumanAlarmSet("1"); }},
    {"Sdk_Update_HumanAlarmSet_State", [] { return Sdk_Update_HumanAlarmSet_State("1", 1); }},
    {"Sdk_Update_HumanAlarmSet_Time", [] { return Sdk_Update_HumanAlarmSet_Time("1", "08:00-20:00"); }},
    {"Sdk_Update_HumanAlarmSet_User", [] { return Sdk_Update_HumanAlarmSet_User("1", "1"); }},
    {"Sdk_Get_HumanAlarm_Info", [] { return Sdk_Get_HumanAlarm_Info(1); }},
    {"Sdk_Get_HumanAlarm_Store", [] { return Sdk_Get_HumanAlarm_Store(); }},
    {"Sdk_Get_HumanState_Store", [] { return Sdk_Get_HumanState_Store(); }},
    {"Sdk_Query_HumanAlarmOp",
     [] {
       const SdkHumanAlarmOpQueryParam query{};
       return Sdk_Query_HumanAlarmOp(&query);
     }},
    {"Sdk_Get_Human_Store_Manager", [] { return Sdk_Get_Human_Store_Manager("1", 1); }},
    {"Sdk_Get_Human_Store_Manager2", [] { return Sdk_Get_Human_Store_Manager2("1", 1); }},
    {"Sdk_Update_Human_Store_Manager",
     [] {
       std::vector<SdkHumanStoreManager> managers(1);
       return Sdk_Update_Human_Store_Manager(&managers, 1);
     }},
    {"Sdk_Get_FacePrivacy_Setting", [] { return Sdk_Get_FacePrivacy_Setting(1); }},
    {"Sdk_Get_FaceList",
     [] {
       const SdkFaceListParam query{};
       return Sdk_Get_FaceList(&query, "1");
     }},
    {"Sdk_Have_FaceUser",
     [] {
       const SdkFaceUserParam user{};
       return Sdk_Have_FaceUser(&user);
     }},
    {"Sdk_Get_FaceStore", [] { return Sdk_Get_FaceStore(); }},
    {"Sdk_Get_FacePlay", [] { return Sdk_Get_FacePlay("1", 1, 1); }},
    {"Sdk_Get_FaceUserDetai",
     [] {
       const SdkFaceUserParam user{};
       return Sdk_Get_FaceUserDetai(&user);
     }},
    {"Sdk_Get_FaceUserLike",
     [] {
       const SdkFaceUserLikeParam like{};
       return Sdk_Get_FaceUserLike(&like);
     }},
    {"Sdk_Merge_FaceUser", [] { return Sdk_Merge_FaceUser("1", "2"); }},
    {"Sdk_Get_FaceUserGuide", [] { return Sdk_Get_FaceUserGuide(1); }},
    {"Sdk_Set_FaceUserGuide",
     [] {
       const SdkFaceUserGuideInfo guide{};
       return Sdk_Set_FaceUserGuide(&guide);
     }},
    {"Sdk_Set_FaceUserVip",
     [] {
       const SdkFaceUserVipParam vip{};
       return Sdk_Set_FaceUserVip(&vip);
     }},
    {"Sdk_Get_FaceUserTag", [] { return Sdk_Get_FaceUserTag(); }},
    {"Sdk_Set_FaceUserTag", [] { return Sdk_Set_FaceUserTag(1, new SdkFaceTagItem[1]{}); }},
    {"Sdk_Get_HotDevice", [] { return Sdk_Get_HotDevice(1); }},
    {"Sdk_Get_HotArea", [] { return Sdk_Get_HotArea("1"); }},
    {"Sdk_Get_HotBk", [] { return Sdk_Get_HotBk("1"); }},
    {"Sdk_Set_HotBk", [] { return Sdk_Set_HotBk("1", 1); }},
    {"Sdk_Get_Hot_Keliu",
     [] {
       const SdkHotKeliuParam count{};
       return Sdk_Get_Hot_Keliu(&count);
     }},
    {"Sdk_Get_HotPic",
     [] {
       const SdkHotPicParam map{};
       return Sdk_Get_HotPic(&map);
     }},
    {"Sdk_Get_MuliHotStore", [] { return Sdk_Get_MuliHotStore(); }},
    {"Sdk_GetMuliHotCad", [] { return Sdk_GetMuliHotCad(1); }},
    {"Sdk_Get_MuliHotDeviceMark", [] { return Sdk_Get_MuliHotDeviceMark(1); }},
    {"Sdk_Set_MuliHotCad",
     [] {
       // Named plan like the alarm-set record, but of another type, SdkMuliHotCadInfo.
       const SdkMuliHotCadInfo plan{};
       return Sdk_Set_MuliHotCad(&plan);
     }},
    {"Sdk_Set_MuliHotDeviceMark",
     [] {
       const SdkHotDeviceMarkInfo mark{};
       // make_unique value-initialises the table, which a plain new without brackets would not
       // promise. The unique_ptr keeps ownership: get() lends the pointer for the call, and the
       // table is freed as the lambda returns, after the export has come back.
       const auto table = std::make_unique<SdkHotTransformTable>();
       return Sdk_Set_MuliHotDeviceMark(&mark, table.get());
     }},
};

// Exports that choose their sub-request by a kind inside their arguments are
// posted once per kind. The device-setting exports choose by the record's
// setting type (device, cash-overlay and GB28181 settings alike), 0 to the
// last type the records name.
inline constexpr int kWalkDeviceSettingTypes = emSettingKeliuCloudParam + 1;

// A row for an export whose argument says which sub-request to make. The user loops a kind from 0
// while it is below kinds and passes each to post. The first table covers such an export with a
// single choice; this one covers the whole range.
struct KindedExport {
  // Repeats a name from the first table: the three names here all do, so a name alone does not
  // identify a call; report the kind with it.
  const char* name;
  // A count, not the last kind: with 3, the kinds are 0, 1 and 2. The device-setting count is the
  // last setting's value plus one for the same reason, so a type added after
  // emSettingKeliuCloudParam is left out until that constant is changed.
  int kinds;                     // the export is posted with each kind 0 .. kinds - 1
  // The number means whatever the row's export selects by: a setting type in two rows, a play mode
  // in the third. The functions here do not check it, so the caller keeps to the range.
  std::function<int(int)> post;  // calls the export for one kind
};

// Builds a record in which the type alone is set, so a difference between two kinds comes from how
// the export treats the type. Returned by value: each lambda keeps its own record for the length
// of its call.
inline SdkDeviceSettingParam WalkDeviceSetting(int type) {
  SdkDeviceSettingParam record{};
  // The field is unsigned, so the cast is spelled out. The walked types start at 0; a negative one
  // would wrap to a huge number, -1 to 4294967295.
  record.emType = static_cast<uint32_t>(type);
  return record;
}

// A GB28181 channel's play request goes to that family's play link in the
// modes other than 0.
inline constexpr int kWalkPlayModes = 3;

// Posts one play request for a GB28181 channel. Walked with kWalkPlayModes = 3, it runs in mode 0,
// which does not use that family's play link, and in modes 1 and 2, which do. The first table
// posts the same export in mode 1 from the zero buffer, so without this device type set.
inline int WalkGb28181Play(int mode) {
  // The request starts out value-initialised and is freed when this function returns, after the
  // export has come back.
  const auto request = std::make_unique<PlayRequest>();
  // This field is what makes the channel a GB28181 one; the rest of the request is left as
  // created.
  request->stChannel.nDeviceTypeId = kGb28181DeviceTypeId;
  return Sdk_Get_Device_Token(request.get(), mode);
}

// The two setting rows run kWalkDeviceSettingTypes kinds each, the play row kWalkPlayModes. The
// play row names WalkGb28181Play directly, as a function that takes and returns an int fits post
// without a lambda. Initialised at program start like the first table.
inline const KindedExport kWalkKindedExports[] = {
    {"Sdk_Get_Device_Setting", kWalkDeviceSettingTypes,
     [](int type) {
       // Kept in a named local because the export takes a pointer, and the address of the returned
       // temporary cannot be taken.
       const SdkDeviceSettingParam record = WalkDeviceSetting(type);
       return Sdk_Get_Device_Setting(&record);
     }},
    {"Sdk_Set_Device_Setting", kWalkDeviceSettingTypes,
     [](int type) {
       // Only the type is filled in, so each set request goes out with untouched values for its
       // setting; kind 0 carries the same type as the zero-buffer row of the first table.
       const SdkDeviceSettingParam record = WalkDeviceSetting(type);
       return Sdk_Set_Device_Setting(&record);
     }},
    {"Sdk_Get_Device_Token", kWalkPlayModes, WalkGb28181Play},
};
