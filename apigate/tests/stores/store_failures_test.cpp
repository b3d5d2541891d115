// The requests of the general family that report their failures reach the
// caller with one when the transfer fails (code 1) and, where the request
// reads its answer, when the service refuses it (the mapped code): never
// silence, never a success. (The template and people pickers report only
// lists that were read: the inspection tests show them.) The simulator's routes answer; its faults make the
// failures.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "apigate/account_records.h"
#include "apigate/device_records.h"
#include "core/result_codes.h"
#include "store_fixture.h"

namespace {

inline constexpr int kExamine = 4;
inline constexpr int kMarking = 20;

// Where the failure's result header travels.
enum class HeaderIn { Data, Extra };

struct GeneralFailureRow {
  const char* name;
  int service;
  const char* method;
  const char* path;
  int msgId;
  HeaderIn header;
  bool readsAnswer;  // a refusal of the service is reported too
  std::function<int()> post;
};

int PostReportAct() {
  std::vector<SdkActReportItem> reports(1);
  return Sdk_Report_Act(&reports);
}

int PostReportActQuellin() {
  const SdkActReportItem report{};
  return Sdk_Report_Act_Quellin(&report);
}

int PostStoresHaveReport() {
  std::vector<int32_t> ids = {301, 302};
  return Sdk_Stores_Have_Report(&ids);
}

int PostDeviceLimitCheck() {
  SdkDeviceLimitItem item{};
  item.nDeviceAutoId = 7002;
  item.nChannelId = 1;
  item.nIsOpened = 1;
  return Sdk_Check_Device_Limit(&item, 1);
}

int PostFaceSnapshots() {
  SdkFaceDeviceInfo info{};
  info.nDeviceAutoId = 7002;
  info.nStoreId = 301;
  info.nChannelId = 1;
  return Sdk_Get_Face_Snappic_List(&info);
}

int PostWidgetStatuses() {
  SdkControlUserStatusInfo request{};
  request.nEchoValue1 = 4;
  return Sdk_Get_Control_User_Status2(&request);
}

const GeneralFailureRow kGeneralFailureRows[] = {
    {"recent creators' list opens", 1, "GET", "/event/user/recent/create", SDKMSG_GET_RECENT_CREATE_ITEM,
     HeaderIn::Data, true, [] { return Sdk_Get_Recent_Create(301); }},
    {"device limit", kStandard, "POST", "/device/channel/batch_check", SDKMSG_GET_DEVICE_TOKEN2, HeaderIn::Data, true,
     PostDeviceLimitCheck},
    {"watch point", kBase, "GET", "/point/getdefault", SDKMSG_GET_DEV_DOT_WATCHER, HeaderIn::Data, true,
     [] { return Sdk_Get_Dev_Dot_Watcher(7002, 1); }},
    {"preset names", kBase, "GET", "/point/namelist", SDKMSG_GET_DEV_DOT_NAME_LIST_ITEM, HeaderIn::Data, true,
     [] { return Sdk_Get_Dev_Dot_NameList(); }},
    {"preset name add", kBase, "POST", "/point/nameadd", SDKMSG_ADD_DEV_DOT_NAME, HeaderIn::Data, true,
     [] { return Sdk_Add_Dev_Dot_Name("door"); }},
    {"template details", kExamine, "GET", "/business/examine/template", SDKMSG_GET_EXAM_TEMPLATE_DETAILS,
     HeaderIn::Data, true, [] { return Sdk_Get_Exam_Template_Details(1, 301, 0, 0); }},
    {"task page", kExamine, "GET", "/business/mission/pagePc", SDKMSG_GET_EXAM_TASK_LIST, HeaderIn::Data, true,
     [] { return Sdk_Get_Exam_Task_List(1, 10, 501, 0); }},
    {"activity reports", kStandard, "POST", "/act/log/add", SDKMSG_REPORT_ACT, HeaderIn::Data, false, PostReportAct},
    {"activity report (second form)", kMarking, "POST", "/dianjian/users/act/add", SDKMSG_REPORT_ACT, HeaderIn::Data,
     false, PostReportActQuellin},
    {"operation log", kStandard, "GET", "/common/log/operation/report", SDKMSG_REPORT_LOG_OPERATION, HeaderIn::Data,
     false, [] { return Sdk_Report_Log_Operation(2, 3); }},
    {"project counts", kWebsite, "GET", "/group/get_project_angle", SDKMSG_GET_PROJECT_ANGLE, HeaderIn::Data, true,
     [] { return Sdk_Get_Project_Angle(1, 501); }},
    {"company configuration", kStandard, "GET", "/business/config/detail", SDKMSG_GET_BUS_CONFIG_DETAIL,
     HeaderIn::Data, true, [] { return Sdk_Get_Bus_Config_Detail(); }},
    {"widget statuses", kStandard, "GET", "/widget/controluserstatus/get", SDKMSG_GET_CONTROL_USER_STATUS,
     HeaderIn::Data, true, PostWidgetStatuses},
    {"face snapshots", kStandard, "GET", "/face/snappic/list", SDKMSG_GET_FACE_SNAPPIC_LIST, HeaderIn::Data, true,
     PostFaceSnapshots},
    {"stores with reports", kStandard, "POST", "/business/assistant/recordation/page", SDKMSG_STORES_HAVE_REPORT_ITEM,
     HeaderIn::Extra, true, PostStoresHaveReport},
    {"reports of a store", kStandard, "POST", "/business/assistant/recordation/page",
     SDKMSG_REQUEST_STORES_DETAIL_ITEM, HeaderIn::Extra, true, [] { return Sdk_Request_Stores_Detail(301); }},
    {"store detail", kBase, "GET", "/store/store_detail", SDKMSG_GET_STORES_DETAIL, HeaderIn::Data, true,
     [] { return Sdk_Get_Stores_Detail(301); }},
    {"store tags", kBase, "GET", "/store/list_tag", SDKMSG_GET_STORE_TAG_LIST_ITEM, HeaderIn::Data, true,
     [] { return Sdk_Get_Store_Tag_List(); }},
    {"stores of a tag", kBase, "GET", "/store/list_tag", SDKMSG_GET_STORE_TAG_LIST_ITEM, HeaderIn::Data, true,
     [] { return Sdk_Get_StoreList_From_Tag(1); }},
};

class ApigateGeneralFailures : public StoreFixture {
 protected:
  // The result header of the first notice of the row's id after `before`
  // that carries one where the row says.
  SdkResult Failure(const GeneralFailureRow& row, size_t before) {
    SdkResult header{};
    const bool arrived = vextest::WaitUntil([&] {
      for (const RecordedNotice& notice : OfId(Since(before), row.msgId)) {
        const std::vector<uint8_t>& bytes = row.header == HeaderIn::Data ? notice.data : notice.extra;
        if (bytes.size() != sizeof(header)) continue;
        std::memcpy(&header, bytes.data(), sizeof(header));
        return true;
      }
      return false;
    });
    EXPECT_TRUE(arrived) << "no result header with " << row.msgId;
    return header;
  }
};

TEST_F(ApigateGeneralFailures, ARefusedConnectionIsCodeOne) {
  for (const GeneralFailureRow& row : kGeneralFailureRows) {
    SCOPED_TRACE(row.name);
    sim_->InjectFault(cloudsim::RouteKey{row.service, row.method, row.path}, cloudsim::Fault::Refuse());
    const size_t before = host_.Notices().size();
    ASSERT_EQ(row.post(), 0);
    EXPECT_EQ(Failure(row, before).nCode, kSdkCodeTransportFailed);
    sim_->ClearScripts();
  }
}

TEST_F(ApigateGeneralFailures, AServiceRefusalArrivesWithItsMappedCode) {
  for (const GeneralFailureRow& row : kGeneralFailureRows) {
    if (!row.readsAnswer) continue;
    SCOPED_TRACE(row.name);
    sim_->InjectFault(cloudsim::RouteKey{row.service, row.method, row.path}, cloudsim::Fault::ServiceCode(10004, "busy"));
    const size_t before = host_.Notices().size();
    ASSERT_EQ(row.post(), 0);
    EXPECT_EQ(Failure(row, before).nCode, ServerCodeToSdkCode(10004));
    sim_->ClearScripts();
  }
}

}  // namespace
