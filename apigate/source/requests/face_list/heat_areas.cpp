// Commands 2133-2138: the heat-map cameras of a store and, for one camera
// named by its serial, its heat areas, its background picture (read and
// taken anew), the people counted in each area and a day's heat map.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "apigate/face_list_api.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/face_list/face_list_commands.h"
#include "requests/face_list/face_steps.h"
#include "vexor/base/text.h"

namespace {

// Asks the web service about a store's heat-map cameras and about single cameras, and hands the
// answers back as fixed records. A handler builds its address or form and sends it through
// SendOrReportFailure, going no further when that returns false. Otherwise it parses the answer
// into local records and reports through facesteps. List handlers collect their records first,
// send them one by one as items, and then send the closing result. The four reads by serial check
// for an empty serial only after sending, and then give a result code instead of parsing. The
// handlers share no state.
constexpr int32_t kHotDefaultStep = 5;
// Result code of the reads by serial when the serial is empty. It is set in place of parsing, so
// such a request ends with this code and no data even though the service answered.
constexpr int32_t kHotNoSerial = 3;

// base + path + token, then "&sn=<serial>&av=1&platform=pc" when a serial
// block came (an empty serial gives an empty value).
RequestUrl HotSerialUrl(const char* path, const void* serialBlock) {
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, path);
  if (serialBlock != nullptr) url.Key("sn", facesteps::BlockText(serialBlock)).Key("av", 1).RawKey("platform", "pc");
  return url;
}

// The elements of "data" that are not null.
template <typename Fill>
void EachHotElement(const Json::Value& root, Fill fill) {
  // This is a reference into root, and fill receives references to its elements. They last only as
  // long as the caller's root, so the handlers copy what they need into records of their own.
  const Json::Value& data = Member(root, "data");
  for (Json::ArrayIndex i = 0; i < facesteps::Count(data); ++i) {
    if (!data[i].isNull()) fill(data[i]);
  }
}

// A count sent as a decimal text or as a JSON unsigned integer.
int32_t HotCount(const Json::Value& element, const char* key) {
  const Json::Value& value = Member(element, key);
  return value.isString() ? TextNumber(value) : static_cast<int32_t>(JsonUnsigned(value));
}

// The outline of an area keeps at most the record's points.
bool FillHotArea(const Json::Value& element, SdkHotAreaItem& area) {
  const Json::Value& outline = Member(element, "pointarea_coordinate");
  const Json::ArrayIndex points = facesteps::Count(outline);
  // An area without an outline is refused before any field is written, and the false return keeps
  // OnGetHotAreaReq from listing it.
  if (points == 0) return false;
  CopyJsonText(Member(element, "sn"), area.sn);
  area.id = facesteps::Number(element, "id");
  CopyJsonText(Member(element, "pointarea_name"), area.pointarea_name);
  // The limit is applied before the count is narrowed to a signed number. An outline three points
  // over the limit keeps its first kHotAreaMaxPoints points, and the loop below can then index the
  // record's array by point_count.
  area.point_count = static_cast<int32_t>(points < kHotAreaMaxPoints ? points : kHotAreaMaxPoints);
  for (int32_t i = 0; i < area.point_count; ++i) {
    const Json::Value& point = outline[static_cast<Json::ArrayIndex>(i)];
    // Coordinates are stored in 16 bits, so a value must stay within 0 to 65535 to survive the
    // cast: 1920 stays 1920, while 70000 would become 4464.
    area.points[i].x = static_cast<uint16_t>(JsonUnsigned(Member(point, "x")));
    area.points[i].y = static_cast<uint16_t>(JsonUnsigned(Member(point, "y")));
  }
  return true;
}

}  // namespace

