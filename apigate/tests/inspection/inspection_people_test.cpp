// The people lists and the task lists against the simulator's small world.
#include <cstring>
#include <iterator>

#include "core/result_codes.h"
#include "inspection_fixture.h"

namespace {

using ApigateInspectionPeople = InspectionTest;

// The count is the total kept since the test began, not the number of new answers, so a test that
// has already waited for 1 must ask for 2 to see its next answer. More copies than asked for also
// end the wait.
bool WaitForPeople(size_t count) {
  return vextest::WaitUntil([&] { return InspectionHost::People().size() >= count; });
}

TEST_F(ApigateInspectionPeople, ExecutorsComeGroupedByRoleWithTheCallerTag) {
  // The third line of checks matters to callers: 41 is handed in with the request and comes back
  // in nTag, which is how an answer is matched to its request.
  ASSERT_EQ(Sdk_Get_Exam_Creator_List("301,302", 41), 0);
  ASSERT_TRUE(WaitForPeople(1));
  const CopiedPeople copied = InspectionHost::People().at(0);
  EXPECT_EQ(copied.msgId, SDKMSG_GET_EXAM_CREATOR_LIST);
  EXPECT_EQ(copied.result.nCode, 0);
  EXPECT_EQ(copied.list.nTag, 41);
  // ASSERT leaves the test at once on a mismatch. That is needed here because front() and back()
  // on an empty list are undefined; the same holds for lstUsers below.
  ASSERT_EQ(copied.list.lstGroups.size(), 2u);
  const SdkExamUserGroup& owners = copied.list.lstGroups.front();
  EXPECT_STREQ(owners.achRoleName, "Owner");
  EXPECT_EQ(owners.nRoleId, 701);
  ASSERT_EQ(owners.lstUsers.size(), 1u);
  EXPECT_EQ(owners.lstUsers.front().dwUserId, 501);
  EXPECT_STREQ(owners.lstUsers.front().achRealName, "Alice Owner");
  EXPECT_EQ(copied.list.lstGroups.back().nRoleId, 702);
  // The whole body is compared, so the comma between the store ids must go out unescaped and no
  // other field may join it.
  EXPECT_EQ(Sent("/mission/addExecutor")[0].request.body, "store_ids=301,302");
}

TEST_F(ApigateInspectionPeople, AdministratorsAreOneGroupAndAuditorsKeepTheStoreText) {
  // Both requests are under way before either answer is awaited, so the answers may be kept in
  // either order. The loop below therefore tells them apart by msgId and not by position.
  ASSERT_EQ(Sdk_Get_Admin_List(5), 0);
  ASSERT_EQ(Sdk_Get_Exam_Aduitor_List("301,302", 6), 0);
  ASSERT_TRUE(WaitForPeople(2));
  for (const CopiedPeople& copied : InspectionHost::People()) {
    if (copied.msgId == SDKMSG_GET_ADMIN_LIST) {
      EXPECT_EQ(copied.list.nTag, 5);
      ASSERT_EQ(copied.list.lstGroups.size(), 1u);
      const SdkExamUserGroup& group = copied.list.lstGroups.front();
      EXPECT_EQ(group.nRoleId, -1);
      EXPECT_STREQ(group.achRoleName, "管理员");
      ASSERT_EQ(group.lstUsers.size(), 1u);
      EXPECT_EQ(group.lstUsers.front().dwUserId, 501);
    } else {
      EXPECT_EQ(copied.msgId, SDKMSG_GET_EXAM_ADUITOR_LIST);
      EXPECT_EQ(copied.list.nTag, 6);
      ASSERT_EQ(copied.list.lstGroups.size(), 2u);
      EXPECT_EQ(copied.list.lstGroups.front().nRoleId, 0);
    }
  }
  const auto auditors = Sent("/user/getAuditor");
  ASSERT_EQ(auditors.size(), 1u);
  // The leading & means store_ids must follow another query parameter, and the raw query shows
  // that the comma is not percent-encoded.
  EXPECT_NE(auditors[0].request.rawQuery.find("&store_ids=301,302"), std::string::npos);
}

// One working record serves every user of an answer: a user whose id or
// name is absent or no text keeps the one before it (0 and empty for the
// first), across the groups of the answer.
TEST_F(ApigateInspectionPeople, UsersWithoutATextIdOrNameKeepTheUserBefore) {
  // The ids 8 and 9 are JSON numbers, not text, so they count as missing just like the absent id
  // of the last user.
  sim_.Script({4, "GET", "/user/admin"},
              cloudsim::Answer::Envelope(
                  0, "ok", R"([{"user_id":8},{"user_id":"7","user_name":"Seven"},{"user_id":9},{"user_name":"NoId"}])"));
  // The second group's only user has a name but no id. It should take the name Four and keep id 3
  // from the group before, which shows that a new group does not reset the working record.
  sim_.Script({4, "GET", "/user/getAuditor"},
              cloudsim::Answer::Envelope(0, "ok",
                                         R"([{"role":{"roles_name":"A"},"user_list":[{"user_id":"3","user_name":"Three"}]},)"
                                         R"({"role":{"roles_name":"B"},"user_list":[{"user_name":"Four"}]}])"));
  ASSERT_EQ(Sdk_Get_Admin_List(0), 0);
  ASSERT_TRUE(WaitForPeople(1));
  // This request waits until the first answer is kept. That fixes the order: index 0 holds the
  // administrators and index 1 the auditors.
  ASSERT_EQ(Sdk_Get_Exam_Aduitor_List("301", 0), 0);
  ASSERT_TRUE(WaitForPeople(2));
  const std::list<SdkUserInfo> users = InspectionHost::People().at(0).list.lstGroups.front().lstUsers;
  struct Expected {
    int32_t id;
    const char* name;
  };
  // Traced through the scripted answer: id 8 is no text and there is no name, so the first user
  // stays 0 and empty. The second sets 7 and Seven. The third has the number 9 and no name, so it
  // repeats both. The fourth changes only the name and keeps 7.
  const Expected expected[] = {{0, ""}, {7, "Seven"}, {7, "Seven"}, {7, "NoId"}};
  ASSERT_EQ(users.size(), std::size(expected));
  auto user = users.begin();
  for (const Expected& want : expected) {
    EXPECT_EQ(user->dwUserId, want.id) << want.name;
    EXPECT_STREQ(user->achRealName, want.name);
    ++user;
  }
  const SdkExamUserListInfo& auditors = InspectionHost::People().at(1).list;
  ASSERT_EQ(auditors.lstGroups.size(), 2u);
  ASSERT_EQ(auditors.lstGroups.back().lstUsers.size(), 1u);
  EXPECT_EQ(auditors.lstGroups.back().lstUsers.front().dwUserId, 3) << "the first group's user, carried over";
  EXPECT_STREQ(auditors.lstGroups.back().lstUsers.front().achRealName, "Four");
}

// A refused list, one that is no JSON object and a failed transfer report
// nothing: the pickers keep the people and templates they show.
TEST_F(ApigateInspectionPeople, RefusedOrFailedListsReportNothing) {
  // The scripts and faults are set before the first call, since a worker may send its request as
  // soon as the call has queued it.
  sim_.Script({4, "GET", "/user/admin"}, cloudsim::Answer::Envelope(300001, "no", ""));
  sim_.Script({4, "GET", "/template/all"}, cloudsim::Answer::Envelope(300001, "no", ""));
  sim_.InjectFault({4, "POST", "/mission/addExecutor"}, cloudsim::Fault::NonJson());
  sim_.InjectFault({4, "GET", "/user/getAuditor"}, cloudsim::Fault::Close(0));
  ASSERT_EQ(Sdk_Get_Admin_List(5), 0);
  ASSERT_EQ(Sdk_Get_Exam_Creator_List("301", 4), 0);
  ASSERT_EQ(Sdk_Get_Exam_Aduitor_List("301", 6), 0);
  ASSERT_EQ(Sdk_Get_Exam_Template_ALL(3), 0);
  // No notice marks the end of these requests, so the test watches the simulator's journal
  // instead. A journal entry shows only that the request arrived, not that the worker has dealt
  // with the answer, which is why the emptiness checks wait until after Sdk_Free.
  ASSERT_TRUE(vextest::WaitUntil([&] {
    return Sent("/user/admin").size() == 1 && Sent("/mission/addExecutor").size() == 1 &&
           Sent("/user/getAuditor").size() == 1 && Sent("/template/all").size() == 1;
  }));
  Sdk_Free();  // joins the workers: whatever they reported is in
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_ADMIN_LIST).empty());
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_CREATOR_LIST).empty());
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_ADUITOR_LIST).empty());
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE_ALL).empty());
  EXPECT_TRUE(InspectionHost::People().empty());
}

