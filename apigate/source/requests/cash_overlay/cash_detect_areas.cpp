// Human-detection areas of a camera channel on the standard service: the
// read of one area (type 38), the add, update or delete of one area (38),
// and the add or update of several areas that share one outline (39). The
// service counts y from the bottom of a 1000-high picture, the client from
// the top.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/web_log.h"
#include "requests/cash_overlay/cash_setting_record.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace cashareas {

using cashsetting::AreaPoint;
using cashsetting::SettingRequest;

// Subtracting y from this height is its own inverse, so the same step turns client values into
// service values and back, and applying it twice undoes it.
constexpr int kFlipHeight = 1000;
// Counts as a delete only together with a nonzero area id and no points; AreaCall checks all
// three.
constexpr int kDeleteEffect = 3;
constexpr char kAnswerTag[] = "[ParseHumanDetectGetResponse]";
constexpr char kSendTag[] = "[OnGetHumanDetectAreaReq]";

// One area's write, as the single and the batch write send it.
struct AreaWrite {
  // 0 marks an area the service does not know yet; AreaCall then adds it.
  int32_t areaId;
  int32_t effect;
  int32_t width;
  int32_t height;
  int32_t pointCount;
  // Borrowed from the request's record, not copied, so the record must stay alive and unchanged
  // until the body is built.
  const AreaPoint* points;
  std::string pType;
};

// The count comes from the client and drives loops over a fixed array, so a negative one becomes 0
// and a large one the array's limit.
int32_t BoundedPoints(int32_t count) { return std::clamp(count, 0, cashsetting::kMaxAreaPoints); }

// Builds the JSON text by hand: two points (10, 20) and (30, 40) give
// [{"x":10,"y":20},{"x":30,"y":40}], and no points give []. The count must already be bounded.
std::string Coordinates(const AreaWrite& area) {
  std::string text = "[";
  for (int32_t i = 0; i < area.pointCount; ++i) {
    char point[48] = {};
    // Even two full-length 32-bit numbers with the comma and the keys take 34 characters, so the
    // text is not cut.
    std::snprintf(point, sizeof(point), "%s{\"x\":%d,\"y\":%d}", i == 0 ? "" : ",", area.points[i].x,
                  area.points[i].y);
    text += point;
  }
  return text + "]";
}

// The id, the effect and the point count choose the request together. Id 0 adds, whatever the
// effect; id 7 with effect 3 and no points deletes; id 7 with effect 3 and four points is still an
// update. A delete goes out as a GET with only the id, the other two as a POST with the whole
// form.
WebCall AreaCall(const char* tag, const SettingRequest& work, const AreaWrite& area) {
  const bool removes = area.areaId != 0 && area.effect == kDeleteEffect && area.pointCount == 0;
  const char* path = area.areaId == 0 ? "/hot_area/setting/add"
                     : removes        ? "/hot_area/setting/delete"
                                      : "/hot_area/setting/update";
  RequestUrl url(kServiceStandard, path);
  url.Standard(1);
  WebCall call;
  if (removes) {
    url.Key("id", area.areaId);
    call = WebCall::Get(tag, url.Text());
  } else {
    FormBody body(true);
    if (area.areaId != 0) body.Key("id", area.areaId);
    body.Key("p_type", area.pType);
    // Zero stands for "not given" here and in the two lines below, so the key is left out instead
    // of being sent as 0.
    if (area.effect != 0) body.Key("is_effect", area.effect);
    if (work.deviceAutoId != 0) body.Key("device_auto_id", work.deviceAutoId);
    if (work.channelId != 0) body.Key("channel_id", work.channelId);
    char resolution[96] = {};
    // Both sizes go out as quoted texts inside the JSON, matching the read, which takes them
    // through TextNumber.
    std::snprintf(resolution, sizeof(resolution), "{\"width\":\"%d\",\"height\":\"%d\"}", area.width, area.height);
    body.Key("resolution", resolution);
    // Without points the key is missing altogether; an empty "[]" is not sent.
    if (area.pointCount >= 1) body.Key("coordinate", Coordinates(area));
    call = WebCall::Post(tag, url.Text(), body.Text());
  }
  call.bodySeparator = "[post]=";
  call.logLimit = 1000;
  // SendAreaWrite writes its own line for a failed send, so the call itself is told to write none.
  call.failureLine = SendFailureLine::None;
  return call;
}

