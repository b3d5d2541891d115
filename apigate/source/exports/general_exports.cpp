// The request exports of the general family: each copies its arguments into
// the blocks of one message and posts it.
#include <cstring>

#include "apigate/apigate.h"
#include "core/request_codes.h"
#include "exports/export_support.h"
#include "vexor/base/text.h"

namespace {

// Turns the calls of the general family into messages, mostly through small helpers that build one
// or two blocks for a number, a text or a raw record and hand them to PostGeneral. A few exports
// first read a type out of the caller's record and choose another request group by it. Where the
// data is a list, it is stored in CMainManager before the message is posted, since the message
// itself does not carry the list. Builders capture arguments by reference, so they must run before
// the export returns.
constexpr int32_t kGb28181DeviceType = 28181;

// With kReplaces a new request drops a waiting one of the same command, which suits calls where
// only the latest answer counts. With kKeeps both stay queued; use it where each caller needs its
// own answer.
constexpr bool kReplaces = true;
constexpr bool kKeeps = false;

// Sizes and offsets in bytes of records that arrive as untyped pointers. The compiler can't check
// them against the caller's structures, so a changed layout on either side must be matched here by
// hand.
constexpr size_t kPlayRequestBytes = 3280;
constexpr size_t kPlayChannelOffset = 552;
constexpr size_t kGb28181SessionBytes = 1124;
constexpr size_t kDeviceSettingBytes = 1364;
constexpr size_t kDeviceSettingTypeOffset = 144;

int32_t ReadInt32(const void* record, size_t offset) {
  // Copying the bytes avoids reading through a cast int pointer, which would break the aliasing
  // rules and need an aligned address.
  int32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof(value));
  return value;
}

// A text field copied from `from` in a record into a block of zeros: at most
// width - 1 bytes, so the copy always ends with a NUL.
void CopyTextField(unsigned char* to, const unsigned char* from, size_t width) {
  const size_t length = vexbase::FieldLength(reinterpret_cast<const char*>(from), width);
  // With a width of 64 and a measured length of 64, only 63 bytes are copied and the last one
  // stays the zero of the block. The target must already be zeroed, as no NUL is written here.
  std::memcpy(to, from, std::min(length, width - 1));
}

void CopyInt32(unsigned char* to, size_t toOffset, const unsigned char* from, size_t fromOffset) {
  std::memcpy(to + toOffset, from + fromOffset, sizeof(int32_t));
}

// The GB28181 play-link record made from a play request.
void* NewGb28181Session(const void* playRequest, int mode) {
  // The block has to start as zeros: the text copies rely on it for their ending, and the fields
  // that are skipped below, such as 200 to 203, stay 0 for the reader.
  auto* session = static_cast<unsigned char*>(NewZeroBlock(kGb28181SessionBytes));
  const auto* play = static_cast<const unsigned char*>(playRequest);
  CopyInt32(session, 0, play, 0);
  CopyInt32(session, 4, play, 16);
  CopyTextField(session + 8, play + 576, 128);
  CopyTextField(session + 136, play + 704, 64);
  CopyInt32(session, 204, play, 556);
  CopyInt32(session, 208, play, 560);
  // The number at 572 is taken only when the one at 8 is zero or negative; otherwise 212 stays 0.
  // The number at 8 itself is copied to 220 in both cases.
  if (ReadInt32(play, 8) <= 0) CopyInt32(session, 212, play, 572);
  CopyInt32(session, 216, play, 24);
  CopyInt32(session, 220, play, 8);
  CopyInt32(session, 992, play, 548);
  // Only modes 3 and 4 carry this text; for other modes the field stays empty. It fills the record
  // exactly to its end: 996 + 128 = 1124, so it can't grow without a larger kGb28181SessionBytes.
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
  // The record is moved into an object block, so the builder can give a useful result only once.
  // Every dot request replaces a waiting one of the same command, even when that one was for
  // another dot.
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
  // The second block is made by a function passed in, called inside the builder, so that nothing
  // is allocated before the message is being built. Without such a function the second block is
  // null and value is ignored.
  return PostGeneral(command, replacePending, [&] {
    return Blocks{NewTextBlock(text != nullptr ? text : ""), second != nullptr ? second(value) : nullptr};
  });
}

