#pragma once
// End-to-end fixture of the cash overlay requests: the store fixture's
// simulator (small world with its "cash" part: POS devices 8101, 8102 of
// store 301 and 8201 of store 302, bindings 8101 -> 7003/1 and 8201 ->
// 7002/1, five trades on 31 May and 1 June 2024, three loss cases) and
// session, with helpers to post a request and collect its notices.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "apigate/cash_overlay_api.h"
#include "stores/store_fixture.h"

inline constexpr int kPos = 7;

class CashFixture : public StoreFixture {
 protected:
  // Posts through `post` and returns every notice from it up to the first
  // `closingId`.
  std::vector<RecordedNotice> Run(const std::function<int()>& post, int closingId) {
    const size_t before = host_.Notices().size();
    EXPECT_EQ(post(), 0);
    std::vector<RecordedNotice> notices = Until(closingId, before);
    for (size_t i = 0; i < notices.size(); ++i) {
      if (notices[i].msgId == closingId) return std::vector<RecordedNotice>(notices.begin(), notices.begin() + i + 1);
    }
    return notices;
  }

  // The last request to a path; a default one when none came.
  cloudsim::Request LastSent(int service, const char* path) {
    const auto sent = Sent(service, path);
    return sent.empty() ? cloudsim::Request{} : sent.back().request;
  }

  // Every request to the service of `path` is refused from now on.
  void Unreachable(int service, const char* method, const char* path) {
    sim_->InjectFault(cloudsim::RouteKey{service, method, path}, cloudsim::Fault::Refuse());
  }

  // Local midnight of a day, as the client gives a range's start.
  static int32_t LocalMidnight(int year, int month, int day) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    return static_cast<int32_t>(mktime(&local));
  }

  static std::string TextOf(const SdkResult& result) { return result.achReserved; }

  // The records of the notices of one id: their data, or their extra
  // records with `fromExtra`.
  template <typename T>
  static std::vector<T> Records(const std::vector<RecordedNotice>& notices, int msgId, bool fromExtra) {
    std::vector<T> out;
    for (const RecordedNotice& n : OfId(notices, msgId)) out.push_back(Record<T>(fromExtra ? n.extra : n.data));
    return out;
  }
  static std::vector<TradeInfo> Trades(const std::vector<RecordedNotice>& notices) {
    return Records<TradeInfo>(notices, SDKMSG_GET_TRADE_LIST2, true);
  }
  static std::vector<SdkCashExceptItem> ExceptItems(const std::vector<RecordedNotice>& notices) {
    return Records<SdkCashExceptItem>(notices, SDKMSG_GET_CASH_EXCEPT_LIST_ITEM, false);
  }
};
