// The alarm pictures of a plan (2053): pages of nine along the service's
// cursor, from the caller's start cursor, at most the caller's number of
// pages. Each page is reported as a result and the page record; a page
// without alarms, a page without a next cursor, a cursor already followed
// or a failure ends the run.
#include <algorithm>
#include <set>
#include <string>

#include "apigate/store_keep_api.h"
#include "core/interface_classes.h"
#include "core/param_block.h"
#include "requests/store_keep/store_keep_commands.h"
#include "requests/store_keep/store_keep_steps.h"

namespace {

constexpr char kPagerTag[] = "[GetMotionListNewReq]";
constexpr char kPagerParser[] = "[ParseGetMotionListResponse]";
constexpr int kMotionPageCount = 9;
// However many pages a caller asks for, one request follows at most these.
constexpr int kMaxMotionPages = 200;
constexpr size_t kMaxCursorBytes = 128;
// Marks a page as the last one in the record handed to the caller.
constexpr int32_t kNoNextCursor = -1;

SdkMotionInfo ReadMotion(const Json::Value& item) {
  SdkMotionInfo motion{};
  CopyJsonText(Member(item, "create_time"), motion.achCreateTime);
  CopyJsonText(Member(item, "last_update_time"), motion.achLastUpdateTime);
  CopyJsonText(Member(item, "screenshot_time"), motion.achScreenshotTime);
  CopyJsonText(Member(item, "pic_upload_time"), motion.achPicUploadTime);
  motion.nId = TextNumber(Member(item, "id"));
  motion.nBAutoId = TextNumber(Member(item, "b_auto_id"));
  motion.nPlanId = TextNumber(Member(item, "plan_id"));
  motion.nStoreId = TextNumber(Member(item, "store_id"));
  motion.nPropertyId = TextNumber(Member(item, "property_id"));
  motion.nDeviceAutoId = TextNumber(Member(item, "device_auto_id"));
  motion.nChannelId = TextNumber(Member(item, "channel_id"));
  motion.nPicId = TextNumber(Member(item, "pic_id"));
  CopyJsonText(Member(item, "pic_url"), motion.achPicUrl);
  CopyJsonText(Member(item, "alias"), motion.achAlias);
  return motion;
}

// The array has one byte beyond the cursor limit for the closing NUL.
std::string CursorText(const Json::Value& cursor) {
  char text[kMaxCursorBytes + 1] = {};
  CopyJsonText(cursor, text);
  return text;
}

// Follows the cursor chain of one plan. Each pass fetches and reports one page, then moves cursor_
// on; the caller repeats NextPage until it returns false.
class MotionPager {
 public:
  MotionPager(CStoreKeepInterface& self, const SdkMotionListParam& param)
      : self_(self), planId_(param.nPlanId), pageIndex_(param.nPageIndex),
        cursor_(std::to_string(param.nStartCursor)) {
    // The start cursor counts as followed, so a service that leads back to it ends the run too.
    followed_.insert(cursor_);
  }

  // One pass; false when the run ends with it.
  bool NextPage() {
    RequestUrl url = PlanUrl("/plan/alarm/cursor");
    url.Key("plan_id", planId_).Key("count", kMotionPageCount);
    // A start cursor of 0 is sent as no cursor at all.
    if (!cursor_.empty() && cursor_[0] != '0') url.Key("cursor", cursor_);
    std::string answer;
    if (!SendOrMarkFailure(WebCall::Get(kPagerTag, url.Text()), answer, result_)) {
      result_.nExtra = planId_;
      return Report(SDKMSG_GET_MOTION_LIST);
    }
    Json::Value root;
    const AnswerEnvelope envelope = ReadPlanAnswer(kPagerParser, answer, result_, root);
    // Set anew on each pass, after the answer is read, so every message names the plan.
    result_.nExtra = planId_;
    if (!envelope.parsed || result_.nCode != 0) return Report(SDKMSG_GET_MOTION_LIST);
    const Json::Value& data = Member(root, "data");
    const Json::Value& items = Member(data, "items");
    // Only an empty page sends this closing message. A run that ends on a missing next cursor, a
    // repeated cursor or the page limit sends none.
    if (!items.isArray() || items.empty()) return Report(SDKMSG_GET_MOTION_LIST3);
    SdkMotionPage page;
    page.nPlanId = planId_;
    // Counts up from the caller's index, and only for pages with alarms: from 1 the pages are 1,
    // 2, 3.
    page.nPageIndex = pageIndex_++;
    // Must be read before cursor_ moves on below, as it names the cursor this page was fetched
    // with.
    page.nCursor = TextNumber(Json::Value(cursor_));
    for (const Json::Value& item : items) page.items.push_back(ReadMotion(item));
    const Json::Value& next = Member(data, "next_cursor");
    page.nNextCursor = next.isNull() ? kNoNextCursor : TextNumber(next);
    // The page is reported before the next cursor is judged, so the last page of a run is
    // delivered as well.
    NotifyPlanResult(self_, SDKMSG_GET_MOTION_LIST, result_);
    self_.Notify(SDKMSG_GET_MOTION_LIST2, &result_, &page, sizeof(result_), sizeof(SdkMotionInfo));
    if (page.nNextCursor == kNoNextCursor) return false;
    cursor_ = CursorText(next);
    // The insertion fails for a cursor already in the set. From start 0, with next cursors 40 and
    // then 40 again, the second page is reported and the run ends instead of looping.
    return followed_.insert(cursor_).second;
  }

 private:
  // Returns false so that NextPage can report and end the run in one statement.
  bool Report(int msgId) {
    NotifyPlanResult(self_, msgId, result_);
    return false;
  }

  CStoreKeepInterface& self_;
  const int32_t planId_;
  int32_t pageIndex_;
  std::string cursor_;
  std::set<std::string> followed_;
  SdkResult result_{};
};

}  // namespace

void OnGetMotionListReq(CStoreKeepInterface& self, void* param1, void*) {
  SdkMotionListParam param{};
  if (!ReadParamRecord(param1, &param)) return RefuseWithoutRecord(self, kPagerTag, SDKMSG_GET_MOTION_LIST);
  MotionPager pager(self, param);
  // A request for 500 pages is cut to 200. For 0 or a negative number the loop does not run, and
  // nothing is fetched or reported.
  const int pages = std::min(param.nMaxPages, kMaxMotionPages);
  for (int pass = 0; pass < pages; ++pass) {
    if (!pager.NextPage()) return;
  }
}
