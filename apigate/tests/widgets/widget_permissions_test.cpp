// The permission chain end to end against the simulator: the requests of
// each step as sent, the items with their parents, widgets, names and
// indexes, the business widget item, the device-view flag, and every way a
// step can fail.
#include <filesystem>

#include "corekit/log_file.h"
#include "widget_fixture.h"
#include "web_log_text.h"

namespace {

// Drives the whole permission chain with one export call and compares the notices it produces. The
// permission list is asked first, then the widget list and the module tree, with the business
// widgets asked as well while the device view is not yet known. On success one result notice is
// followed by the permission items and an end notice; a business widget item comes before the
// result. RunChain gathers the notices of one chain, and ExpectItem checks one item. The
// device-view flag lives in the manager and affects later chains until Sdk_Reset or a fresh
// manager clears it.
struct ExpectedItem {
  const char* id;
  // Module items get the id without its last four characters, so 10001004 gives 1000; an id of
  // four characters or none gives 1. The business widget item leaves it empty.
  const char* parent;
  const char* widget;
  const char* name;
  // Depends on the widget as well as the id: 1000032 gives 70 alone and 71 with widget 1000094,
  // and 1000 gives 1 alone and 125 with 1000066.
  int index;
};

void ExpectItem(const RecordedNotice& notice, const ExpectedItem& expected) {
  ASSERT_EQ(notice.msgId, SDKMSG_GET_ALL_MODULE_ITEM);
  // The size has to match before the bytes are copied into the record below. A failed ASSERT
  // leaves this helper but not the test that called it.
  ASSERT_EQ(notice.data.size(), sizeof(PermissionItem));
  ASSERT_TRUE(notice.extra.empty());
  PermissionItem item{};
  std::memcpy(&item, notice.data.data(), sizeof(item));
  EXPECT_STREQ(item.achPermissionID, expected.id);
  EXPECT_STREQ(item.achParentID, expected.parent) << expected.id;
  EXPECT_STREQ(item.achWidgetID, expected.widget) << expected.id;
  EXPECT_STREQ(item.achPermissionName, expected.name) << expected.id;
  EXPECT_EQ(item.emPermission, expected.index) << expected.id;
}

constexpr char kPermissionPath[] = "/role/user_permissions_functional_list";
constexpr char kWidgetPath[] = "/role/user_widget_list";
constexpr char kBussWidgetPath[] = "/widget/b_widget_list";
constexpr char kModulePath[] = "/common/all_module";

class ApigateWidgetPermissions : public WidgetFixture {
 protected:
  // Runs one chain and returns everything it sent: on success up to the end
  // notice; after a failure once the pool has stopped (the flags of the
  // fresh manager start cleared).
  std::vector<RecordedNotice> RunChain(int userId) {
    const size_t before = host_.Notices().size();
    const size_t results = OfId(host_.Notices(), SDKMSG_GET_PERMISSION_LIST).size();
    const size_t ends = OfId(host_.Notices(), SDKMSG_GET_ALL_MODULE_END).size();
    EXPECT_EQ(Sdk_Get_Permission_List(userId), 0);
    WaitFor(SDKMSG_GET_PERMISSION_LIST, results + 1);
    const auto chainResults = OfId(Since(before), SDKMSG_GET_PERMISSION_LIST);
    if (!chainResults.empty() && chainResults[0].Result().nCode == 0) {
      WaitFor(SDKMSG_GET_ALL_MODULE_END, ends + 1);
    } else {
      // A failed chain sends no end notice to wait for. Stopping the pool makes sure that nothing
      // is still running when a test counts requests that must not have been sent.
      Drain();
    }
    return Since(before);
  }