void OnGetHotDeviceReq(CFaceListInterface& self, void* param1, void*) {
  const int32_t storeId = IntParam(param1);
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, "/hotarea/device/getall");
  url.Key("store_id", storeId).Key("av", 1).RawKey("platform", "pc");
  std::string answer;
  // The store id goes along with the call, so a failure report can carry it too.
  if (!SendOrReportFailure(self, SDKMSG_GET_HOT_DEVICE, WebCall::Get("[OnGetHotDeviceReq]", url.Text()), answer,
                           storeId)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  std::vector<SdkHotDeviceItem> cameras;
  if (facesteps::ReadFaceAnswer("[ParseHotDeviceResponse]", answer, result, root)) {
    EachHotElement(root, [&](const Json::Value& element) {
      SdkHotDeviceItem camera{};
      CopyJsonText(Member(element, "sn"), camera.sn);
      camera.device_auto_id = facesteps::Number(element, "device_auto_id");
      // The store id is the one asked for, not one read from the answer.
      camera.store_id = storeId;
      camera.nvr_id = facesteps::Number(element, "nvr_id");
      camera.nvr_channel_id = facesteps::Number(element, "nvr_channel_id");
      cameras.push_back(camera);
    });
  }
  // Items go out before the closing result, so a receiver that gets the result has already been
  // sent the whole list. When the answer could not be used the list is empty and only the result
  // goes out.
  for (const SdkHotDeviceItem& camera : cameras) facesteps::NotifyItem(self, SDKMSG_GET_HOT_DEVICE_ITEM, camera);
  facesteps::Notify(self, SDKMSG_GET_HOT_DEVICE, result);
}

void OnGetHotAreaReq(CFaceListInterface& self, void* param1, void*) {
  std::string answer;
  const WebCall call = WebCall::Get("[OnGetHotAreaReq]", HotSerialUrl("/hotarea/setting/getpointarea", param1).Text());
  if (!SendOrReportFailure(self, SDKMSG_GET_HOT_AREA, call, answer)) return;
  // The serial is read from the block again because HotSerialUrl keeps its own reading to itself.
  // It decides below whether the answer is parsed, and it accompanies a successful result.
  const std::string serial = facesteps::BlockText(param1);
  SdkResult result{};
  Json::Value root;
  std::vector<SdkHotAreaItem> areas;
  if (serial.empty()) {
    result.nCode = kHotNoSerial;
  } else if (facesteps::ReadFaceAnswer("[ParseHotAreaResponse]", answer, result, root)) {
    EachHotElement(root, [&](const Json::Value& element) {
      SdkHotAreaItem area{};
      if (FillHotArea(element, area)) areas.push_back(area);
    });
  }
  for (const SdkHotAreaItem& area : areas) facesteps::NotifyItem(self, SDKMSG_GET_HOT_AREA_ITEM, area);
  // Success sends the serial as text with the result, which tells the receiver which camera the
  // areas belong to even when none was listed. Any other code goes out without it.
  if (result.nCode == 0) return facesteps::NotifyText(self, SDKMSG_GET_HOT_AREA, result, serial);
  facesteps::Notify(self, SDKMSG_GET_HOT_AREA, result);
}

void OnGetHotBkReq(CFaceListInterface& self, void* param1, void*) {
  std::string answer;
  const WebCall call = WebCall::Get("[OnGetHotBkReq]", HotSerialUrl("/hotarea/setting/getbackimage", param1).Text());
  if (!SendOrReportFailure(self, SDKMSG_GET_HOT_BK, call, answer)) return;
  const std::string serial = facesteps::BlockText(param1);
  SdkResult result{};
  SdkHotBkInfo picture{};
  Json::Value root;
  if (serial.empty()) {
    result.nCode = kHotNoSerial;
  } else if (facesteps::ReadFaceAnswer("[ParseHotBkResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // The serial and the size are filled in only when data came. A record with an empty serial
    // therefore means that no picture information was read.
    if (!data.isNull()) {
      vexbase::CopyToField(serial, picture.sn, sizeof(picture.sn));
      picture.back_img_width = facesteps::Number(data, "back_img_width");
      picture.back_img_height = facesteps::Number(data, "back_img_height");
    }
  }
  // The record is sent whatever the result, still zeroed when nothing was read, so nCode has to be
  // looked at before the width and height.
  facesteps::Notify(self, SDKMSG_GET_HOT_BK, result, &picture, sizeof(picture));
}

void OnSetHotBkReq(CFaceListInterface& self, void* param1, void* param2) {
  FormBody body(true);
  if (param1 != nullptr) body.Key("sn", facesteps::BlockText(param1));
  WebCall call = WebCall::Post(
      "[OnSetHotBkReq]", facesteps::FaceUrl(kServiceWebsite, "/hotarea/setting/setbackimage", 1).Text(), body.Text());
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_SET_HOT_BK, call, answer)) return;
  // Taken once the service has answered, this time becomes part of the picture's file name below.
  const auto readAt = static_cast<int64_t>(std::time(nullptr));
  SdkResult result{};
  SdkHotDeviceMarkInfo mark{};
  // The id comes from the caller and is set before parsing, so it is returned with an unusable
  // answer as well. The file name needs it too.
  mark.id = IntParam(param2);
  Json::Value root;
  if (facesteps::ReadFaceAnswer("[ParseSetHotBkResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    if (!data.isNull()) {
      mark.back_img_width = static_cast<int32_t>(JsonUnsigned(Member(data, "back_img_width")));
      mark.back_img_height = static_cast<int32_t>(JsonUnsigned(Member(data, "back_img_height")));
      CopyJsonText(Member(data, "back_img"), mark.back_img);
      // For id 12 read at second 1700000000 the name is hot_12_1700000000.jpg. Pictures taken for
      // the same id in different seconds thus get different names.
      std::snprintf(mark.file_name, sizeof(mark.file_name), "hot_%d_%lld.jpg", mark.id, static_cast<long long>(readAt));
    }
  }
  facesteps::Notify(self, SDKMSG_SET_HOT_BK, result, &mark, sizeof(mark));
}

