// The requests of the general family whose callers keep what they show
// until an answer comes: a failed transfer reports nothing, and a refusal of
// the service reports only what each request says of it (most nothing, some
// the answer they read, the widget statuses the refusal itself, as a walk
// that read nothing never closes as a success). The simulator's routes
// answer; its faults make the failures, and the workers are joined before
// the silence is checked.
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

// Where a reported refusal's result header travels (None: it carries none).
enum class HeaderIn { Data, Extra, None };

struct GeneralFailureRow {
  const char* name;
  int service;
  const char* method;
  const char* path;  // nullptr: the request asks the service nothing
  int msgId;         // the result the request reports when it reports
  HeaderIn header;
  bool toldRefusal;  // a refusal of the service is reported with msgId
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
    {"recent creators' list opens", 1, "GET", "/event/user/recent/create", SDKMSG_GET_RECENT_CREATE_ITEM3,
     HeaderIn::None, true, [] { return Sdk_Get_Recent_Create(301); }},
    {"device limit", kStandard, "POST", "/device/channel/batch_check", SDKMSG_GET_DEVICE_TOKEN2, HeaderIn::Data, false,
     PostDeviceLimitCheck},
    {"watch point", kBase, "GET", "/point/getdefault", SDKMSG_GET_DEV_DOT_WATCHER, HeaderIn::Data, true,
     [] { return Sdk_Get_Dev_Dot_Watcher(7002, 1); }},
    {"preset names", kBase, "GET", "/point/namelist", SDKMSG_GET_DEV_DOT_NAME_LIST_ITEM, HeaderIn::None, true,
     [] { return Sdk_Get_Dev_Dot_NameList(); }},
    {"preset name add", kBase, "POST", "/point/nameadd", 0, HeaderIn::None, false,
     [] { return Sdk_Add_Dev_Dot_Name("door"); }},
    {"template details", kExamine, "GET", "/business/examine/template", SDKMSG_GET_EXAM_TEMPLATE_DETAILS,
     HeaderIn::Data, true, [] { return Sdk_Get_Exam_Template_Details(1, 301, 0, 0); }},
    {"task page", kExamine, "GET", "/business/mission/pagePc", SDKMSG_GET_EXAM_TASK_LIST, HeaderIn::Data, false,
     [] { return Sdk_Get_Exam_Task_List(1, 10, 501, 0); }},
    {"activity reports", kStandard, "POST", "/act/log/add", 0, HeaderIn::None, false, PostReportAct},
    {"activity report (second form)", kMarking, "POST", "/dianjian/users/act/add", 0, HeaderIn::None, false,
     PostReportActQuellin},
    {"operation log", kStandard, "GET", "/common/log/operation/report", 0, HeaderIn::None, false,
     [] { return Sdk_Report_Log_Operation(2, 3); }},
    {"project counts", kWebsite, "GET", "/group/get_project_angle", SDKMSG_GET_PROJECT_ANGLE, HeaderIn::Data, false,
     [] { return Sdk_Get_Project_Angle(1, 501); }},
    {"company configuration", kStandard, "GET", "/business/config/detail", SDKMSG_GET_BUS_CONFIG_DETAIL,
     HeaderIn::Data, false, [] { return Sdk_Get_Bus_Config_Detail(); }},
    {"face snapshots", kStandard, "GET", "/face/snappic/list", SDKMSG_GET_FACE_SNAPPIC_LIST, HeaderIn::Data, false,
     PostFaceSnapshots},
    {"stores with reports", kStandard, "POST", "/business/assistant/recordation/page", SDKMSG_STORES_HAVE_REPORT_ITEM,
     HeaderIn::None, true, PostStoresHaveReport},
    {"store detail", kBase, "GET", "/store/store_detail", SDKMSG_GET_STORES_DETAIL, HeaderIn::Data, false,
     [] { return Sdk_Get_Stores_Detail(301); }},
    {"store tags", kBase, "GET", "/store/list_tag", SDKMSG_GET_STORE_TAG_LIST_ITEM, HeaderIn::None, false,
     [] { return Sdk_Get_Store_Tag_List(); }},
    {"stores of a tag", kBase, "GET", nullptr, SDKMSG_GET_STORE_TAG_LIST_ITEM, HeaderIn::None, false,
     [] { return Sdk_Get_StoreList_From_Tag(1); }},
};

// Rows whose requests share a route are run apart.
const GeneralFailureRow kReportsOfAStoreRow = {
    "reports of a store",      kStandard, "POST", "/business/assistant/recordation/page", SDKMSG_REQUEST_STORES_DETAIL_ITEM,
    HeaderIn::None,            true,      [] { return Sdk_Request_Stores_Detail(301); }};
const GeneralFailureRow kWidgetStatusesRow = {"widget statuses", kStandard, "GET", "/widget/controluserstatus/get",
                                              SDKMSG_GET_CONTROL_USER_STATUS, HeaderIn::Data, true, PostWidgetStatuses};

