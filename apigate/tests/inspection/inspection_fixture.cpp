/*
 * Runs each inspection test against a simulator and keeps what the library reports. Set-up starts
 * the simulator, points the manager at it and signs in; from then on notices reach a callback that
 * copies structured payloads into lists under one mutex and then passes the notice on to the
 * recording host. Tests wait on either record: the notices for ids and codes, the copies for the
 * contents. The copies are shared by the whole process, so they are emptied before each test.
 */
#include "inspection_fixture.h"

#include <chrono>
#include <thread>

#include "sim_start.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// Held for each access to the lists below, since a test may read them while a callback is adding
// to them.
std::mutex copiesMutex;
std::vector<CopiedPeople> people;
std::vector<CopiedTaskPage> taskPages;
std::vector<SdkExamPageInfo> storeTasks;
std::vector<CopiedDetail> details;
std::vector<SdkStoreExamPage> pages;
std::vector<SdkExamTemplateDetail> templateDetails;
std::vector<SdkExamPageInfo> allTemplates;

// These three ids carry the same record type, so one cast and one list serve them all; msgId in
// the copy tells them apart.
bool IsPeopleList(int msgId) {
  return msgId == SDKMSG_GET_EXAM_CREATOR_LIST || msgId == SDKMSG_GET_ADMIN_LIST ||
         msgId == SDKMSG_GET_EXAM_ADUITOR_LIST;
}

}  // namespace

// The message id alone decides which type extra is cast to, so an id must be paired here with the
// record the library really sends for it. The inner block ends the lock before the notice is
// passed on, so the mutex is not held while the recording host runs.
int InspectionHost::Callback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  {
    std::lock_guard<std::mutex> lock(copiesMutex);
    const auto* result = static_cast<const SdkResult*>(data);
    // A notice without a payload adds no copy, so a test that waits on the copies will not see it;
    // its code is still found among the notices.
    if (IsPeopleList(msgId) && extra != nullptr) {
      people.push_back({msgId, *result, *static_cast<const SdkExamUserListInfo*>(extra)});
    } else if (msgId == SDKMSG_GET_EXAM_TASK_LIST && extra != nullptr) {
      taskPages.push_back({*result, *static_cast<const SdkExamTaskPage*>(extra)});
    } else if (msgId == SDKMSG_GET_EXAM_TEMPLATE_DETAILS && extra != nullptr) {
      templateDetails.push_back(*static_cast<const SdkExamTemplateDetail*>(extra));
    } else if (msgId == SDKMSG_GET_EXAM_TEMPLATE_ALL && extra != nullptr) {
      allTemplates.push_back(*static_cast<const SdkExamPageInfo*>(extra));
    } else if (msgId == SDKMSG_GET_STORE_EXAM_PAGE2 && extra != nullptr) {
      pages.push_back(*static_cast<const SdkStoreExamPage*>(extra));
    } else if (msgId == SDKMSG_GET_EXAM_DETAILS_2 && extra != nullptr) {
      details.push_back({*result, *static_cast<const SdkStoreExamDetail*>(extra)});
    } else if ((msgId == SDKMSG_GET_EXAM_TASK2 || msgId == SDKMSG_GET_EXAM_TASK3) && extra != nullptr) {
      storeTasks.push_back(*static_cast<const SdkExamPageInfo*>(extra));
    }
  }
  // The plain record bytes are what the recording host keeps.
  const bool holdsObjects =
      IsPeopleList(msgId) || msgId == SDKMSG_GET_EXAM_TASK_LIST || msgId == SDKMSG_GET_EXAM_DETAILS_2 ||
      msgId == SDKMSG_GET_STORE_EXAM_PAGE2 || msgId == SDKMSG_GET_EXAM_TEMPLATE_DETAILS ||
      msgId == SDKMSG_GET_EXAM_TEMPLATE_ALL;
  // For the ids listed above the payload is withheld, because the raw bytes of a record with
  // strings and lists hold pointers that mean nothing once the callback has returned.
  return RecordingHost::Callback(msgId, data, holdsObjects ? nullptr : extra, dataSize, extraSize);
}

// The getters return the list by value under the lock, so a caller can go through it while further
// notices arrive.
std::vector<CopiedPeople> InspectionHost::People() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return people;
}

std::vector<CopiedTaskPage> InspectionHost::TaskPages() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return taskPages;
}

std::vector<SdkExamPageInfo> InspectionHost::StoreTasks() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return storeTasks;
}

std::vector<CopiedDetail> InspectionHost::Details() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return details;
}

std::vector<SdkStoreExamPage> InspectionHost::Pages() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return pages;
}

std::vector<SdkExamTemplateDetail> InspectionHost::TemplateDetails() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return templateDetails;
}

std::vector<SdkExamPageInfo> InspectionHost::AllTemplates() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  return allTemplates;
}

void InspectionHost::Clear() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  templateDetails.clear();
  allTemplates.clear();
  pages.clear();
  details.clear();
  people.clear();
  taskPages.clear();
  storeTasks.clear();
}

// Used by the initializer of sim_, so it runs while the fixture is being constructed, before
// SetUp; being static, it needs no finished object.
cloudsim::Options InspectionTest::Options() { return cloudsim::testing::PlainSmallWorld(); }

void InspectionTest::SetUp() {
  // The base goes first because the lines below use the manager it provides.
  HeldPoolTest::SetUp();
  // Emptied before the callback is registered, so that nothing copied for this test is wiped.
  InspectionHost::Clear();
  Sdk_SetNotify(&InspectionHost::Callback);
  // A fatal failure in SetUp makes the test framework skip the test body, so no test runs without
  // a simulator or a token.
  ASSERT_TRUE(sim_.Start(&error_)) << error_;
  manager_->AddDomain(4, sim_.BaseUrl(4));
  manager_->AddDomain(14, sim_.BaseUrl(14));
  const std::string token = sim_.SignIn("13800000001");
  ASSERT_FALSE(token.empty());
  manager_->SetToken(token);
}

void InspectionTest::TearDown() {
  // The simulator is stopped last, so requests still under way while the base winds down have
  // something to answer them.
  HeldPoolTest::TearDown();
  sim_.Stop();
}

// Filters a snapshot of the whole test so far, so counts grow over a test and an index stays with
// the same notice.
std::vector<RecordedNotice> InspectionTest::NoticesOf(int msgId) {
  std::vector<RecordedNotice> out;
  for (const RecordedNotice& notice : host_.Notices()) {
    if (notice.msgId == msgId) out.push_back(notice);
  }
  return out;
}

bool InspectionTest::WaitFor(int msgId, int timeoutMs) {
  // Satisfied by any notice of this id since the test began. A test that repeats a request must
  // wait for a higher count instead.
  const bool arrived = vextest::WaitUntil([&] { return !NoticesOf(msgId).empty(); }, timeoutMs);
  // A request reports nothing after its last notice; give a wrongly
  // repeated one the chance to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return arrived;
}

// Paths are looked up per service, so a request sent to another one is found only when its number
// is given.
std::vector<cloudsim::JournalEntry> InspectionTest::Sent(const char* path, int service) {
  return sim_.JournalFor(service, path);
}