  size_t SentCount(const char* path) { return Sent(kBase, path).size(); }
};

TEST_F(ApigateWidgetPermissions, OwnerChainSendsThreeStepsAndReportsEveryRight) {
  const auto notices = RunChain(501);
  const std::string token = Token();
  EXPECT_EQ(LastTarget(kBase, kPermissionPath), std::string(kPermissionPath) + "?token=" + token +
                                                    "&av=1&role_id=501&platform=pc");
  EXPECT_EQ(LastTarget(kBase, kWidgetPath), std::string(kWidgetPath) + "?token=" + token + "&av=1&platform=pc");
  EXPECT_EQ(LastTarget(kBase, kModulePath), std::string(kModulePath) + "?token=" + token + "&av=1&platform=pc");
  EXPECT_EQ(SentCount(kBussWidgetPath), 0u) << "the widget list already granted the device view";
  EXPECT_EQ(Sent(kBase, kModulePath).back().request.Header("Accept-Encoding"), "") << "no compressed answer asked";
  EXPECT_EQ(manager_->GetWidgetFlag(), 1);

  ASSERT_EQ(notices.size(), 9u);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_PERMISSION_LIST);
  EXPECT_EQ(notices[0].data.size(), sizeof(SdkResult));
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_STREQ(notices[0].Result().achReserved, "success");
  const ExpectedItem expected[] = {
      {"1000", "1", "", "Video", 1},
      {"10001004", "1000", "1000091", "Live view", 21},
      {"100010041000", "10001004", "", "Playback", 11},
      {"100010041004", "10001004", "", "Cloud playback", 15},
      {"1000063", "100", "1000063", "Human alarm", 123},
      {"1000070", "100", "", "Scan code", 124},
      {"1000032", "100", "", "Cash overlay", 70},
  };
  for (size_t i = 0; i < std::size(expected); ++i) ExpectItem(notices[1 + i], expected[i]);
  EXPECT_EQ(notices[8].msgId, SDKMSG_GET_ALL_MODULE_END);
  EXPECT_TRUE(notices[8].data.empty());
}

TEST_F(ApigateWidgetPermissions, BusinessWidgetItemComesFirstAndOnlyUntilReset) {
  SignIn("bob@testmart.example");
  auto notices = RunChain(502);
  EXPECT_EQ(LastTarget(kBase, kBussWidgetPath),
            std::string(kBussWidgetPath) + "?token=" + Token() + "&av=3&platform=pc");
  ASSERT_EQ(notices.size(), 5u);
  ExpectItem(notices[0], {"1000091", "", "", "", 21});
  EXPECT_EQ(notices[1].msgId, SDKMSG_GET_PERMISSION_LIST);
  EXPECT_EQ(notices[1].Result().nCode, 0);
  ExpectItem(notices[2], {"1000", "1", "", "Video", 1});
  ExpectItem(notices[3], {"1000032", "100", "1000094", "Cash overlay", 71});
  EXPECT_EQ(notices[4].msgId, SDKMSG_GET_ALL_MODULE_END);
  EXPECT_EQ(manager_->GetWidgetFlag(), 1);

  // The flag set by the first chain is still 1, so this one has four notices, without the leading
  // business item.
  notices = RunChain(502);
  EXPECT_EQ(SentCount(kBussWidgetPath), 1u) << "a known device view skips the business widgets";
  EXPECT_EQ(notices.size(), 4u);

  Sdk_Reset();
  EXPECT_EQ(manager_->GetWidgetFlag(), 0);
  SignIn("bob@testmart.example");
  notices = RunChain(502);
  EXPECT_EQ(SentCount(kBussWidgetPath), 2u);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_ALL_MODULE_ITEM).size(), 3u);
}

TEST_F(ApigateWidgetPermissions, EmptyPermissionListStillRunsEveryStepAndEndsAtOnce) {
  SignIn("carol");
  const auto notices = RunChain(503);
  // The business item, the result and the end notice; with no permissions there is nothing to
  // report between the last two.
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(SentCount(kWidgetPath), 1u);
  EXPECT_EQ(SentCount(kModulePath), 1u);
  ASSERT_GE(notices.size(), 2u);
  const auto items = OfId(notices, SDKMSG_GET_ALL_MODULE_ITEM);
  EXPECT_EQ(items.size(), 1u) << "only the business widget item";
  EXPECT_EQ(notices[notices.size() - 2].msgId, SDKMSG_GET_PERMISSION_LIST);
  EXPECT_EQ(notices[notices.size() - 2].Result().nCode, 0);
  EXPECT_EQ(notices.back().msgId, SDKMSG_GET_ALL_MODULE_END);
}