// A null record is not refused here: the message is posted with a null first block. Exports that
// must refuse null have to test it before calling. Otherwise sizeBytes bytes are read from the
// record, so the caller's structure must be at least that long.
int PostRecord(int command, bool replacePending, const void* record, size_t sizeBytes) {
  return PostGeneral(command, replacePending,
                     [&] { return Blocks{record != nullptr ? NewCopyBlock(record, sizeBytes) : nullptr, nullptr}; });
}

// A plain function of the exact type that PostRequiredText takes as a pointer.
void* IntBlockOf(int value) { return NewIntBlock(value); }

// {a1, a3, a2}: the order the task-detail handlers read.
void* NewTripleBlock(int first, int second, int third) {
  // Arguments 7, 8 and 9 are stored as 7, 9 and 8. All three are plain numbers, so a wrong order
  // would compile and go unnoticed.
  const int32_t values[3] = {first, third, second};
  return NewCopyBlock(values, sizeof(values));
}

}  // namespace

extern "C" {

int Sdk_Login(const SdkLoginParam* param) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  // The flag is cleared before the request is posted, so an earlier login can't pass for the
  // result of this one. It is cleared even when the post then fails or param is null.
  manager->SetLoggedIn(false);
  return PostRecord(generalcmd::kLogin, kReplaces, param, sizeof(SdkLoginParam));
}

int Sdk_Logout() { return PostGeneral(generalcmd::kLogout, kReplaces); }

int Sdk_ModifyPwd(const char* oldPassword, const char* newPassword) {
  return PostGeneral(generalcmd::kModifyPwd, kReplaces, [&] { return Blocks{NewTextBlock(oldPassword), NewTextBlock(newPassword)}; });
}

int Sdk_Delay_ChangePwd() { return PostGeneral(generalcmd::kDelayChangePwd, kReplaces); }
int Sdk_Login_Active() { return PostGeneral(generalcmd::kLoginActive, kReplaces); }
int Sdk_Get_User_Info() { return PostGeneral(generalcmd::kGetUserInfo, kReplaces); }
int Sdk_Get_User_InfoEx(int userId) { return PostInt(generalcmd::kGetUserInfoEx, kReplaces, userId); }
int Sdk_Get_User_List(int first, int second) { return PostInts(generalcmd::kGetUserList, kReplaces, first, second); }
int Sdk_Get_Recent_Create(int storeId) { return PostInt(generalcmd::kGetUserRecentCreate, kReplaces, storeId); }
int Sdk_Get_User_List_Ex() { return PostGeneral(generalcmd::kGetUserListEx, kReplaces); }
int Sdk_Get_Store_List(int isOwner) { return PostInt(generalcmd::kGetStoreList, kReplaces, isOwner); }
int Sdk_Get_Store_List_Ex(const void* param) { return PostRecord(generalcmd::kGetStoreListEx, kReplaces, param, 56); }
int Sdk_Get_Group_List() { return PostGeneral(generalcmd::kGetAllGroup, kReplaces); }
int Sdk_Get_FastGroup_List() { return PostGeneral(generalcmd::kGetFastGroup, kReplaces); }
int Sdk_Get_Channel_List(const char* storeIds) { return PostText(generalcmd::kGetChannelList, kReplaces, storeIds); }
int Sdk_Get_FastChannel_List(int page) { return PostInt(generalcmd::kGetFastChannelList, kReplaces, page); }

int Sdk_Get_Device_Token(const void* playRequest, int mode) {
  if (playRequest == nullptr) return -1;
  // The channel record lies inside the play request, 552 bytes from its start. It is only looked
  // at here; the message gets its own copy.
  const auto* channel =
      reinterpret_cast<const SdkChannelInfo*>(static_cast<const unsigned char*>(playRequest) + kPlayChannelOffset);
  // A channel of type 28181 with mode 3 asks the GB28181 group for a play link, sending the
  // smaller session record. The same channel with mode 0 goes the common way below, as do the
  // channels of other types, with the whole play request copied.
  if (IsGb28181Channel(channel) && mode != 0) {
    return PostRequestMessage(requestgroup::kGb28181, gb28181cmd::kGetPlayLink, kKeeps,
                       [&] { return Blocks{NewGb28181Session(playRequest, mode), NewIntBlock(mode)}; });
  }
  return PostGeneral(generalcmd::kGetDeviceToken, kKeeps,
                     [&] { return Blocks{NewCopyBlock(playRequest, kPlayRequestBytes), NewIntBlock(mode)}; });
}

