// How every device-group request reports a request that could not be sent,
// an answer that is not JSON, an error page and a refusal of the service;
// how the tour list reads the service's members; and the requests that
// report nothing when they fail.
#include <cctype>
#include <functional>
#include <string>

#include "core/result_codes.h"
#include "device_group_fixture.h"

namespace {

using cloudsim::Fault;
using cloudsim::RouteKey;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own. The
// simulator, the host that records notices, and helpers such as Run and Script are inherited.
class ApigateDeviceGroupAnswers : public DeviceGroupFixture {};

// One id goes into every record and into both delete calls. A result whose nExtra equals it has
// therefore named the group of the request, and 0 means that it named none.
constexpr int32_t kId = 4711;

// NotJson and ErrorPage are two ways of getting an unreadable answer, and both are expected to end
// in the same result code. Refused is the case where the answer is readable but carries an error
// code of the service.
enum class Failure { NotSent, NotJson, ErrorPage, Refused };

// One row per request: how to post it, which route to disturb and which message brings its final
// result. The two flags differ between requests. A modify names its group only when it was not
// sent, a delete names it in both cases, and an add names nothing although its record holds kId.
struct RequestCase {
  const char* name;
  const char* method;
  const char* path;
  std::function<int()> post;
  int resultId;
  bool idWhenNotSent;   // nExtra holds kId when the request could not be sent
  bool idWhenRefused;   // ... and when the service refused it
};

// The records are static because the lambdas use them after this function has returned. Static
// locals need no capture, so the lambdas can take their addresses directly; an automatic variable
// would be gone by the time a request is posted.
std::vector<RequestCase> Requests() {
  static PollGroupInfo tour = [] {
    PollGroupInfo g{};
    g.group_id = kId;
    g.channels = {{7001, 1, 301}};
    return g;
  }();
  static SdkCustomChannelInfo custom = [] {
    SdkCustomChannelInfo g{};
    g.group_id = kId;
    g.channels = {{7001, 1}};
    return g;
  }();
  static SdkPollConfigInfo config{};
  return {
      {"add tour", "POST", "/Round/add_group", [] { return Sdk_Add_PollGroup(&tour); }, SDKMSG_ADD_POLL_GROUP, false,
       false},
      {"modify tour", "POST", "/Round/update_group", [] { return Sdk_Modify_PollGroup(&tour); },
       SDKMSG_MODIFY_POLL_GROUP, true, false},
      {"delete tour", "GET", "/Round/del_group", [] { return Sdk_Delete_PollGroup(kId); }, SDKMSG_DELETE_POLL_GROUP,
       true, true},
      {"list tours", "GET", "/Round/groups", [] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP, false, false},
      {"share tours", "POST", "/Round/share_groups", [] { return Sdk_Share_PollGroup("1", "2"); },
       SDKMSG_SHARE_POLL_GROUP, false, false},
      {"order tours", "POST", "/Round/set_order_group", [] { return Sdk_Order_PollGroup("1_1"); },
       SDKMSG_ORDER_POLL_GROUP, false, false},
      {"read layout", "GET", "/Round/get_round_config", [] { return Sdk_Get_PollConfig(); }, SDKMSG_GET_POLL_CONFIG,
       false, false},
      {"write layout", "POST", "/Round/set_round_config", [] { return Sdk_Set_PollConfig(&config); },
       SDKMSG_SET_POLL_CONFIG, false, false},
      {"add channels", "POST", "/device/channel_custom_add", [] { return Sdk_Add_CustomChannel(&custom); },
       SDKMSG_ADD_CUSTOM_CHANNEL, false, false},
      {"modify channels", "POST", "/device/channel_custom_update", [] { return Sdk_Modify_CustomChannel(&custom); },
       SDKMSG_MODIFY_CUSTOM_CHANNEL, true, false},
      {"delete channels", "GET", "/device/channel_custom_delete", [] { return Sdk_Delete_CustomChannel(kId); },
       SDKMSG_DELETE_CUSTOM_CHANNEL, true, true},
      {"list channels", "GET", "/device/channel_custom", [] { return Sdk_Get_CustomChannel(); },
       SDKMSG_GET_CUSTOM_CHANNEL, false, false},
  };
}

// Runs each of the twelve requests through each of the four failures, 48 passes in all. A new
// request needs only a row in Requests(), unless its result carries a layout; then the checks on
// extra at the end of the loop need a branch too.
TEST_F(ApigateDeviceGroupAnswers, FailuresGiveClearCodesAndOnlyTheFinalResult) {
  struct FailureCase {
    Failure failure;
    int code;
  };
  // Code 1 stands for a request that did not go out and 2 for an answer that could not be read.
  // The refusal is compared through ServerCodeToSdkCode, so the test follows that mapping instead
  // of fixing a number of its own.
  const FailureCase failures[] = {{Failure::NotSent, 1},
                                  {Failure::NotJson, 2},
                                  {Failure::ErrorPage, 2},
                                  {Failure::Refused, ServerCodeToSdkCode(300001)}};
  for (const RequestCase& request : Requests()) {
    for (const FailureCase& f : failures) {
      // Starts each pass from a cleared simulator, because the four failures of a request all use
      // the same route and must not mix.
      sim_->ClearScripts();
      const RouteKey route{kBase, request.method, request.path};
      switch (f.failure) {
        case Failure::NotSent: sim_->InjectFault(route, Fault::Refuse()); break;
        case Failure::NotJson: sim_->InjectFault(route, Fault::NonJson()); break;
        case Failure::ErrorPage: sim_->InjectFault(route, Fault::Html404()); break;
        case Failure::Refused: sim_->InjectFault(route, Fault::ServiceCode(300001, "bad input", "{}")); break;
      }
      const std::string what = std::string(request.name) + " / failure " + std::to_string(f.code);
      const auto notices = Run(request.post, request.resultId);
      // An assertion and not an expectation, since the checks below read notices[0]. The count
      // also shows that a failed list request sends no item ahead of its result.
      ASSERT_EQ(notices.size(), 1u) << what << ": no items, only the result";
      const SdkResult result = notices[0].Result();
      EXPECT_EQ(notices[0].data.size(), sizeof(SdkResult)) << what;
      EXPECT_EQ(result.nCode, f.code) << what;
      // Example: "modify tour" gives kId for NotSent and 0 for Refused, while "delete tour" gives
      // kId for both. For NotJson and ErrorPage neither half can be true, so nExtra must be 0 for
      // every request.
      const bool named = (f.failure == Failure::NotSent && request.idWhenNotSent) ||
                         (f.failure == Failure::Refused && request.idWhenRefused);
      EXPECT_EQ(result.nExtra, named ? kId : 0) << what;
      // The service's text reaches the host only with a refusal. Writing the layout is the
      // exception: its result carries the code alone, so the text stays empty there even when the
      // service sent one.
      EXPECT_STREQ(result.achReserved, f.failure == Failure::Refused && request.resultId != SDKMSG_SET_POLL_CONFIG
                                           ? "bad input"
                                           : "")
          << what;
      // The two layout requests attach a layout to their result. Reading attaches one as soon as
      // any answer came, even an unreadable one, but nothing when the request was not sent.
      // Writing attaches one in all four failures. The other ten requests leave extra empty.
      if (request.resultId == SDKMSG_GET_POLL_CONFIG) {
        EXPECT_EQ(notices[0].extra.size(), f.failure == Failure::NotSent ? 0u : sizeof(SdkPollConfigInfo)) << what;
      } else if (request.resultId == SDKMSG_SET_POLL_CONFIG) {
        EXPECT_EQ(notices[0].extra.size(), sizeof(SdkPollConfigInfo)) << what;
      } else {
        EXPECT_TRUE(notices[0].extra.empty()) << what;
      }
    }
  }
}

// Group 5 sends its values as texts, group 6 as numbers, and group 7 leaves most members out. One
// scripted answer serves both halves of the test: first the full list, then the state request,
// which reads the same route.
TEST_F(ApigateDeviceGroupAnswers, TourListReadsTheServiceMembers) {
  Script(kBase, "GET", "/Round/groups", 0,
         R"([null,
             {"group_id":"5","group_name":"texts","order_field":"2","time_interval":"0",
              "is_auto":"1","auto_start_time":"8:30:00","auto_end_time":"18:00:00","state":"1",
              "devices":[{"store_id":"301","device_auto_id":"7001","channel_id":"1"}]},
             {"group_id":6,"group_name":"numbers","order_field":3,"time_interval":30,
              "is_auto":0,"auto_start_time":"8:30:00","auto_end_time":"9:00:00",
              "devices":[{"store_id":302,"device_auto_id":7002,"channel_id":2}]},
             {"group_id":"7","is_auto":"1","auto_start_time":"8:30","auto_end_time":"x","state":"0"}])");
  const auto notices = Run([] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP);
  // Three items, one running state and the final result make five. The null element yields
  // nothing, and only group 5 has a state that the list reports.
  ASSERT_EQ(notices.size(), 5u);
  const TourItem texts = TourOf(notices[0]);
  EXPECT_EQ(texts.head.group_id, 5);
  EXPECT_EQ(texts.head.order_field, 2);
  EXPECT_EQ(texts.head.time_interval, 20) << "0 becomes 20";
  // Times become seconds since midnight: 8:30:00 is 8 * 3600 + 30 * 60 = 30600, and 18:00:00 is 18
  // * 3600 = 64800.
  EXPECT_EQ(texts.head.auto_start_time, 30600u);
  EXPECT_EQ(texts.head.auto_end_time, 64800u);
  ASSERT_EQ(texts.channels.size(), 1u);
  EXPECT_EQ(texts.channels[0].store_id, 301);
  const TourItem numbers = TourOf(notices[1]);
  EXPECT_EQ(numbers.head.group_id, 6);
  EXPECT_EQ(numbers.head.time_interval, 30);
  EXPECT_EQ(numbers.head.auto_start_time, 0u) << "not automatic: the times are not read";
  ASSERT_EQ(numbers.channels.size(), 1u);
  EXPECT_EQ(numbers.channels[0].channel_id, 2);
  EXPECT_EQ(numbers.extraSize, 0u);
  // Group 7 is automatic, so its times are read, but "8:30" has two numbers and "x" has none. Its
  // missing name and devices must read as empty and not fail the list.
  const TourItem bare = TourOf(notices[2]);
  EXPECT_EQ(bare.head.time_interval, 20) << "a missing interval becomes 20";
  EXPECT_EQ(bare.head.auto_start_time, 0u) << "a time without three numbers stays 0";
  EXPECT_EQ(bare.head.auto_end_time, 0u);
  EXPECT_EQ(bare.head.group_name[0], '\0');
  EXPECT_TRUE(bare.channels.empty());
  // The state notice comes after all items and before the final result. Group 7, whose state is
  // "0", gets none here.
  ASSERT_EQ(notices[3].msgId, SDKMSG_POLL_GROUP_STATE);
  EXPECT_EQ(Record<int32_t>(notices[3].data), 5);
  EXPECT_EQ(Record<int32_t>(notices[3].extra), kPollGroupRunningState);
  EXPECT_EQ(notices[4].msgId, SDKMSG_GET_POLL_GROUP);

