#pragma once
// The inspection tests' fixture: the real manager and pool against the
// in-process simulator over the small world, signed in as its owner, and a
// host that copies the list records (which hold text objects and lists)
// member by member while the callback runs.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "cloudsim/simulator.h"
#include "held_pool.h"
#include "vexor/testsupport/temp_dir.h"

struct CopiedPeople {
  int msgId = 0;
  SdkResult result{};
  SdkExamUserListInfo list;
};

struct CopiedTaskPage {
  SdkResult result{};
  SdkExamTaskPage page;
};

struct CopiedDetail {
  SdkResult result{};
  SdkStoreExamDetail detail;
};

class InspectionHost {
 public:
  static std::vector<CopiedDetail> Details();
  static std::vector<SdkStoreExamPage> Pages();
  static std::vector<SdkExamTemplateDetail> TemplateDetails();
  static std::vector<SdkExamPageInfo> AllTemplates();
  static int Callback(int msgId, void* data, void* extra, int dataSize, int extraSize);
  static std::vector<CopiedPeople> People();
  static std::vector<CopiedTaskPage> TaskPages();
  static std::vector<SdkExamPageInfo> StoreTasks();
  static void Clear();
};

class InspectionTest : public HeldPoolTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The notices of one id, in arrival order.
  std::vector<RecordedNotice> NoticesOf(int msgId);
  // Waits until a notice of `msgId` arrived, then a little for stragglers.
  bool WaitFor(int msgId, int timeoutMs = 5000);
  // Bodies (or queries) the simulator received on an examine path.
  std::vector<cloudsim::JournalEntry> Sent(const char* path, int service = 4);

  cloudsim::Simulator sim_{Options()};
  std::string error_;

 private:
  static cloudsim::Options Options();
};