int Sdk_Check_Device_Limit(const void* items, int count) {
  // Rejecting zero and negative counts first keeps the size below meaningful, as a negative count
  // would become a huge size_t.
  if (items == nullptr || count <= 0) return -1;
  return PostGeneral(generalcmd::kCheckDeviceLimit, kKeeps,
                     [&] { return Blocks{NewCopyBlock(items, static_cast<size_t>(count) * 16), NewIntBlock(count)}; });
}

int Sdk_Check_Store_Limit(const void* param) { return PostRecord(generalcmd::kCheckStoreLimit, kKeeps, param, 16); }
int Sdk_Get_Device_Status(const SdkChannelInfo* channel) {
  return PostRecord(generalcmd::kGetDeviceStatus, kKeeps, channel, sizeof(SdkChannelInfo));
}
int Sdk_Get_Devices_Status(const char* storeId) { return PostText(generalcmd::kGetDevicesStatus, kKeeps, storeId); }
int Sdk_Get_Device_Viewing(int deviceAutoId) { return PostInt(generalcmd::kGetDeviceViewing, kKeeps, deviceAutoId); }
// Unlike the request for a single device above, a new list replaces the one still waiting.
int Sdk_Get_Devices_Viewing(const char* deviceAutoIds) { return PostText(generalcmd::kGetDevicesViewing, kReplaces, deviceAutoIds); }

int Sdk_Get_Dev_Dot_List(int first, int second) { return PostInts(generalcmd::kGetDevDotList, kReplaces, first, second); }
int Sdk_SnapShot_Upload(int first, int second, int third) { return PostDot(generalcmd::kSnapShotUpload, DotBlock(first, second, third)); }

int Sdk_Set_Dev_Dot(int first, int second, int third, const char* name, int fifth) {
  SdkDevDotInfo dot = DotBlock(first, second, third);
  // A null name is stored as an empty one. The size of the field is passed along so that a long
  // name is limited to the room in the record.
  vexbase::CopyToField(name != nullptr ? name : "", dot.achName, sizeof(dot.achName));
  dot.nValue = fifth;
  return PostDot(generalcmd::kSetDevDot, std::move(dot));
}

int Sdk_Del_Dev_Dot(int first, int second, int third, int fourth) {
  SdkDevDotInfo dot = DotBlock(first, second, third);
  // The fourth argument lands in nValue, the same field that Sdk_Set_Dev_Dot fills from its fifth.
  dot.nValue = fourth;
  return PostDot(generalcmd::kDelDevDot, std::move(dot));
}

int Sdk_Turn_Dev_Dot(int first, int second, int third) { return PostDot(generalcmd::kTurnDevDot, DotBlock(first, second, third)); }

int Sdk_Set_Dev_Dot_Watcher(int first, int second, int third, int fourth, int fifth) {
  SdkDevDotInfo dot = DotBlock(first, second, third);
  dot.nTime = fourth;
  dot.nEnable = fifth;
  return PostDot(generalcmd::kSetDevDotWatcher, std::move(dot));
}

// Only two ids are given, so the dot id in the record is 0.
int Sdk_Get_Dev_Dot_Watcher(int first, int second) { return PostDot(generalcmd::kGetDevDotWatcher, DotBlock(first, second, 0)); }
int Sdk_Get_Dev_Dot_NameList() { return PostGeneral(generalcmd::kGetDevDotNameList, kReplaces); }
int Sdk_Add_Dev_Dot_Name(const char* name) { return PostRequiredText(generalcmd::kAddDevDotName, kReplaces, name, nullptr, 0); }
int Sdk_Add_Feed_Back(const char* form) { return PostText(generalcmd::kFeedBack, kReplaces, form); }
int Sdk_Check_Upgrade(int isAuto) { return PostInt(generalcmd::kCheckUpgrade, kReplaces, isAuto); }
int Sdk_Query_Record(const void* param) { return PostRecord(generalcmd::kQueryRecord, kKeeps, param, 384); }

int Sdk_Download_Record(const void* record, uint8_t flag) {
  return PostGeneral(generalcmd::kDownloadRecord, kKeeps, [&] {
    // A null record still posts, with a null first block and the flag in the second.
    return Blocks{record != nullptr ? NewCopyBlock(record, 4392) : nullptr, NewByteBlock(flag)};
  });
}

