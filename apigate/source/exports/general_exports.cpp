// The request exports of the general family: each copies its arguments into
// the blocks of one message and posts it.
#include <cstring>

#include "apigate/apigate.h"
#include "exports/export_support.h"
#include "vexor/base/text.h"

namespace {

constexpr int kGroupGeneral = 0;
constexpr int kGroupDeviceSetting = 2;
constexpr int kGroupCashOverlay = 3;
constexpr int kGroupDeviceGroup = 5;
constexpr int kGroupGb28181 = 13;
constexpr int32_t kGb28181DeviceType = 28181;

constexpr bool kReplaces = true;
constexpr bool kKeeps = false;

constexpr size_t kPlayRequestBytes = 3280;
constexpr size_t kPlayChannelOffset = 552;
constexpr size_t kGb28181SessionBytes = 1124;
constexpr size_t kDeviceSettingBytes = 1364;
constexpr size_t kDeviceSettingTypeOffset = 144;

int32_t ReadInt32(const void* record, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof(value));
  return value;
}

// A text field copied from `from` in a record into a block of zeros: at most
// width - 1 bytes, so the copy always ends with a NUL.
void CopyTextField(unsigned char* to, const unsigned char* from, size_t width) {
  const size_t length = vexbase::FieldLength(reinterpret_cast<const char*>(from), width);
  std::memcpy(to, from, std::min(length, width - 1));
}

void CopyInt32(unsigned char* to, size_t toOffset, const unsigned char* from, size_t fromOffset) {
  std::memcpy(to + toOffset, from + fromOffset, sizeof(int32_t));
}

// The GB28181 play-link record made from a play request.
void* NewGb28181Session(const void* playRequest, int mode) {
  auto* session = static_cast<unsigned char*>(NewZeroBlock(kGb28181SessionBytes));
  const auto* play = static_cast<const unsigned char*>(playRequest);
  CopyInt32(session, 0, play, 0);
  CopyInt32(session, 4, play, 16);
  CopyTextField(session + 8, play + 576, 128);
  CopyTextField(session + 136, play + 704, 64);
  CopyInt32(session, 204, play, 556);
  CopyInt32(session, 208, play, 560);
  if (ReadInt32(play, 8) <= 0) CopyInt32(session, 212, play, 572);
  CopyInt32(session, 216, play, 24);
  CopyInt32(session, 220, play, 8);
  CopyInt32(session, 992, play, 548);
  if (mode == 3 || mode == 4) CopyTextField(session + 996, play + 36, 128);
  return session;
}

bool IsGb28181Channel(const SdkChannelInfo* channel) { return channel->nDeviceTypeId == kGb28181DeviceType; }

SdkDevDotInfo DotBlock(int deviceAutoId, int channelId, int dotId) {
  SdkDevDotInfo dot;
  dot.nDeviceAutoId = deviceAutoId;
  dot.nChannelId = channelId;
  dot.nDotId = dotId;
  return dot;
}

int PostDot(int command, SdkDevDotInfo dot) {
  return PostGeneral(command, kReplaces, [&] { return Blocks{NewObjectBlock(std::move(dot)), nullptr}; });
}

int PostInts(int command, bool replacePending, int first, int second) {
  return PostGeneral(command, replacePending, [&] { return Blocks{NewIntBlock(first), NewIntBlock(second)}; });
}

int PostInt(int command, bool replacePending, int first) {
  return PostGeneral(command, replacePending, [&] { return Blocks{NewIntBlock(first), nullptr}; });
}

int PostText(int command, bool replacePending, const char* text) {
  return PostGeneral(command, replacePending, [&] { return Blocks{NewTextBlock(text), nullptr}; });
}

// A text the caller must pass; a null one is posted as an empty text.
int PostRequiredText(int command, bool replacePending, const char* text, void* (*second)(int), int value) {
  return PostGeneral(command, replacePending, [&] {
    return Blocks{NewTextBlock(text != nullptr ? text : ""), second != nullptr ? second(value) : nullptr};
  });
}

int PostRecord(int command, bool replacePending, const void* record, size_t sizeBytes) {
  return PostGeneral(command, replacePending,
                     [&] { return Blocks{record != nullptr ? NewCopyBlock(record, sizeBytes) : nullptr, nullptr}; });
}

void* IntBlockOf(int value) { return NewIntBlock(value); }

// {a1, a3, a2}: the order the task-detail handlers read.
void* NewTripleBlock(int first, int second, int third) {
  const int32_t values[3] = {first, third, second};
  return NewCopyBlock(values, sizeof(values));
}

}  // namespace