  // The state request passes the states on as they are, and skips groups
  // without one.
  const size_t mark = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_PollGroup_State(), 0);
  // Waiting for two notices is not enough to prove that there are only two. The exact count is
  // checked after Sdk_Free, when a third could no longer arrive late.
  ASSERT_TRUE(vextest::WaitUntil([&] { return After(mark).size() >= 2; }));
  ASSERT_TRUE(WaitSent(kBase, "/Round/groups", 2));
  Sdk_Free();  // joins the workers: every notice is in
  const auto states = After(mark);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(Record<int32_t>(states[0].data), 5);
  EXPECT_EQ(Record<int32_t>(states[0].extra), 1);
  // Group 7 is reported here with its plain 0, although the list was silent about it. Group 6 has
  // no state member and is the one skipped.
  EXPECT_EQ(Record<int32_t>(states[1].data), 7);
  EXPECT_EQ(Record<int32_t>(states[1].extra), 0);
}

// A state request or a check whose list could not be read reports nothing:
// the host keeps the states and the group it shows. A group the list no
// longer holds is not reported either. (A refused connection is the export
// walk's case.)
struct UnreadTourCase {
  const char* name;
  bool check;        // the check of one group; else the state request
  int groupId;       // the group checked
  bool faulted;      // the list route answers with `fault`
  Fault fault;
};

