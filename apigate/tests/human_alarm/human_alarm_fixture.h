#pragma once
// End-to-end fixture of the human-alarm requests: the duty fixture's
// simulator and session, with readers for the family's result blocks (a
// head followed by flat records) and a user text with everything that used
// to end or split a value.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "apigate/human_alarm_api.h"
#include "store_keep/duty_fixture.h"

// Blanks, quotation marks, '&', '#', '+', '%' and CJK.
inline const std::string kHumanUserText = "Nord \"Eins\" & #1 +50% 北店";

class HumanAlarmFixture : public DutyFixture {
 protected:
  // The last notice of `msgId` among `notices`.
  static RecordedNotice Last(const std::vector<RecordedNotice>& notices, int msgId) {
    const std::vector<RecordedNotice> of = OfId(notices, msgId);
    EXPECT_FALSE(of.empty()) << "no result " << msgId;
    return of.empty() ? RecordedNotice{} : of.back();
  }

  // Runs one request to its result. The manager stays (no drain), so the
  // lists and maps the request left in it can be read.
  RecordedNotice RunOne(const std::function<int()>& post, int msgId) {
    const size_t before = host_.Notices().size();
    EXPECT_EQ(post(), 0);
    EXPECT_TRUE(vextest::WaitUntil([&] { return !OfId(Since(before), msgId).empty(); })) << "no result " << msgId;
    return Last(Since(before), msgId);
  }

  // The head of a result block and the `Record`s after it; fails the test
  // when the block's size does not match the head's count.
  template <typename Head, typename Record>
  static std::vector<Record> Records(const std::vector<uint8_t>& block, Head* head, size_t count) {
    std::vector<Record> records(count);
    EXPECT_EQ(block.size(), sizeof(Head) + count * sizeof(Record));
    if (block.size() != sizeof(Head) + count * sizeof(Record)) return {};
    std::memcpy(head, block.data(), sizeof(Head));
    if (count != 0) std::memcpy(records.data(), block.data() + sizeof(Head), count * sizeof(Record));
    return records;
  }

  // The records of a paged list result.
  template <typename Record>
  static std::vector<Record> Page(const RecordedNotice& notice, SdkPageHeader* header = nullptr) {
    SdkPageHeader head{};
    EXPECT_GE(notice.extra.size(), sizeof(head));
    if (notice.extra.size() < sizeof(head)) return {};
    std::memcpy(&head, notice.extra.data(), sizeof(head));
    if (header != nullptr) *header = head;
    return Records<SdkPageHeader, Record>(notice.extra, &head, static_cast<size_t>(head.count));
  }

  // Seconds since 1970 of a local date and time.
  static int32_t LocalSeconds(int year, int month, int day, int hour = 12) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_isdst = -1;
    return static_cast<int32_t>(mktime(&local));
  }

  void InjectFault(const char* method, const char* path, cloudsim::Fault fault) {
    sim_->InjectFault(cloudsim::RouteKey{kBase, method, path}, fault);
  }
};