extern "C" {

int Sdk_Login(const SdkLoginParam* param) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  manager->SetLoggedIn(false);
  return PostRecord(1914, kReplaces, param, sizeof(SdkLoginParam));
}

int Sdk_Logout() { return PostGeneral(1915, kReplaces); }

int Sdk_ModifyPwd(const char* oldPassword, const char* newPassword) {
  return PostGeneral(1916, kReplaces, [&] { return Blocks{NewTextBlock(oldPassword), NewTextBlock(newPassword)}; });
}

int Sdk_Delay_ChangePwd() { return PostGeneral(1917, kReplaces); }
int Sdk_Login_Active() { return PostGeneral(1918, kReplaces); }
int Sdk_Get_User_Info() { return PostGeneral(1922, kReplaces); }
int Sdk_Get_User_InfoEx(int userId) { return PostInt(1923, kReplaces, userId); }
int Sdk_Get_User_List(int first, int second) { return PostInts(1919, kReplaces, first, second); }
int Sdk_Get_Recent_Create(int storeId) { return PostInt(1921, kReplaces, storeId); }
int Sdk_Get_User_List_Ex() { return PostGeneral(1920, kReplaces); }
int Sdk_Get_Store_List(int isOwner) { return PostInt(1926, kReplaces, isOwner); }
int Sdk_Get_Store_List_Ex(const void* param) { return PostRecord(1927, kReplaces, param, 56); }
int Sdk_Get_Group_List() { return PostGeneral(1928, kReplaces); }
int Sdk_Get_FastGroup_List() { return PostGeneral(1929, kReplaces); }
int Sdk_Get_Channel_List(const char* storeIds) { return PostText(1937, kReplaces, storeIds); }
int Sdk_Get_FastChannel_List(int page) { return PostInt(1938, kReplaces, page); }

int Sdk_Get_Device_Token(const void* playRequest, int mode) {
  if (playRequest == nullptr) return -1;
  const auto* channel =
      reinterpret_cast<const SdkChannelInfo*>(static_cast<const unsigned char*>(playRequest) + kPlayChannelOffset);
  if (IsGb28181Channel(channel) && mode != 0) {
    return PostRequestMessage(kGroupGb28181, 2073, kKeeps,
                       [&] { return Blocks{NewGb28181Session(playRequest, mode), NewIntBlock(mode)}; });
  }
  return PostGeneral(1930, kKeeps,
                     [&] { return Blocks{NewCopyBlock(playRequest, kPlayRequestBytes), NewIntBlock(mode)}; });
}

int Sdk_Check_Device_Limit(const void* items, int count) {
  if (items == nullptr || count <= 0) return -1;
  return PostGeneral(1931, kKeeps,
                     [&] { return Blocks{NewCopyBlock(items, static_cast<size_t>(count) * 16), NewIntBlock(count)}; });
}

int Sdk_Check_Store_Limit(const void* param) { return PostRecord(1932, kKeeps, param, 16); }
int Sdk_Get_Device_Status(const SdkChannelInfo* channel) {
  return PostRecord(1933, kKeeps, channel, sizeof(SdkChannelInfo));
}
int Sdk_Get_Devices_Status(const char* storeId) { return PostText(1934, kKeeps, storeId); }
int Sdk_Get_Device_Viewing(int deviceAutoId) { return PostInt(1935, kKeeps, deviceAutoId); }
int Sdk_Get_Devices_Viewing(const char* deviceAutoIds) { return PostText(1936, kReplaces, deviceAutoIds); }

int Sdk_Get_Dev_Dot_List(int first, int second) { return PostInts(2005, kReplaces, first, second); }
int Sdk_SnapShot_Upload(int first, int second, int third) { return PostDot(2006, DotBlock(first, second, third)); }

int Sdk_Set_Dev_Dot(int first, int second, int third, const char* name, int fifth) {
  SdkDevDotInfo dot = DotBlock(first, second, third);
  vexbase::CopyToField(name != nullptr ? name : "", dot.achName, sizeof(dot.achName));
  dot.nValue = fifth;
  return PostDot(2007, std::move(dot));
}

int Sdk_Del_Dev_Dot(int first, int second, int third, int fourth) {
  SdkDevDotInfo dot = DotBlock(first, second, third);
  dot.nValue = fourth;
  return PostDot(2008, std::move(dot));
}

int Sdk_Turn_Dev_Dot(int first, int second, int third) { return PostDot(2009, DotBlock(first, second, third)); }

int Sdk_Set_Dev_Dot_Watcher(int first, int second, int third, int fourth, int fifth) {
  SdkDevDotInfo dot = DotBlock(first, second, third);
  dot.nTime = fourth;
  dot.nEnable = fifth;
  return PostDot(2010, std::move(dot));
}

