#pragma once
// End-to-end fixture of the account requests: the simulator over HTTPS with
// the small world, the client settings file it writes (domain service, CA,
// application key), the real manager and pool, a recording host, and the
// web log written into the process's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apigate/account_records.h"
#include "apigate/apigate.h"
#include "apigate/result_ids.h"
#include "sim_start.h"
#include "core/main_manager.h"
#include "corekit/log_file.h"
#include "test_host.h"
#include "transport/http_transport.h"
#include "vexor/base/folders.h"
#include "vexor/testsupport/temp_dir.h"
#include "web_log_text.h"

class AccountFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    ResetTransportSettings();
    manager_ = CMainManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
    Sdk_SetNotify(&RecordingHost::Callback);
  }

  void TearDown() override {
    Sdk_Free();
    sim_.Stop();
    ResetTransportSettings();
  }

  static SdkLoginParam LoginParam(const std::string& account, const std::string& password, int flag = 0) {
    SdkLoginParam param{};
    std::strncpy(param.achUser, account.c_str(), sizeof(param.achUser) - 1);
    std::strncpy(param.achPwd, password.c_str(), sizeof(param.achPwd) - 1);
    param.nFlag = flag;
    return param;
  }

  // The `nth` notice (1 = first) with this id, once it arrived.
  RecordedNotice WaitFor(int msgId, size_t nth = 1) {
    RecordedNotice found;
    const bool arrived = vextest::WaitUntil([&] {
      size_t seen = 0;
      for (const RecordedNotice& notice : host_.Notices()) {
        if (notice.msgId == msgId && ++seen == nth) {
          found = notice;
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(arrived) << "no notice " << msgId << " #" << nth;
    return found;
  }

  std::vector<int> NoticeIds() {
    std::vector<int> ids;
    for (const RecordedNotice& notice : host_.Notices()) ids.push_back(notice.msgId);
    return ids;
  }

  size_t CountOf(int msgId) {
    size_t count = 0;
    for (const RecordedNotice& notice : host_.Notices()) count += notice.msgId == msgId ? 1 : 0;
    return count;
  }

  // Signs in through the exports and returns the login record.
  SdkLoginInfo SignIn(const std::string& account, const std::string& password) {
    const size_t before = CountOf(SDKMSG_LOGIN);
    const SdkLoginParam param = LoginParam(account, password);
    EXPECT_EQ(Sdk_Login(&param), 0);
    const RecordedNotice notice = WaitFor(SDKMSG_LOGIN, before + 1);
    EXPECT_EQ(notice.Result().nCode, 0) << notice.Result().achReserved;
    return Extra<SdkLoginInfo>(notice);
  }

  template <typename Record>
  static Record Extra(const RecordedNotice& notice) {
    Record record{};
    EXPECT_EQ(notice.extra.size(), sizeof(Record)) << notice.msgId;
    if (notice.extra.size() == sizeof(Record)) std::memcpy(&record, notice.extra.data(), sizeof(Record));
    return record;
  }

  template <typename Record>
  static Record Data(const RecordedNotice& notice) {
    Record record{};
    EXPECT_EQ(notice.data.size(), sizeof(Record)) << notice.msgId;
    if (notice.data.size() == sizeof(Record)) std::memcpy(&record, notice.data.data(), sizeof(Record));
    return record;
  }

  // What the simulator was asked and answered, and the web log: read when a
  // result is not the one expected, it tells which side went wrong.
  std::string JournalAndLog() {
    std::string text = "the simulator's journal:\n";
    for (const cloudsim::JournalEntry& entry : sim_.Journal()) {
      text += std::to_string(entry.sequence) + " service " + std::to_string(entry.request.service) + " " +
              entry.request.path + " account=" + entry.request.Value("account") + " " + entry.answeredBy + " " +
              std::to_string(entry.answerStatus) + "\n";
    }
    return text + "the web log:\n" + webLog_.Text();
  }

  // The web channel's log text once it holds `expected`.
  std::string WebLogHolding(const std::string& expected, size_t times = 1) {
    return webLog_.Holding(expected, times);
  }

  cloudsim::testing::StartedSimulator sim_{cloudsim::testing::WorldOptions("small")};
  RecordingHost host_;
  CMainManager* manager_ = nullptr;
  WebLog webLog_;
};
