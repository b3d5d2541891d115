// The walk of the library's export table: every export named in the
// dynamic symbol table of libapigate.so is either answered on the caller's
// thread or queues a request, and every queued request is answered, with
// its result or a failure code, when the network refuses every
// connection. A new export without a row here, or a handler that ends
// without a word, fails the walk.
#include <elf.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apigate/apigate.h"
#include "apigate/car_license_api.h"
#include "apigate/cash_overlay_api.h"
#include "apigate/download_records.h"
#include "apigate/event_records.h"
#include "apigate/face_list_api.h"
#include "apigate/gb28181_api.h"
#include "apigate/human_alarm_api.h"
#include "apigate/keliu_api.h"
#include "apigate/message_records.h"
#include "apigate/scan_code_api.h"
#include "apigate/store_keep_api.h"
#include "apigate/tymbr_api.h"
#include "apigate/widget_api.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "held_pool.h"
#include "queued_exports.h"

namespace {

// The exports that answer on the caller's thread and queue nothing: the
// library's life cycle, the session token, the lists the results left
// behind, and the transfers that run in the call.
const std::set<std::string> kWalkCallerThreadExports = {
    "Sdk_Initalize",
    "Sdk_SetNotify",
    "Sdk_SetUserDirPath",
    "Sdk_Reset",
    "Sdk_Free",
    "Sdk_Login_Token",
    "Sdk_GetDomain",
    "Get_StoreList",
    "Get_ChannelList",
    "Get_SignedUrl_List",
    "Get_HumanAlarmTelList",
    "Get_HumanAlarmUserList",
    "Get_OperateLogContent",
    "Get_Dev_Dot_NameList",
    "Sdk_Get_Store_Tag_List2",
    "Sdk_Get_Store_Report_Detail",
    "Sdk_Get_Update_Popup_List",
    "Sdk_Get_Query_ExamData_List",
    "Sdk_Get_Query_ExamDetails",
    "Sdk_Download_UrlFile",
    "Sdk_Download_DynamicFile",
    "Sdk_Download_UrlFile_Timeout",
    "Sdk_Upload_Statistics",
    "Sdk_Get_Cash_Stores",
    "Sdk_Get_DownFile_List",
    "Sdk_Have_DownFile",
    "Sdk_Update_DownFile",
    "Sdk_GetHumanSetExInfo",
};

// Exports whose requests still end without a word when the transfer
// fails, and exports that close with success although every request
// failed. Each would be a gap to close; the walk fails once one of them
// answers, so a row goes with its mend. None is left.
const std::set<std::string> kWalkSilentOnFailure = {};
const std::set<std::string> kWalkClosesAsSuccess = {};

// Requests that report no failed transfer by design: the close and the
// heartbeat of a GB28181 stream, the writes nobody hears back from (the
// scan-code channel setting, a preset name, the activity reports, the
// operation log, a store event whose dialog has closed, a message's read
// state), the device limit of one channel (a step of the play
// token, which reads its outcome), the stores of one tag (no request of
// the service), and the readings whose receivers keep what they show until
// an answer comes (the user configuration, the recent creators, the
// template and people pickers, template details, the task page, the watch
// point and preset names, project counts, the company configuration, face
// snapshots, the store detail, report flags and reports, bulletins and store
// tags, the tour states, the scan-code channels and lists, the car-park
// names, the events of an inspection); the scan-code detail and deletion
// report every answer that arrives, and nothing without one.
const std::set<std::string> kWalkSilentByDesign = {
    "Sdk_GB28181_CloseHeart",        "Sdk_GB28181_CloseVideo",         "Sdk_Get_User_Config",
    "Sdk_Get_Exam_Template_ALL",     "Sdk_Get_Exam_Creator_List",      "Sdk_Get_Admin_List",
    "Sdk_Get_Exam_Aduitor_List",     "Sdk_Get_PollGroup_State",        "Sdk_CheckPollGroupState",
    "Sdk_ScanCode_Device_Set",       "Sdk_ScanCode_Device_Get",        "Sdk_ScanCode_Get_Device_List",
    "Sdk_Scan_Get_Commmodity_List",  "Sdk_Scan_Get_Commmodity_List2",  "Sdk_Get_Cheliu_ParingName",
    "Sdk_Set_Cheliu_ParingName",     "Sdk_Get_Cheliu_Inspection_List", "Sdk_Add_Dev_Dot_Name",
    "Sdk_Check_Device_Limit",        "Sdk_Get_Bus_Config_Detail",      "Sdk_Get_Dev_Dot_NameList",
    "Sdk_Get_Dev_Dot_Watcher",       "Sdk_Get_Exam_Task_List",         "Sdk_Get_Exam_Template_Details",
    "Sdk_Get_Face_Snappic_List",     "Sdk_Get_Project_Angle",          "Sdk_Get_Recent_Create",
    "Sdk_Get_StoreList_From_Tag",    "Sdk_Get_Store_Tag_List",         "Sdk_Get_Stores_Detail",
    "Sdk_Get_Update_Popup_Info",     "Sdk_Report_Act",                 "Sdk_Report_Act_Quellin",
    "Sdk_Report_Act_VaduZo",         "Sdk_Report_Log_Operation",       "Sdk_Request_Stores_Detail",
    "Sdk_Stores_Have_Report",        "Sdk_Create_Store_Event",         "Sdk_Get_Event_List",
    "Sdk_Update_Msg_State",          "Sdk_Scan_Get_Commodity_Detail",  "Sdk_Destroy_Scan_Commodity_Info"};

// The names of the functions the shared library exports (global, defined,
// default visibility), from its dynamic symbol table; C++ names (library
// template code) are left out.
std::vector<std::string> WalkExportTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  Elf64_Ehdr header{};
  if (file.size() < sizeof(header)) return names;
  std::memcpy(&header, file.data(), sizeof(header));
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
  const auto section = [&](size_t index, Elf64_Shdr* out) {
    const size_t at = header.e_shoff + index * header.e_shentsize;
    if (index >= header.e_shnum || at + sizeof(*out) > file.size()) return false;
    std::memcpy(out, file.data() + at, sizeof(*out));
    return true;
  };
  Elf64_Shdr symbols{};
  Elf64_Shdr strings{};
  for (size_t i = 0; section(i, &symbols); ++i) {
    if (symbols.sh_type != SHT_DYNSYM || !section(symbols.sh_link, &strings)) continue;
    for (size_t at = symbols.sh_offset;
         at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size && at + sizeof(Elf64_Sym) <= file.size();
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      std::memcpy(&symbol, file.data() + at, sizeof(symbol));
      const bool exported = ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && ELF64_ST_BIND(symbol.st_info) == STB_GLOBAL &&
                            symbol.st_shndx != SHN_UNDEF && ELF64_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT;
      const size_t nameAt = strings.sh_offset + symbol.st_name;
      if (!exported || nameAt >= file.size()) continue;
      const std::string name(file.c_str() + nameAt);
      if (name.rfind("_Z", 0) != 0) names.push_back(name);
    }
  }
  return names;
}

