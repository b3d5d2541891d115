// The log lines of the device-group requests: tag and URL with the token
// masked, the tour bodies on a line of their own, no custom-channel bodies,
// the layout write on one line, and service texts written as data.
#include <filesystem>

#include "core/corekit_use.h"
#include "device_group_fixture.h"
#include "web_log_text.h"

namespace {

class ApigateDeviceGroupLog : public DeviceGroupFixture {
 protected:
  void TearDown() override {
    LogFile::GetInstance()->SetLogIsActive(false);
    DeviceGroupFixture::TearDown();
  }

  // Waits until the log holds `line`; the log is written by its own thread.
  bool Logged(const std::string& line, std::string* text) const {
    return vextest::WaitUntil([&] {
      *text = webLog_.Text();
      return text->find(line) != std::string::npos;
    });
  }

  std::string Url(const char* path) const { return sim_->BaseUrl(kBase) + path + "?token=******&av=1&platform=pc"; }

  WebLog webLog_;
};

TEST_F(ApigateDeviceGroupLog, LinesCarryTagUrlAndBodiesAsTheRequestWants) {
  PollGroupInfo tour = MakeTour("TourNameInLog", {{7001, 1, 301}});
  Run([&] { return Sdk_Add_PollGroup(&tour); }, SDKMSG_ADD_POLL_GROUP);
  SdkCustomChannelInfo custom = MakeCustom("CustomNameNotInLog", {{7001, 1}});
  Run([&] { return Sdk_Add_CustomChannel(&custom); }, SDKMSG_ADD_CUSTOM_CHANNEL);
  SdkPollConfigInfo config{};
  config.win_nums = 1;
  Run([&] { return Sdk_Set_PollConfig(&config); }, SDKMSG_SET_POLL_CONFIG);
  sim_->InjectFault(cloudsim::RouteKey{kBase, "GET", "/Round/del_group"},
                    cloudsim::Fault::ServiceCode(300001, "bad %s%n"));
  Run([] { return Sdk_Delete_PollGroup(3); }, SDKMSG_DELETE_POLL_GROUP);

  std::string text;
  ASSERT_TRUE(Logged("[ParseDeletePollGroupResponse] parse error, code=300001 achReserved=bad %s%n", &text)) << text;
  // The tour body follows the URL line on a line of its own.
  const size_t urlLine = text.find("[OnAddPollGroupReq]" + Url("/Round/add_group"));
  ASSERT_NE(urlLine, std::string::npos) << text;
  const size_t nextLine = text.find('\n', urlLine) + 1;
  EXPECT_EQ(text.substr(urlLine, nextLine - urlLine).find("group_name"), std::string::npos) << text;
  EXPECT_NE(text.substr(nextLine, text.find('\n', nextLine) - nextLine)
                .find("group_name=TourNameInLog&time_interval=15&order_field=1&is_auto=0&device_str="),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[OnAddCustomChannelReq]" + Url("/device/channel_custom_add")), std::string::npos) << text;
  EXPECT_EQ(text.find("CustomNameNotInLog"), std::string::npos) << "custom-channel bodies are not logged";
  EXPECT_NE(text.find("[OnSetPollConfigReq]" + Url("/Round/set_round_config") +
                      " [post]=win_nums=1&win_width=0&win_height=0&win_map={\"1\":\"0\"}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[OnDeletePollGroupReq]" + Url("/Round/del_group") + "&group_id=3"), std::string::npos) << text;
  EXPECT_EQ(text.find(manager_->GetToken()), std::string::npos) << "the token never reaches the log";
}

TEST_F(ApigateDeviceGroupLog, SendFailuresAreLoggedExceptForStatesAndChecks) {
  sim_->InjectFault(cloudsim::RouteKey{kBase, "", "/Round/groups"}, cloudsim::Fault::Refuse());
  Run([] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP);
  std::string text;
  ASSERT_TRUE(
      Logged("[OnGetPollGroupReq]Request to send timeout, please check whether the network is normal.", &text))
      << text;
  ASSERT_EQ(Sdk_CheckPollGroupState(5), 0);
  ASSERT_EQ(Sdk_Get_PollGroup_State(), 0);
  ASSERT_TRUE(Logged("[OnGetPollGroupItemStateReq]" + Url("/Round/groups"), &text)) << text;
  ASSERT_TRUE(Logged("[OnGetPollGroupReq]" + Url("/Round/groups") + "&stateonly=1", &text)) << text;
  Sdk_Free();  // joins the workers: both have finished
  // The writer keeps order: once this line is in, every earlier one is.
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, 6, "%s", "end of the requests");
  ASSERT_TRUE(Logged("end of the requests", &text)) << text;
  EXPECT_EQ(text.find("[OnGetPollGroupItemStateReq]Request to send timeout"), std::string::npos) << text;
  size_t timeouts = 0;
  for (size_t at = text.find("Request to send timeout"); at != std::string::npos;
       at = text.find("Request to send timeout", at + 1)) {
    ++timeouts;
  }
  EXPECT_EQ(timeouts, 1u) << "only the list request logs its failure: " << text;
}

}  // namespace