int Sdk_Get_Exam_Template() { return PostGeneral(generalcmd::kGetExamTemplate, kKeeps); }
int Sdk_Get_Exam_Template_ALL(int value) { return PostInt(generalcmd::kGetExamTemplateAll, kKeeps, value); }
int Sdk_Aduit_Store_Exam(int first, int second) { return PostInts(generalcmd::kSendExamAudit, kKeeps, first, second); }
int Sdk_Get_Store_Exam_Count(const void* param) { return PostRecord(generalcmd::kGetStoreExamCount, kKeeps, param, 24); }
int Sdk_Delete_Store_Exam(int first, int second) { return PostInts(generalcmd::kDeleteStoreExam, kKeeps, first, second); }
// A null text is sent as an empty one, so the first block is there in either case; the number goes
// into the second block.
int Sdk_Get_Exam_Creator_List(const char* text, int value) {
  return PostRequiredText(generalcmd::kGetStoreExamCreatorList, kKeeps, text, IntBlockOf, value);
}
int Sdk_Get_Admin_List(int value) { return PostInt(generalcmd::kGetAdminList, kKeeps, value); }
int Sdk_Get_Exam_Aduitor_List(const char* text, int value) {
  return PostRequiredText(generalcmd::kGetStoreExamAuditorList, kKeeps, text, IntBlockOf, value);
}
int Sdk_Get_Exam_Details(int first, int second) { return PostInts(generalcmd::kGetStoreExamDetails, kKeeps, first, second); }
int Sdk_Get_Exam_Details_2(int first, int second) { return PostInts(generalcmd::kGetStoreExamDetails2, kKeeps, first, second); }
int Sdk_Get_Exam_Task(int first, int second) { return PostInts(generalcmd::kGetExamTask, kKeeps, first, second); }

int Sdk_Get_Exam_Task_Details(int first, int second, int third) {
  return PostGeneral(generalcmd::kGetExamTaskDetails, kKeeps, [&] { return Blocks{NewTripleBlock(first, second, third), nullptr}; });
}

int Sdk_Get_Exam_Template_Details(int first, int second, int third, int fourth) {
  return PostGeneral(generalcmd::kGetExamTemplateDetails, kKeeps, [&] {
    // A fourth argument of 0 is sent as no block at all, which gives the same blocks as
    // Sdk_Get_Exam_Task_Details; the command code alone tells the two apart.
    return Blocks{NewTripleBlock(first, second, third), fourth != 0 ? NewIntBlock(fourth) : nullptr};
  });
}

int Sdk_Get_Device_Setting(const void* param) {
  if (param == nullptr) return -1;
  const int32_t type = ReadInt32(param, kDeviceSettingTypeOffset);
  int group = requestgroup::kDeviceSetting;
  // The setting type picks the group: 31 and 38 go to the cash overlay, 40 and 41 to GB28181, and
  // the others stay with the device settings. The two tests share no type, so their order doesn't
  // matter.
  if (type == 31 || type == 38) group = requestgroup::kCashOverlay;
  if (type == 40 || type == 41) group = requestgroup::kGb28181;
  // Every read shares one command code, so replacing a waiting read would
  // drop the read of another setting or channel unanswered and leave its
  // caller waiting: reads of device settings wait side by side.
  return PostRequestMessage(group, devicesettingcmd::kGetDeviceSetting, kKeeps,
                     [&] { return Blocks{NewCopyBlock(param, kDeviceSettingBytes), nullptr}; });
}

int Sdk_Set_Device_Setting(const void* param) {
  if (param == nullptr) return -1;
  const int32_t type = ReadInt32(param, kDeviceSettingTypeOffset);
  int group = requestgroup::kDeviceSetting;
  int command = devicesettingcmd::kSetDeviceSetting;
  // The types split differently from those of the read above. 32 and 33 go to the cash overlay
  // under the kGetDeviceSetting code, while 38 and 39 go there under kSetDeviceSetting, so group,
  // command and type have to be looked at together. 40 and 41 change only the group. A type such
  // as 31 stays with the device settings here, although its read goes to the cash overlay.
  if (type == 32 || type == 33) {
    group = requestgroup::kCashOverlay;
    command = devicesettingcmd::kGetDeviceSetting;
  } else if (type == 38 || type == 39) {
    group = requestgroup::kCashOverlay;
  } else if (type == 40 || type == 41) {
    group = requestgroup::kGb28181;
  }
  return PostRequestMessage(group, command, kKeeps,
                     [&] { return Blocks{NewCopyBlock(param, kDeviceSettingBytes), nullptr}; });
}