int Sdk_Get_Dev_Dot_Watcher(int first, int second) { return PostDot(2011, DotBlock(first, second, 0)); }
int Sdk_Get_Dev_Dot_NameList() { return PostGeneral(2012, kReplaces); }
int Sdk_Add_Dev_Dot_Name(const char* name) { return PostRequiredText(2013, kReplaces, name, nullptr, 0); }
int Sdk_Add_Feed_Back(const char* form) { return PostText(1944, kReplaces, form); }
int Sdk_Check_Upgrade(int isAuto) { return PostInt(1945, kReplaces, isAuto); }
int Sdk_Query_Record(const void* param) { return PostRecord(1997, kKeeps, param, 384); }

int Sdk_Download_Record(const void* record, uint8_t flag) {
  return PostGeneral(1998, kKeeps, [&] {
    return Blocks{record != nullptr ? NewCopyBlock(record, 4392) : nullptr, NewByteBlock(flag)};
  });
}

int Sdk_Get_Exam_Template() { return PostGeneral(1978, kKeeps); }
int Sdk_Get_Exam_Template_ALL(int value) { return PostInt(1975, kKeeps, value); }
int Sdk_Aduit_Store_Exam(int first, int second) { return PostInts(1983, kKeeps, first, second); }
int Sdk_Get_Store_Exam_Count(const void* param) { return PostRecord(1987, kKeeps, param, 24); }
int Sdk_Delete_Store_Exam(int first, int second) { return PostInts(1988, kKeeps, first, second); }
int Sdk_Get_Exam_Creator_List(const char* text, int value) {
  return PostRequiredText(1984, kKeeps, text, IntBlockOf, value);
}
int Sdk_Get_Admin_List(int value) { return PostInt(1985, kKeeps, value); }
int Sdk_Get_Exam_Aduitor_List(const char* text, int value) {
  return PostRequiredText(1986, kKeeps, text, IntBlockOf, value);
}
int Sdk_Get_Exam_Details(int first, int second) { return PostInts(1991, kKeeps, first, second); }
int Sdk_Get_Exam_Details_2(int first, int second) { return PostInts(1992, kKeeps, first, second); }
int Sdk_Get_Exam_Task(int first, int second) { return PostInts(1994, kKeeps, first, second); }

int Sdk_Get_Exam_Task_Details(int first, int second, int third) {
  return PostGeneral(1995, kKeeps, [&] { return Blocks{NewTripleBlock(first, second, third), nullptr}; });
}

int Sdk_Get_Exam_Template_Details(int first, int second, int third, int fourth) {
  return PostGeneral(1976, kKeeps, [&] {
    return Blocks{NewTripleBlock(first, second, third), fourth != 0 ? NewIntBlock(fourth) : nullptr};
  });
}

int Sdk_Get_Device_Setting(const void* param) {
  if (param == nullptr) return -1;
  const int32_t type = ReadInt32(param, kDeviceSettingTypeOffset);
  int group = kGroupDeviceSetting;
  if (type == 31 || type == 38) group = kGroupCashOverlay;
  if (type == 40 || type == 41) group = kGroupGb28181;
  return PostRequestMessage(group, 2015, kReplaces,
                     [&] { return Blocks{NewCopyBlock(param, kDeviceSettingBytes), nullptr}; });
}

int Sdk_Set_Device_Setting(const void* param) {
  if (param == nullptr) return -1;
  const int32_t type = ReadInt32(param, kDeviceSettingTypeOffset);
  int group = kGroupDeviceSetting;
  int command = 2030;
  if (type == 32 || type == 33) {
    group = kGroupCashOverlay;
    command = 2015;
  } else if (type == 38 || type == 39) {
    group = kGroupCashOverlay;
  } else if (type == 40 || type == 41) {
    group = kGroupGb28181;
  }
  return PostRequestMessage(group, command, kKeeps,
                     [&] { return Blocks{NewCopyBlock(param, kDeviceSettingBytes), nullptr}; });
}

int Sdk_Screenshot_Device(const void* record) {
  return PostRequestMessage(kGroupDeviceSetting, 2014, kReplaces,
                     [&] { return Blocks{record != nullptr ? NewCopyBlock(record, 352) : nullptr, nullptr}; });
}

int Sdk_Player_Control(int control, const SdkChannelInfo* channel) {
  if (channel == nullptr) return -1;
  const int group = IsGb28181Channel(channel) ? kGroupGb28181 : kGroupGeneral;
  return PostRequestMessage(group, 2063, kKeeps,
                     [&] { return Blocks{NewIntBlock(control), NewCopyBlock(channel, sizeof(SdkChannelInfo))}; });
}