TEST_F(ApigateWidgetPermissions, RoleIdIsTheExportArgument) {
  const auto notices = RunChain(502);
  EXPECT_NE(LastTarget(kBase, kPermissionPath).find("&role_id=502&"), std::string::npos);
  ASSERT_EQ(notices.size(), 1u) << "the service refuses another user's rights";
  EXPECT_EQ(notices[0].Result().nCode, ServerCodeToSdkCode(300002));
  EXPECT_STREQ(notices[0].Result().achReserved, "not the signed-in user");
  EXPECT_EQ(SentCount(kWidgetPath), 0u);
}

// A failing step ends the chain with one result carrying its code, and
// nothing of the steps after it is sent.
TEST_F(ApigateWidgetPermissions, FailingStepEndsTheChainWithItsCode) {
  struct Case {
    const char* path;
    cloudsim::Fault fault;
    int code;
    const char* message;
    // Path of a later step that must not be requested; null when the failing step is the last one.
    const char* notSent;
  };
  // Codes 1 and 2 stand for a lost connection and an unreadable answer and carry no message; a
  // code from the service is mapped by ServerCodeToSdkCode and keeps the service's text.
  const Case cases[] = {
      {kPermissionPath, cloudsim::Fault::Close(0), 1, "", kWidgetPath},
      {kPermissionPath, cloudsim::Fault::NonJson(), 2, "", kWidgetPath},
      {kPermissionPath, cloudsim::Fault::Html404(), 2, "", kWidgetPath},
      {kWidgetPath, cloudsim::Fault::ServiceCode(701008, "token gone"), ServerCodeToSdkCode(701008), "token gone",
       kModulePath},
      {kWidgetPath, cloudsim::Fault::Close(5), 1, "", kModulePath},
      {kModulePath, cloudsim::Fault::NonJson(), 2, "", nullptr},
      {kModulePath, cloudsim::Fault::ServiceCode(100001, "nope"), ServerCodeToSdkCode(100001), "nope", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " code " + std::to_string(c.code));
    // Without clearing the scripts, the earlier step would go on failing; without clearing the
    // journal, requests of earlier rounds would count against notSent.
    sim_->ClearScripts();
    sim_->ClearJournal();
    Fault(kBase, c.path, c.fault);
    const auto notices = RunChain(501);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].msgId, SDKMSG_GET_PERMISSION_LIST);
    EXPECT_EQ(notices[0].Result().nCode, c.code);
    EXPECT_STREQ(notices[0].Result().achReserved, c.message);
    if (c.notSent != nullptr) {
      EXPECT_EQ(SentCount(c.notSent), 0u);
    }
  }
}

TEST_F(ApigateWidgetPermissions, UnreadableBusinessWidgetsNeverStopTheChain) {
  SignIn("bob@testmart.example");
  Fault(kBase, kBussWidgetPath, cloudsim::Fault::NonJson());
  auto notices = RunChain(502);
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_PERMISSION_LIST);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  // The flag stays 0, so the second chain asks for the business widgets again and meets the closed
  // connection set below.
  EXPECT_EQ(manager_->GetWidgetFlag(), 0);

  sim_->ClearScripts();
  Fault(kBase, kBussWidgetPath, cloudsim::Fault::Close(0));
  notices = RunChain(502);
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[0].Result().nCode, 0);
}