void OnGetHotKeliuReq(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetHotKeliuReq]";
  SdkHotKeliuParam request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_GET_HOT_KELIU);
  // Only a step of 0 is replaced, here by 5; any other value is sent as the caller gave it.
  if (request.step == 0) request.step = kHotDefaultStep;
  const std::string serial = vexbase::FieldText(request.sn);
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, "/hotarea/analyze/getpeoplecount");
  url.Key("step", request.step);
  // A time of 0 means no bound, and its key is left out. The two bounds are independent: a start
  // time with an end time of 0 sends start_time alone.
  if (request.start_time != 0) url.Key("start_time", facesteps::DayStart(request.start_time));
  if (request.end_time != 0) url.Key("end_time", facesteps::DayEnd(request.end_time));
  if (!serial.empty()) url.Key("sn", serial);
  url.Key("av", 1).RawKey("platform", "pc");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_HOT_KELIU, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  std::vector<SdkHotKeliuItem> counts;
  if (serial.empty()) {
    result.nCode = kHotNoSerial;
  } else if (facesteps::ReadFaceAnswer("[ParseHotKeliuResponse]", answer, result, root)) {
    EachHotElement(root, [&](const Json::Value& element) {
      SdkHotKeliuItem count{};
      // The serial is copied from the request into each count, so every item names its camera by
      // itself.
      vexbase::CopyToField(serial, count.sn, sizeof(count.sn));
      count.area_id = facesteps::Number(element, "area_id");
      CopyJsonText(Member(element, "area_name"), count.area_name);
      // The three figures go through HotCount because they may arrive either as texts or as
      // numbers: "12" and 12 both give 12.
      count.keliu_count = HotCount(element, "keliu_count");
      count.stop_count = HotCount(element, "stop_count");
      count.stop_time = HotCount(element, "stop_time");
      counts.push_back(count);
    });
  }
  for (const SdkHotKeliuItem& count : counts) facesteps::NotifyItem(self, SDKMSG_GET_HOT_KELIU_ITEM, count);
  facesteps::Notify(self, SDKMSG_GET_HOT_KELIU, result);
}

void OnGetHotPicReq(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetHotPicReq]";
  SdkHotPicParam request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_GET_HOT_PIC);
  const std::string serial = vexbase::FieldText(request.sn);
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, "/hotarea/analyze/gethotmap");
  // Both bounds are derived from start_time, so the map covers the one day that time falls in.
  // With a start time of 0 neither bound is sent.
  if (request.start_time != 0) {
    url.Key("start_time", facesteps::DayStart(request.start_time));
    url.Key("end_time", facesteps::DayEnd(request.start_time));
  }
  if (!serial.empty()) url.Key("sn", serial);
  url.Key("av", 1).RawKey("platform", "pc");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_HOT_PIC, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  SdkHotPicInfo picture{};
  Json::Value root;
  if (serial.empty()) {
    result.nCode = kHotNoSerial;
  } else if (facesteps::ReadFaceAnswer("[ParseHotPicResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // Without a url the record stays zeroed, the caller's tag included. The tag is returned only
    // together with a picture address, so it cannot be used to match a failed answer to its
    // request.
    if (facesteps::Has(data, "url")) {
      vexbase::CopyToField(serial, picture.sn, sizeof(picture.sn));
      CopyJsonText(Member(data, "url"), picture.url);
      picture.tag = request.tag;
    }
  }
  facesteps::Notify(self, SDKMSG_GET_HOT_PIC, result, &picture, sizeof(picture));
}