int Sdk_Screenshot_Device(const void* record) {
  // A new screenshot request takes the place of one still waiting, whichever device that one was
  // for.
  return PostRequestMessage(requestgroup::kDeviceSetting, devicesettingcmd::kScreenshotDevice, kReplaces,
                     [&] { return Blocks{record != nullptr ? NewCopyBlock(record, 352) : nullptr, nullptr}; });
}

int Sdk_Player_Control(int control, const SdkChannelInfo* channel) {
  if (channel == nullptr) return -1;
  // Only the group depends on the channel type. Both groups get the same command code and the same
  // blocks, control first and channel second, so a change to the blocks concerns the handlers of
  // both.
  const int group = IsGb28181Channel(channel) ? requestgroup::kGb28181 : requestgroup::kGeneral;
  return PostRequestMessage(group, generalcmd::kPlayerControl, kKeeps,
                     [&] { return Blocks{NewIntBlock(control), NewCopyBlock(channel, sizeof(SdkChannelInfo))}; });
}

int Sdk_Report_Act_Quellin(const SdkActReportItem* report) {
  return PostRecord(generalcmd::kReportActQuellin, kKeeps, report, sizeof(SdkActReportItem));
}

// Posts the very same command as the export above, so the handler can't tell which of the two was
// called.
int Sdk_Report_Act_VaduZo(const SdkActReportItem* report) { return Sdk_Report_Act_Quellin(report); }

int Sdk_Report_Act(const std::vector<SdkActReportItem>* reports) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  try {
    // The message carries no blocks, so the reports must be in the manager before it is posted.
    // They are added to those already there, and a null list adds nothing but still posts. Copying
    // can throw, and the catch turns that into -1 instead of letting an exception leave a function
    // with a C interface.
    if (reports != nullptr) manager->AppendActReports(*reports);
  } catch (...) {
    return -1;
  }
  return PostGeneral(generalcmd::kReportAct, kKeeps);
}

int Sdk_Get_PosCloud_Download(const void* record) { return PostRecord(generalcmd::kGetPosCloudDownload, kKeeps, record, 1124); }
int Sdk_Get_Marlisk_SignedUrl(const void* record) { return PostRecord(generalcmd::kGetSignedUrlByMarlisk, kKeeps, record, 1124); }

int Sdk_Batch_Marlisk_SignedUrl(const std::vector<std::string>* urls, int value) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  try {
    const std::vector<std::string> none;
    // A null list is handed over as an empty one, so the call still sets the manager's list and no
    // older urls are left for this request.
    manager->SetSignedUrlList(urls != nullptr ? urls : &none);
  } catch (...) {
    return -1;
  }
  // The first block is null on purpose: the number keeps its place as the second block, and a 0 is
  // sent as no block.
  return PostGeneral(generalcmd::kBatchMarlisSignedUrl, kKeeps, [&] { return Blocks{nullptr, value != 0 ? NewIntBlock(value) : nullptr}; });
}

// Of these four account requests, registering and changing the password take a record of 160
// bytes, while the two about codes take one of 28.
int Sdk_Get_Register(const void* record) { return PostRecord(generalcmd::kRegisterUser, kKeeps, record, 160); }
int Sdk_Get_Register_Code(const void* record) { return PostRecord(generalcmd::kGetRegisterCode, kKeeps, record, 28); }
int Sdk_Send_VerifyCode(const void* record) { return PostRecord(generalcmd::kRegisterVerifyCode, kKeeps, record, 28); }
int Sdk_Send_ModifyPwd(const void* record) { return PostRecord(generalcmd::kRegisterModifyPwd, kKeeps, record, 160); }

int Sdk_CheckPollGroupState(int groupId) {
  // Goes to the device group family, so PostGeneral, which the neighbours use, would not fit here.
  return PostRequestMessage(requestgroup::kDeviceGroup, devicegroupcmd::kGetPollGroupItemState, kKeeps, [&] { return Blocks{NewIntBlock(groupId), nullptr}; });
}