// The last row has faulted false, so its fault is only a filler and is not injected. That check
// reads the simulator's ordinary list, which does not hold group 999.
const UnreadTourCase kUnreadTourCases[] = {
    {"state, not JSON", false, 0, true, Fault::NonJson()},
    {"state, refused", false, 0, true, Fault::ServiceCode(300001, "no")},
    {"state, cut off", false, 0, true, Fault::Close(0)},
    {"check, not JSON", true, 1, true, Fault::NonJson()},
    {"check, refused", true, 1, true, Fault::ServiceCode(300001, "no")},
    {"check, cut off", true, 1, true, Fault::Close(0)},
    {"check, unknown group", true, 999, false, Fault::NonJson()},
};

class ApigateDeviceGroupUnread : public DeviceGroupFixture, public ::testing::WithParamInterface<UnreadTourCase> {};

TEST_P(ApigateDeviceGroupUnread, ReportsNothing) {
  const UnreadTourCase& c = GetParam();
  if (c.faulted) sim_->InjectFault(RouteKey{kBase, "GET", "/Round/groups"}, c.fault);
  // Both counts are taken before the post; taken later, they could already include what the
  // request sent or reported.
  const size_t before = host_.Notices().size();
  const size_t sent = Sent(kBase, "/Round/groups").size();
  ASSERT_EQ(c.check ? Sdk_CheckPollGroupState(c.groupId) : Sdk_Get_PollGroup_State(), 0);
  // Proves that the list request really went out. Without this wait, silence could simply mean
  // that the worker had not started yet.
  ASSERT_TRUE(WaitSent(kBase, "/Round/groups", sent + 1));
  Sdk_Free();  // joins the workers: whatever they reported is in
  EXPECT_TRUE(Since(before).empty());
}