class ApigateGeneralFailures : public StoreFixture {
 protected:
  // Posts the rows with `fault` on their routes, waits until the service got
  // each request, and joins the workers: every notice is then in.
  void RunJoined(const std::vector<const GeneralFailureRow*>& rows, const cloudsim::Fault& fault) {
    std::vector<std::pair<int, std::string>> routes;
    for (const GeneralFailureRow* row : rows) {
      if (row->path == nullptr) continue;
      sim_->InjectFault(cloudsim::RouteKey{row->service, row->method, row->path}, fault);
      routes.emplace_back(row->service, row->path);
    }
    for (const GeneralFailureRow* row : rows) ASSERT_EQ(row->post(), 0) << row->name;
    ASSERT_TRUE(vextest::WaitUntil(
        [&] {
          for (const auto& [service, path] : routes) {
            if (sim_->JournalFor(service, path).empty()) return false;
          }
          return true;
        },
        kResultWaitMs));
    Sdk_Free();  // joins the workers: whatever they reported is in
  }

  static std::vector<const GeneralFailureRow*> AllRows() {
    std::vector<const GeneralFailureRow*> rows;
    for (const GeneralFailureRow& row : kGeneralFailureRows) rows.push_back(&row);
    return rows;
  }

  bool Told(const GeneralFailureRow& row) { return row.msgId != 0 && !OfId(host_.Notices(), row.msgId).empty(); }

  // The result header of the row's reported refusal.
  SdkResult Header(const GeneralFailureRow& row) {
    SdkResult header{};
    for (const RecordedNotice& notice : OfId(host_.Notices(), row.msgId)) {
      const std::vector<uint8_t>& bytes = row.header == HeaderIn::Data ? notice.data : notice.extra;
      if (bytes.size() == sizeof(header)) std::memcpy(&header, bytes.data(), sizeof(header));
    }
    return header;
  }
};

TEST_F(ApigateGeneralFailures, AFailedTransferReportsNothing) {
  std::vector<const GeneralFailureRow*> rows = AllRows();
  rows.push_back(&kWidgetStatusesRow);
  RunJoined(rows, cloudsim::Fault::Close(0));
  for (const GeneralFailureRow* row : rows) {
    if (row == &kWidgetStatusesRow) continue;
    EXPECT_FALSE(Told(*row)) << row->name;
  }
  // The widget walk read nothing: it closes with the failure, never with a
  // success.
  ASSERT_TRUE(Told(kWidgetStatusesRow));
  EXPECT_EQ(Header(kWidgetStatusesRow).nCode, kSdkCodeTransportFailed);
}

TEST_F(ApigateGeneralFailures, AServiceRefusalIsReportedOnlyWhereTheRequestReadsIt) {
  std::vector<const GeneralFailureRow*> rows = AllRows();
  rows.push_back(&kWidgetStatusesRow);
  RunJoined(rows, cloudsim::Fault::ServiceCode(10004, "busy"));
  for (const GeneralFailureRow* row : rows) {
    EXPECT_EQ(Told(*row), row->toldRefusal) << row->name;
    if (row->toldRefusal && row->header != HeaderIn::None) {
      EXPECT_EQ(Header(*row).nCode, ServerCodeToSdkCode(10004)) << row->name;
    }
  }
  // A refused watch point reads -1, which counts as set.
  const std::vector<RecordedNotice> watch = OfId(host_.Notices(), SDKMSG_GET_DEV_DOT_WATCHER);
  ASSERT_EQ(watch.size(), 1u);
  SdkDevDotWatcherInfo watcher{};
  ASSERT_EQ(watch[0].extra.size(), sizeof(watcher));
  std::memcpy(&watcher, watch[0].extra.data(), sizeof(watcher));
  EXPECT_EQ(watcher.nDefaultDotId, -1);
  EXPECT_EQ(watcher.bEnable, 1);
  // The recent creators open and close an empty list; the store check lists
  // both stores unflagged, then its end.
  EXPECT_EQ(OfId(host_.Notices(), SDKMSG_GET_RECENT_CREATE_ITEM).size(), 1u);
  EXPECT_TRUE(OfId(host_.Notices(), SDKMSG_GET_RECENT_CREATE_ITEM).front().data.empty());
  EXPECT_TRUE(OfId(host_.Notices(), SDKMSG_GET_RECENT_CREATE_ITEM2).empty());
  EXPECT_EQ(OfId(host_.Notices(), SDKMSG_STORES_HAVE_REPORT_ITEM).size(), 3u);
}

TEST_F(ApigateGeneralFailures, AStoresReportsAreNotToldOnAnUnreadableAnswer) {
  RunJoined({&kReportsOfAStoreRow}, cloudsim::Fault::NonJson());
  EXPECT_FALSE(Told(kReportsOfAStoreRow));
}

TEST_F(ApigateGeneralFailures, ARefusedStoresReportsAreToldWithTheStore) {
  RunJoined({&kReportsOfAStoreRow}, cloudsim::Fault::ServiceCode(10004, "busy"));
  const std::vector<RecordedNotice> told = OfId(host_.Notices(), kReportsOfAStoreRow.msgId);
  ASSERT_EQ(told.size(), 1u);
  int32_t store = 0;
  ASSERT_EQ(told[0].data.size(), sizeof(store));
  std::memcpy(&store, told[0].data.data(), sizeof(store));
  EXPECT_EQ(store, 301);
  EXPECT_TRUE(told[0].extra.empty());
}

}  // namespace