// The answer of a write: accepted or not, and the new area's id when the
// answer names one.
struct WriteAnswer {
  bool accepted = false;
  bool hasData = false;
  int32_t newId = 0;
};

// Looks at "data" even when the answer is a refusal, so callers must test `accepted` before they
// use the other two fields.
WriteAnswer ReadWriteAnswer(const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  WriteAnswer read;
  read.accepted = cashsteps::ReadCashAnswer(kAnswerTag, answer, result, root, false).ok();
  const Json::Value& data = Member(root, "data");
  read.hasData = !data.isNull();
  read.newId = TextNumber(Member(data, "id"));
  return read;
}

// Sends one write; false when it could not be sent (the answer is then
// not read).
bool SendAreaWrite(const WebCall& call, std::string& answer) {
  if (SendRequest(call, answer)) return true;
  WEB_LOG_ERROR("%s request send failed,please check up network", kSendTag);
  return false;
}

// The area id after an accepted write: a deleted area has none, a new one
// the id the service gave it.
int32_t IdAfterWrite(int32_t areaId, int32_t pointCount, const WriteAnswer& read) {
  if (areaId != 0) return pointCount == 0 ? 0 : areaId;
  return read.hasData ? read.newId : 0;
}

// Rewrites the record in place: y 250 becomes 750, and a second call would bring back 250. Call it
// once per record.
void FlipPoints(AreaPoint* points, int32_t count) {
  for (int32_t i = 0; i < count; ++i) points[i].y = static_cast<int16_t>(kFlipHeight - points[i].y);
}

// Takes only coordinates written as texts: "250" for y is stored as 750, while a value of another
// JSON type leaves the field as the request had it.
void ReadPoint(const Json::Value& element, AreaPoint& point) {
  const Json::Value& x = Member(element, "x");
  const Json::Value& y = Member(element, "y");
  if (x.isString()) point.x = static_cast<int16_t>(TextNumber(x));
  if (y.isString()) point.y = static_cast<int16_t>(kFlipHeight - TextNumber(y));
}

// Overwrites the request's own record with the answer, part by part; what the answer does not
// supply in the expected form can keep the request's value.
void ReadAreaData(const Json::Value& data, cashsetting::DetectArea& area) {
  const Json::Value& resolution = Member(data, "resolution");
  area.width = TextNumber(Member(resolution, "width"));
  area.height = TextNumber(Member(resolution, "height"));
  area.effect = TextNumber(Member(data, "is_effect"));
  const Json::Value& pType = Member(data, "p_type");
  // Only a list of exactly one type replaces the request's text; with none or several the type
  // asked for stays.
  if (pType.isArray() && pType.size() == 1) {
    const Json::Value& only = pType[0];
    std::memset(area.pType, 0, sizeof(area.pType));
    if (only.isIntegral()) {
      vexbase::CopyToField(JsonText(only), area.pType, sizeof(area.pType));
    } else {
      CopyJsonText(only, area.pType);
    }
  }
  const Json::Value& infos = Member(data, "area_coordinate_info");
  // Without coordinates the size and effect read above are kept, while area id, count and points
  // stay those of the request.
  if (!infos.isArray() || infos.empty()) return;
  const Json::Value& first = infos[0];
  area.areaId = TextNumber(Member(first, "id"));
  const Json::Value& points = Member(first, "area_coordinate");
  // Bounded before the loop, since the service may name more points than the record has room for.
  // Only the first coordinate entry is read.
  area.pointCount = static_cast<int32_t>(cashsteps::BoundedSize(points, cashsetting::kMaxAreaPoints));
  for (int32_t i = 0; i < area.pointCount; ++i) ReadPoint(points[static_cast<Json::ArrayIndex>(i)], area.points[i]);
}

}  // namespace cashareas