// A loopback port bound but not listening: every connection to it is
// refused at once.
class RefusingPort {
 public:
  RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~RefusingPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// The notices one export's requests gave, run one by one on this thread.
struct WalkAnswers {
  int posted = -1;
  size_t requests = 0;
  std::vector<RecordedNotice> notices;
};

class ApigateExportWalk : public ::testing::Test {
 protected:
  static constexpr int kWalkServiceIndexes = 32;

  void TearDown() override { Sdk_Free(); }

  // A fresh pipeline signed in to a service that refuses every
  // connection; its workers are held, so the export's requests stay
  // pending, and each is then run here, so its notices are its own.
  WalkAnswers Walk(const QueuedExport& entry) {
    WalkAnswers answers;
    RecordingHost host;
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return answers;
    Sdk_SetNotify(&RecordingHost::Callback);
    manager->SetToken("walk-token");
    const std::string refusing = "http://127.0.0.1:" + std::to_string(refusing_.port());
    for (int index = 0; index < kWalkServiceIndexes; ++index) manager->AddDomain(index, refusing);
    Gate gate;
    EXPECT_TRUE(HoldEveryWorker(manager->Pool(), gate)) << "the workers were not held";
    answers.posted = entry.post();
    SdkRequest request{};
    for (int sequence = 1; manager->TakePendingRequest(sequence, &request) == 1; ++sequence) {
      ++answers.requests;
      const size_t before = host.Notices().size();
      RunHere(request);
      const std::vector<RecordedNotice> all = host.Notices();
      answers.notices.insert(answers.notices.end(), all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    gate.Open();
    Sdk_Free();
    return answers;
  }

 private:
  static void RunHere(SdkRequest& request) {
    const std::unique_ptr<webRunable> task(CreateInterfaceTask(&request));
    try {
      if (task != nullptr) task->Dispatch(request.nCmd, request.pParam1, request.pParam2);
    } catch (...) {
      ADD_FAILURE() << "command " << request.nCmd << " threw";
    }
    ReleaseRequestBlocks(request);
  }

  RefusingPort refusing_;
};

TEST_F(ApigateExportWalk, EveryExportOfTheLibraryHasARowOfTheWalk) {
  const std::vector<std::string> exported = WalkExportTable(APIGATE_LIBRARY_DIR "/libapigate.so");
  ASSERT_GT(exported.size(), 100u) << "the export table was not read";
  std::set<std::string> rows = kWalkCallerThreadExports;
  std::set<std::string> queued;
  for (const QueuedExport& entry : kWalkQueuedExports) {
    queued.insert(entry.name);
    EXPECT_TRUE(rows.insert(entry.name).second) << entry.name << " has two rows";
  }
  for (const std::string& name : exported) EXPECT_EQ(rows.erase(name), 1u) << name << " is exported without a row";
  for (const std::string& name : rows) ADD_FAILURE() << name << " has a row but is not exported";
  for (const std::set<std::string>* gaps : {&kWalkSilentOnFailure, &kWalkSilentByDesign, &kWalkClosesAsSuccess}) {
    for (const std::string& name : *gaps) EXPECT_EQ(queued.count(name), 1u) << name << " is no queued export";
  }
}

TEST_F(ApigateExportWalk, EveryQueuedRequestIsAnsweredWhenTheNetworkRefuses) {
  for (const QueuedExport& entry : kWalkQueuedExports) {
    SCOPED_TRACE(entry.name);
    const WalkAnswers answers = Walk(entry);
    EXPECT_EQ(answers.posted, 0) << "not queued";
    EXPECT_GE(answers.requests, 1u) << "queued nothing";
    const bool knownSilent =
        kWalkSilentOnFailure.count(entry.name) != 0 || kWalkSilentByDesign.count(entry.name) != 0;
    EXPECT_EQ(answers.notices.empty(), knownSilent)
        << (knownSilent ? "answers now: its row in kWalkSilentOnFailure goes" : "silent");
    // A result header reports the refused network, never a success.
    bool success = false;
    for (const RecordedNotice& notice : answers.notices) {
      success = success || (notice.data.size() == sizeof(SdkResult) && notice.Result().nCode == 0);
    }
    const bool knownSuccess = kWalkClosesAsSuccess.count(entry.name) != 0;
    EXPECT_EQ(success, knownSuccess) << (knownSuccess ? "reports the failure now: its row in kWalkClosesAsSuccess goes"
                                                      : "a refused request reported success");
  }
}

// The setting types with no read (or no write) of their own: they send
// nothing and report the record as posted, so a refused network does not
// reach them.
const std::map<std::string, std::set<int>> kWalkKindsSendingNothing = {
    {"Sdk_Get_Device_Setting", {8, 18, 32, 33, 39}},
    {"Sdk_Set_Device_Setting", {18, 27, 30, 31, 36, 39, 43, 44, 46}},
};

// Each kind of a kinded export is its own sub-request (another family's
// handler for some): each is queued and answered, and one that asks the
// service reports the refused network, never a success.
TEST_F(ApigateExportWalk, EveryKindOfAKindedExportIsAnsweredWhenTheNetworkRefuses) {
  for (const KindedExport& entry : kWalkKindedExports) {
    for (int kind = 0; kind < entry.kinds; ++kind) {
      SCOPED_TRACE(std::string(entry.name) + " kind " + std::to_string(kind));
      const WalkAnswers answers = Walk({entry.name, [&] { return entry.post(kind); }});
      EXPECT_EQ(answers.posted, 0) << "not queued";
      EXPECT_GE(answers.requests, 1u) << "queued nothing";
      EXPECT_FALSE(answers.notices.empty()) << "silent";
      bool success = false;
      for (const RecordedNotice& notice : answers.notices) {
        success = success || (notice.data.size() == sizeof(SdkResult) && notice.Result().nCode == 0);
      }
      const auto nothing = kWalkKindsSendingNothing.find(entry.name);
      const bool sendsNothing = nothing != kWalkKindsSendingNothing.end() && nothing->second.count(kind) != 0;
      EXPECT_EQ(success, sendsNothing) << (sendsNothing ? "asks the service now: its kind in kWalkKindsSendingNothing goes"
                                                        : "a refused request reported success");
    }
  }
}

}  // namespace