using ApigateInspectionTasks = InspectionTest;

TEST_F(ApigateInspectionTasks, TaskListPageCarriesItsTasks) {
  ASSERT_EQ(Sdk_Get_Exam_Task_List(1, 10, 501, 0), 0);
  ASSERT_TRUE(vextest::WaitUntil([] { return !InspectionHost::TaskPages().empty(); }));
  const CopiedTaskPage copied = InspectionHost::TaskPages().at(0);
  EXPECT_EQ(copied.result.nCode, 0);
  EXPECT_EQ(copied.page.nTotalCount, 2);
  // Despite its name, nPageCount is not a number of pages: two tasks at ten a page would make one
  // page, yet the field holds 10.
  EXPECT_EQ(copied.page.nPageCount, 10) << "the page size";
  EXPECT_EQ(copied.page.nPrevPage, 0);
  ASSERT_EQ(copied.page.vecTasks.size(), 2u);
  const SdkExamTaskItem& first = copied.page.vecTasks[0];
  EXPECT_EQ(first.nMissionId, 61);
  EXPECT_EQ(first.strTitle, "Morning round");
  EXPECT_EQ(first.strCycle, "1");
  EXPECT_EQ(first.nStoreCount, 2);
  EXPECT_EQ(first.nAllCount, 4);
  // The second task ends up with an empty cycle, not with the "1" of the task before it. Unlike
  // the users in the people lists, nothing is carried over here.
  EXPECT_EQ(copied.page.vecTasks[1].strCycle, "");
  const auto sent = Sent("/business/mission/pagePc");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.Value("user_id"), "501");
  EXPECT_EQ(sent[0].request.Value("av"), "3");
}