int Sdk_Report_Act_Quellin(const SdkActReportItem* report) {
  return PostRecord(2067, kKeeps, report, sizeof(SdkActReportItem));
}

int Sdk_Report_Act(const std::vector<SdkActReportItem>* reports) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  try {
    if (reports != nullptr) manager->AppendActReports(*reports);
  } catch (...) {
    return -1;
  }
  return PostGeneral(2066, kKeeps);
}

int Sdk_Get_PosCloud_Download(const void* record) { return PostRecord(2070, kKeeps, record, 1124); }
int Sdk_Get_Marlisk_SignedUrl(const void* record) { return PostRecord(2071, kKeeps, record, 1124); }

int Sdk_Batch_Marlisk_SignedUrl(const std::vector<std::string>* urls, int value) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  try {
    const std::vector<std::string> none;
    manager->SetSignedUrlList(urls != nullptr ? urls : &none);
  } catch (...) {
    return -1;
  }
  return PostGeneral(2072, kKeeps, [&] { return Blocks{nullptr, value != 0 ? NewIntBlock(value) : nullptr}; });
}

int Sdk_Get_Register(const void* record) { return PostRecord(2080, kKeeps, record, 160); }
int Sdk_Get_Register_Code(const void* record) { return PostRecord(2081, kKeeps, record, 28); }
int Sdk_Send_VerifyCode(const void* record) { return PostRecord(2082, kKeeps, record, 28); }
int Sdk_Send_ModifyPwd(const void* record) { return PostRecord(2083, kKeeps, record, 160); }

int Sdk_CheckPollGroupState(int groupId) {
  return PostRequestMessage(kGroupDeviceGroup, 2093, kKeeps, [&] { return Blocks{NewIntBlock(groupId), nullptr}; });
}

int Sdk_Get_ServerTimer_Request() { return PostGeneral(2100, kKeeps); }
int Sdk_Get_UserDeviceAuth_Request(int first, int second) { return PostInts(2101, kKeeps, first, second); }
int Sdk_Get_Project_Angle(int first, int second) { return PostInts(2157, kKeeps, first, second); }
int Sdk_Report_Log_Operation(int first, int second) { return PostInts(2158, kKeeps, first, second); }
int Sdk_Get_Bus_Config_Detail() { return PostGeneral(2159, kKeeps); }
int Sdk_Get_Control_User_Status(const void* param) { return PostRecord(2160, kKeeps, param, 144); }
int Sdk_Get_Control_User_Status2(const void* param) { return PostRecord(2161, kKeeps, param, 144); }
int Sdk_Check_Store_Widget(const void* param) { return PostRecord(2162, kKeeps, param, 28); }
int Sdk_Get_Face_Check_Config(const void* info) { return PostRecord(2163, kKeeps, info, 816); }
int Sdk_Get_Face_Ipd(const void* info) { return PostRecord(2164, kReplaces, info, 816); }
int Sdk_Set_Face_Ipd(const void* info) { return PostRecord(2165, kReplaces, info, 816); }
int Sdk_Get_Face_Snappic_List(const void* info) { return PostRecord(2166, kReplaces, info, 816); }
int Sdk_Get_Pupillary_Distance(const void* info) { return PostRecord(2167, kKeeps, info, 816); }
int Sdk_Get_User_Config() { return PostGeneral(2168, kKeeps); }
int Sdk_Set_User_Config(int value) { return PostInt(2169, kKeeps, value); }
int Sdk_Upload_YunFile(const void* item) { return PostRecord(2170, kKeeps, item, 1300); }
int Sdk_CheckTaskState(int value) { return PostInt(2177, kReplaces, value); }

uint8_t Sdk_Stores_Have_Report(const std::vector<int32_t>* storeIds) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return 1;
  try {
    manager->SetReportStoreIds(storeIds != nullptr ? *storeIds : std::vector<int32_t>());
  } catch (...) {
    return 1;
  }
  return ByteResult(PostGeneral(2178, kKeeps));
}

uint8_t Sdk_Request_Stores_Detail(int value) { return ByteResult(PostInt(2179, kReplaces, value)); }
uint8_t Sdk_Get_Stores_Detail(int value) { return ByteResult(PostInt(2180, kReplaces, value)); }
uint8_t Sdk_Get_Update_Popup_Info() { return ByteResult(PostGeneral(2181, kReplaces)); }
uint8_t Sdk_Get_Store_Tag_List() { return ByteResult(PostGeneral(2182, kReplaces)); }
uint8_t Sdk_Get_StoreList_From_Tag(int value) { return ByteResult(PostInt(2183, kReplaces, value)); }

}  // extern "C"