bool OnGetHumanDetectAreaReq(cashsetting::SettingRequest& work) {
  using namespace cashareas;
  cashsetting::DetectArea& area = work.area;
  RequestUrl url(kServiceStandard, "/hot_area/setting/get_by_sn");
  url.Standard(1);
  // Ids that are 0 and an empty type are left out of the query, so it is narrowed only by what the
  // client filled in.
  if (work.deviceAutoId != 0) url.Key("device_auto_id", work.deviceAutoId);
  if (work.bAutoId != 0) url.Key("b_auto_id", work.bAutoId);
  if (work.channelId != 0) url.Key("channel_id", work.channelId);
  const std::string pType = vexbase::FieldText(area.pType);
  if (!pType.empty()) url.Key("p_type", pType);
  WebCall call = WebCall::Get(kSendTag, url.Text());
  call.failureLine = SendFailureLine::SendFailed;
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  SdkResult result{};
  Json::Value root;
  if (!cashsteps::ReadCashAnswer(kAnswerTag, answer, result, root, false).ok()) return false;
  const Json::Value& data = Member(root, "data");
  // An answer without data is a success too; the record then goes back as it came.
  if (!cashsteps::IsEmptyData(data)) ReadAreaData(data, area);
  return true;
}

bool OnSetHumanDetectAreaReq(cashsetting::SettingRequest& work) {
  using namespace cashareas;
  cashsetting::DetectArea& area = work.area;
  // The bounded count is stored back, so the write, the flip below and the record returned to the
  // client agree on it.
  area.pointCount = BoundedPoints(area.pointCount);
  const AreaWrite write{area.areaId,     area.effect, area.width,
                        area.height,     area.pointCount,
                        area.points,     vexbase::FieldText(area.pType)};
  std::string answer;
  if (!SendAreaWrite(AreaCall(kSendTag, work, write), answer)) return false;
  const WriteAnswer read = ReadWriteAnswer(answer);
  if (!read.accepted) return false;
  // A new area accepted without data keeps id 0, and its points stay as they were sent.
  if (area.areaId == 0 && !read.hasData) return true;
  area.areaId = IdAfterWrite(area.areaId, area.pointCount, read);
  // Runs after the write, because the points are sent as the record holds them; a failed or
  // refused write returns earlier and leaves them untouched.
  FlipPoints(area.points, area.pointCount);
  return true;
}

bool OnBatchSetHumanDetectAreaReq(cashsetting::SettingRequest& work) {
  using namespace cashareas;
  cashsetting::DetectAreaBatch& batch = work.batch;
  batch.pointCount = BoundedPoints(batch.pointCount);
  // The record holds 32 areas; a larger count is read as 32.
  const int32_t areas = std::clamp(batch.areaCount, 0, cashsetting::kMaxBatchAreas);
  // One refusal makes the whole batch report failure, though the remaining areas are still sent.
  // With three areas and the second refused, the third goes out, areaCount ends at 4 and the
  // result is false. The loop bound was fixed beforehand, so raising areaCount does not lengthen
  // the loop.
  bool allAccepted = true;
  for (int32_t i = 0; i < areas; ++i) {
    const AreaWrite write{batch.areaIds[i],  batch.effect, batch.width,
                          batch.height,      batch.pointCount,
                          batch.points,      vexbase::FieldText(batch.pTypes[i], sizeof(batch.pTypes[i]))};
    std::string answer;
    // Unlike a refusal, a failed send ends the batch at once; ids already updated by earlier
    // writes stay in the record.
    if (!SendAreaWrite(AreaCall("[OnBatchSetHumanDetectAreaReq]", work, write), answer)) return false;
    const WriteAnswer read = ReadWriteAnswer(answer);
    if (!read.accepted) {
      // The caller counts the refused areas past the ones it sent.
      ++batch.areaCount;
      allAccepted = false;
      continue;
    }
    // Stored per area, so the closing record shows the client the ids of the accepted writes.
    batch.areaIds[i] = IdAfterWrite(batch.areaIds[i], batch.pointCount, read);
  }
  return allAccepted;
}