// Mode 1 reports one list notice and one item notice for each of the two tasks. When the transfer
// of a mode 0 request fails, the failure arrives under SDKMSG_GET_EXAM_TEMPLATE with code 1, so a
// host that watches only the task messages would not see it.
TEST_F(ApigateInspectionTasks, StoreTasksByModeAndAFailedTransferAsAFailedTemplateListing) {
  ASSERT_EQ(Sdk_Get_Exam_Task(301, 1), 0);
  // The copy is kept before its notices are recorded: wait for them too.
  ASSERT_TRUE(vextest::WaitUntil([this] {
    return !InspectionHost::StoreTasks().empty() && !NoticesOf(SDKMSG_GET_EXAM_TASK).empty() &&
           NoticesOf(SDKMSG_GET_EXAM_TASK_ITEM).size() >= 2;
  }));
  // The wait accepts two or more item notices; these exact counts catch a duplicate that has
  // already come in.
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TASK).size(), 1u);
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TASK_ITEM).size(), 2u);
  EXPECT_TRUE(NoticesOf(SDKMSG_GET_EXAM_TASK2).empty());
  ASSERT_EQ(InspectionHost::StoreTasks().at(0).vecTasks.size(), 2u);
  EXPECT_EQ(InspectionHost::StoreTasks().at(0).vecTasks[1].nId, 62);

  cloudsim::Fault fault;
  fault.kind = cloudsim::Fault::Kind::Close;
  sim_.InjectFault({4, "GET", "/mission/all"}, fault);
  ASSERT_EQ(Sdk_Get_Exam_Task(301, 0), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_GET_EXAM_TEMPLATE).size() == 1; }));
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TEMPLATE)[0].Result().nCode, 1);
  // Notices add up over the test. The count is still 1 from the first call, so the failed call
  // added no task notice.
  EXPECT_EQ(NoticesOf(SDKMSG_GET_EXAM_TASK).size(), 1u);
}

TEST_F(ApigateInspectionTasks, TaskStateCarriesIdAndStateAndItsTransportFailure) {
  // The state request goes to domain 16, the same number that keys the /task/state route below, so
  // its address must be registered before the first call.
  manager_->AddDomain(16, sim_.BaseUrl(16));
  ASSERT_EQ(Sdk_CheckTaskState(42), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_CHECK_TASK_STATE));
  auto notices = NoticesOf(SDKMSG_CHECK_TASK_STATE);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  // The result carries the answer without an extra record: the task id asked for is in nExtra and
  // the state is text in achReserved.
  EXPECT_EQ(notices[0].Result().nExtra, 42);
  EXPECT_STREQ(notices[0].Result().achReserved, "done");

  cloudsim::Fault fault;
  fault.kind = cloudsim::Fault::Kind::Close;
  sim_.InjectFault({16, "GET", "/task/state"}, fault);
  ASSERT_EQ(Sdk_CheckTaskState(7), 0);
  // The first call's notice still counts, so the failure is the second one, at index 1.
  ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_CHECK_TASK_STATE).size() == 2; }));
  EXPECT_EQ(NoticesOf(SDKMSG_CHECK_TASK_STATE)[1].Result().nCode, 1);
}

}  // namespace