INSTANTIATE_TEST_SUITE_P(StatesAndChecks, ApigateDeviceGroupUnread, ::testing::ValuesIn(kUnreadTourCases),
                         [](const ::testing::TestParamInfo<UnreadTourCase>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // everything else is replaced: "state, not JSON" becomes
                           // "state__not_JSON". The names must also stay distinct after that. The
                           // cast is needed because isalnum is undefined for negative char values.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Tries an object and a text where the list should be, then a list whose element has the wrong
// types inside. All three still end in code 0.
TEST_F(ApigateDeviceGroupAnswers, AWrongTypeInTheListReadsAsEmptyWithoutACrash) {
  for (const char* data : {R"({"group_id":"1"})", R"("text")", R"([{"group_id":{"x":1},"devices":"no"}])"}) {
    sim_->ClearScripts();
    Script(kBase, "GET", "/Round/groups", 0, data);
    const auto notices = Run([] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP);
    EXPECT_EQ(notices.back().Result().nCode, 0) << data;
    // The loop passes when no item comes at all. If the element with the odd members does yield
    // one, it must have id 0 and no channels.
    for (const RecordedNotice& n : OfId(notices, SDKMSG_GET_POLL_GROUP_ITEM)) {
      EXPECT_EQ(TourOf(n).head.group_id, 0) << data;
      EXPECT_TRUE(TourOf(n).channels.empty()) << data;
    }
  }
}

}  // namespace