int Sdk_Get_ServerTimer_Request() { return PostGeneral(generalcmd::kGetServerTimer, kKeeps); }
int Sdk_Get_UserDeviceAuth_Request(int first, int second) { return PostInts(generalcmd::kGetUserDeviceAuth, kKeeps, first, second); }
int Sdk_Get_Project_Angle(int first, int second) { return PostInts(generalcmd::kGetProjectAngle, kKeeps, first, second); }
int Sdk_Report_Log_Operation(int first, int second) { return PostInts(generalcmd::kReportLogOperation, kKeeps, first, second); }
int Sdk_Get_Bus_Config_Detail() { return PostGeneral(generalcmd::kGetBusConfigDetail, kKeeps); }
int Sdk_Get_Control_User_Status(const void* param) { return PostRecord(generalcmd::kGetControlUserStatus, kKeeps, param, 144); }
int Sdk_Get_Control_User_Status2(const void* param) { return PostRecord(generalcmd::kGetControlUserStatus2, kKeeps, param, 144); }
int Sdk_Check_Store_Widget(const void* param) { return PostRecord(generalcmd::kCheckStoreWidget, kKeeps, param, 28); }
// The five face requests from here on take the same 816-byte record but queue differently: the
// check config and the pupillary distance wait side by side, while the other three replace a
// waiting request of their own command.
int Sdk_Get_Face_Check_Config(const void* info) { return PostRecord(generalcmd::kGetFaceCheckConfig, kKeeps, info, 816); }
int Sdk_Get_Face_Ipd(const void* info) { return PostRecord(generalcmd::kGetFaceIpd, kReplaces, info, 816); }
int Sdk_Set_Face_Ipd(const void* info) { return PostRecord(generalcmd::kSetFaceIpd, kReplaces, info, 816); }
int Sdk_Get_Face_Snappic_List(const void* info) { return PostRecord(generalcmd::kGetFaceSnappicList, kReplaces, info, 816); }
int Sdk_Get_Pupillary_Distance(const void* info) { return PostRecord(generalcmd::kGetFacePupillaryDistance, kKeeps, info, 816); }
int Sdk_Get_User_Config() { return PostGeneral(generalcmd::kGetUserConfig, kKeeps); }
int Sdk_Set_User_Config(int value) { return PostInt(generalcmd::kSetUserConfig, kKeeps, value); }
int Sdk_Upload_YunFile(const void* item) { return PostRecord(generalcmd::kUploadYunFile, kKeeps, item, 1300); }
int Sdk_CheckTaskState(int value) { return PostInt(generalcmd::kCheckTaskState, kReplaces, value); }

uint8_t Sdk_Stores_Have_Report(const std::vector<int32_t>* storeIds) {
  CMainManager* manager = CMainManager::GetInstance();
  // The result is an unsigned byte, in which -1 would read as 255, so failure is reported as 1
  // here.
  if (manager == nullptr) return 1;
  try {
    // The ids are stored before the post because the message has no blocks of its own. A null list
    // is stored as an empty one, so ids from an earlier call don't linger.
    manager->SetReportStoreIds(storeIds != nullptr ? *storeIds : std::vector<int32_t>());
  } catch (...) {
    return 1;
  }
  return ByteResult(PostGeneral(generalcmd::kCheckStoresHaveReport, kKeeps));
}

uint8_t Sdk_Request_Stores_Detail(int value) { return ByteResult(PostInt(generalcmd::kRequestStoreReportDetail, kReplaces, value)); }
uint8_t Sdk_Get_Stores_Detail(int value) { return ByteResult(PostInt(generalcmd::kRequestStoreDetail, kReplaces, value)); }
uint8_t Sdk_Get_Update_Popup_Info() { return ByteResult(PostGeneral(generalcmd::kRequestUpdatePopupList, kReplaces)); }
uint8_t Sdk_Get_Store_Tag_List() { return ByteResult(PostGeneral(generalcmd::kRequestStoreTagList, kReplaces)); }
uint8_t Sdk_Get_StoreList_From_Tag(int value) { return ByteResult(PostInt(generalcmd::kRequestStoreListFromTag, kReplaces, value)); }

}  // extern "C"