// Answers the service may send beyond the world: ids as numbers, null
// elements, duplicate ids, modules without codes at both levels, and
// business widgets that are not open.
TEST_F(ApigateWidgetPermissions, UnusualAnswersAreReadAsTheirTexts) {
  SignIn("bob@testmart.example");
  // The permission list sets the order of the items: 1000, the null element, 1000063, 1000 again
  // and a text of 200 characters. With the result and the end notice that makes seven.
  ScriptBody(kBase, kPermissionPath,
             R"({"code":0,"msg":"ok","data":["1000",null,1000063,"1000",")" + std::string(200, '7') + R"("]})");
  ScriptBody(kBase, kWidgetPath,
             R"({"code":"0","data":[null,{"code":"1000","widget_id":"1000091"},{"code":"1000","widget_id":"1000066"}]})");
  ScriptBody(kBase, kModulePath,
             R"({"code":0,"msg":"tree","data":[{"code":"","name":"Top without code"},
                 {"code":"1000","name":"Video","sub":[{"code":"","name":"Nested without code"},
                 {"code":"1000063","name":"Alarm","sub":null}]}, null]})");
  const auto notices = RunChain(502);
  // The first usable entry of the widget list brings 1000091, which grants the device view even
  // though the next entry replaces it on the item.
  EXPECT_EQ(SentCount(kBussWidgetPath), 0u);
  ASSERT_EQ(notices.size(), 7u);
  EXPECT_STREQ(notices[0].Result().achReserved, "tree") << "the result carries the last step's message";
  // The second element finds the first "1000" again and overrides it.
  ExpectItem(notices[1], {"1000", "1", "1000066", "Video", 125});
  // The null element reads as an empty id and takes the name of the top-level module without a
  // code, not of the nested one.
  ExpectItem(notices[2], {"", "1", "", "Top without code", 0});
  ExpectItem(notices[3], {"1000063", "100", "", "Alarm", 123});
  // Widgets go to the first item with a matching id, so the repeated 1000 has none and falls back
  // to index 1.
  ExpectItem(notices[4], {"1000", "1", "", "Video", 1});
  PermissionItem longItem{};
  std::memcpy(&longItem, notices[5].data.data(), sizeof(longItem));
  EXPECT_EQ(std::string(longItem.achPermissionID), std::string(127, '7'));
  // The 200 characters are cut to 127 first, and the parent then drops four of those, leaving 123.
  EXPECT_EQ(std::string(longItem.achParentID), std::string(123, '7'));
  EXPECT_EQ(notices[6].msgId, SDKMSG_GET_ALL_MODULE_END);
}

TEST_F(ApigateWidgetPermissions, BusinessWidgetOpenMustReadAsOne) {
  struct Case {
    const char* open;
    bool counts;
  };
  // The text is read as a number, so 01 counts like 1, while 0, 2 and the empty text do not.
  for (const Case& c : {Case{"1", true}, Case{"01", true}, Case{"0", false}, Case{"2", false}, Case{"", false}}) {
    SCOPED_TRACE(c.open);
    // Clears the flag; after a case that counts, the next chain would otherwise skip the business
    // widgets.
    Sdk_Reset();
    SignIn("bob@testmart.example");
    sim_->ClearScripts();
    ScriptBody(kBase, kBussWidgetPath,
               std::string(R"({"code":0,"data":[{"detail":null},{"detail":[{"widget_id":"1000091","open":")") + c.open +
                   R"("}]}]})");
    const auto notices = RunChain(502);
    EXPECT_EQ(notices.front().msgId, c.counts ? SDKMSG_GET_ALL_MODULE_ITEM : SDKMSG_GET_PERMISSION_LIST);
    EXPECT_EQ(manager_->GetWidgetFlag(), c.counts ? 1 : 0);
  }
}

TEST_F(ApigateWidgetPermissions, LogLinesMaskTheTokenAndKeepServiceTextsAsData) {
  const WebLog webLog;
  // The percent signs must come out in the log unchanged, which shows that the service's text is
  // not used as a format.
  Fault(kBase, kWidgetPath, cloudsim::Fault::ServiceCode(300001, "bad %s%n"));
  RunChain(501);
  const std::string stepLine = "[OnGetPermissionListReq]" + sim_->BaseUrl(kBase) + kPermissionPath +
                               "?token=******&av=1&role_id=501&platform=pc";
  // The log has the service's code as it arrived, not the mapped one, and listsize matches the
  // seven rights of user 501.
  const std::string errorLine = "[ParseGetWidgetListResponse] parse error; nCode=300001, achReserved=bad %s%n, listsize=7";
  std::string text;
  EXPECT_TRUE(vextest::WaitUntil([&] {
    text = webLog.Text();
    return text.find(errorLine) != std::string::npos;
  })) << text;
  EXPECT_NE(text.find(stepLine), std::string::npos) << text;
  EXPECT_EQ(text.find(Token()), std::string::npos) << "the token never reaches the log";
  // The log file object is shared by the whole process, so its active state would outlast this
  // test.
  LogFile::GetInstance()->SetLogIsActive(false);
}

}  // namespace
