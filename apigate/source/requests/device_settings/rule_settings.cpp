// The analytics rules of a channel: the face rule and the customer-flow
// counting areas (one pair of endpoints of the base service), the
// passenger-flow lines (device commands) and the car-park rectangle (the
// vehicle-flow endpoints of the standard service).
#include <algorithm>

#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/web_request.h"

namespace {

// A count out of range, negative ones included, becomes the full kRulePoints and not 0. Only a
// real 0 gives an empty list.
int ClampPoints(int32_t count) { return count < 0 || count > kRulePoints ? kRulePoints : count; }

// "{"pos_x":x,"pos_y":y}" for each point, separated by ",".
std::string PointList(const SdkSettingPoint* points, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    out += "{\"pos_x\":" + DecimalText(points[i].pos_x) + ",\"pos_y\":" + DecimalText(points[i].pos_y) + "}";
  }
  return out;
}

// The points of a list into the record's points; the number stored.
int ReadPoints(DataReader& data, const Json::Value& list, SdkSettingPoint* points) {
  const Json::Value& entries = data.List(list);
  // The cap bounds the writes into points. A caller must pass an array of kRulePoints entries, or
  // check the list's length first as ReadLine does.
  const int count = std::min<int>(static_cast<int>(entries.size()), kRulePoints);
  for (int i = 0; i < count; ++i) {
    const Json::Value& point = data.Object(entries[i]);
    // Coordinates are kept in 16 signed bits, so they have to lie between -32768 and 32767 to
    // survive the cast.
    points[i].pos_x = static_cast<int16_t>(data.Int(Member(point, "pos_x")));
    points[i].pos_y = static_cast<int16_t>(data.Int(Member(point, "pos_y")));
  }
  return count;
}

// The face-rule endpoint's read of a channel (the face rule and the
// counting areas share it); the channel goes out counted from 1.
bool GetFaceRuleEndpoint(const char* tag, const SdkDeviceSettingParam& record, std::string& answer) {
  // Both readers of this endpoint get the same answer and pick different members from it.
  // dwChannelId goes out exactly as the record holds it; nothing is added here.
  RequestUrl url(kServiceBase, "/device/common/get_face_rule_req");
  url.Token().RawKey("platform", "pc").Key("device_auto_id", int64_t{record.dwDeviceAutoId})
      .Key("channel", int64_t{record.dwChannelId}).RawKey("sub_channel", "0");
  WebCall call = WebCall::Get(tag, url.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  return SendRequest(call, answer);
}

// A form write to one endpoint: 4 when it could not be sent, else 0 or
// `failure` by the write-answer check under `name`.
int PostWrite(const char* tag, std::string url, const std::string& body, const char* name, int failure,
              int sendFailure = kSettingCodePostTimeout) {
  LogRequestLine(tag, url);
  LogRequestLine(tag, body);
  WebCall call = WebCall::Post(tag, std::move(url), body);
  // The URL and the body were logged just above, so the call's own request logging is turned off
  // to avoid writing them twice.
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  // Not being sent and being refused stay apart: the first returns sendFailure, the second returns
  // failure after the answer has been checked.
  if (!SendRequest(call, answer)) return sendFailure;
  return ParseDeviceSettingResponse(name, answer) ? 0 : failure;
}

// The URL names no device or channel. Those travel in the form body, which is why the face rule
// and the counting areas can share it.
std::string FaceRuleWriteUrl() {
  RequestUrl url(kServiceBase, "/device/common/set_face_rule_req");
  url.Token().RawKey("platform", "pc");
  return url.Text();
}

std::string CarUrl(const char* path) {
  RequestUrl url(kServiceStandard, path);
  url.Token().RawKey("platform", "pc");
  return url.Text();
}

// The code envelope of the base and standard endpoints ("code" and
// "message"); false when the answer is not usable.
bool ReadRuleAnswer(const char* parserTag, const std::string& answer, RelayAnswer& out) {
  return ReadRelayAnswer(parserTag, answer, RelayEnvelope::Code, out);
}

// The stored point count comes from ReadPoints, so it matches the entries filled in point_list and
// never exceeds kRulePoints.
bool ReadFaceRule(DataReader& data, SdkDeviceSettingParam& record) {
  SdkSettingFaceRuleLayout& rule = record.faceRule;
  rule.face_rule_switch = data.Int("face_rule_switch");
  rule.nPointCount = ReadPoints(data, data.Member("point_list"), rule.point_list);
  const Json::Value& rect = data.Object(data.Member("inter_pupil_rect"));
  // When the reader gives null for the rectangle, its four values stay as the record had them
  // instead of being overwritten.
  if (!rect.isNull()) {
    rule.inter_pupil_rect.x = data.Int(Member(rect, "x"));
    rule.inter_pupil_rect.y = data.Int(Member(rect, "y"));
    rule.inter_pupil_rect.width = data.Int(Member(rect, "width"));
    rule.inter_pupil_rect.height = data.Int(Member(rect, "height"));
  }
  return true;
}

// Takes two outlines and a list of further regions from the shared face-rule answer. Each outline
// and each region has its own point count in the record.
bool ReadKeliuArea(DataReader& data, SdkDeviceSettingParam& record) {
  SdkSettingKeliuAreaLayout& area = record.keliuArea;
  area.nPointCount = ReadPoints(data, data.Member("point_list"), area.point_list);
  area.nPointCount2 = ReadPoints(data, data.Member("point_list2"), area.point_list2);
  const Json::Value& regions = data.List(data.Member("non_check_point"));
  const int count = std::min<int>(static_cast<int>(regions.size()), kKeliuRegions);
  // A region's slot is its place in the list; its "id" is not read. Slots beyond the received list
  // keep their earlier count and points, so the caller decides what they hold beforehand.
  for (int k = 0; k < count; ++k) {
    const Json::Value& region = data.Object(regions[k]);
    area.anRegionCount[k] = ReadPoints(data, Member(region, "point"), area.non_check_point[k]);
  }
  return true;
}

// Two lines of two points each; a line of another length stays as it was.
void ReadLine(DataReader& data, const char* key, SdkSettingPoint* line) {
  const Json::Value& entries = data.List(data.Member(key));
  // The number of points is not stored anywhere, so a line is only taken when it has exactly two.
  // OnSetDeviceFimxRuleReq relies on that and sends two points per line without a count.
  if (entries.size() == 2) ReadPoints(data, entries, line);
}

bool ReadFimxRule(DataReader& data, SdkDeviceSettingParam& record) {
  // An answer without data counts as a success and leaves the whole rule unchanged.
  if (data.Data().empty()) return true;
  SdkSettingFaceRuleLayout& rule = record.faceRule;
  rule.pass_store_switch = data.Int("pass_store_switch");
  rule.pass_store_osd_switch = data.Int("pass_store_osd_switch");
  rule.pass_store_width_ratio_level = data.Int("pass_store_width_ratio_level");
  ReadLine(data, "in_store_lines", rule.in_store_lines);
  ReadLine(data, "pass_store_lines", rule.pass_store_lines);
  return true;
}

// This read goes through the device relay and not the face-rule endpoint, and it accepts the
// ErrorOrCode envelope where ReadRuleAnswer uses Code.
constexpr RelayRead kFimxRead{"[OnGetDeviceFimxRuleReq]", "get_fmix_rule_req", "[ParseGetFimxRuleResponse]",
                              RelayEnvelope::ErrorOrCode, true, true, ReadFimxRule};

// A base or standard endpoint's read: the answer's "data" read by `read`.
bool ReadEndpointAnswer(const char* parserTag, const std::string& answer, SdkDeviceSettingParam& record,
                        bool (*read)(DataReader&, SdkDeviceSettingParam&)) {
  RelayAnswer relay;
  if (!ReadRuleAnswer(parserTag, answer, relay)) return false;
  DataReader data(parserTag, relay.Data());
  // Both conditions are needed: the readers here return true even when a member was bad, and only
  // Ok() tells of that. The record may be partly filled when the result is false.
  return read(data, record) && data.Ok();
}

}  // namespace

bool OnGetDeviceFaceRuleReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  std::string answer;
  if (!GetFaceRuleEndpoint("[OnGetDeviceFaceRuleReq]", record, answer)) return false;
  return ReadEndpointAnswer("[ParseGetFaceRuleResponse]", answer, record, ReadFaceRule);
}

// Returns 0 on success, kSettingCodePostTimeout when the form could not be sent, and
// kSettingCodeWriteFaceRule when the answer fails the check.
int OnSetDeviceFaceRuleReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record) {
  SdkSettingFaceRuleLayout& rule = record.faceRule;
  // The corrected count is written back into the caller's record, so a count of -1 is kRulePoints
  // after this call, whatever the write returns.
  rule.nPointCount = ClampPoints(rule.nPointCount);
  const SdkRuleRect& rect = rule.inter_pupil_rect;
  FormBody body;
  // Lists and the rectangle are built as JSON text by hand and go in as single form values, next
  // to the plain numbers.
  body.Key("device_auto_id", int64_t{record.dwDeviceAutoId})
      .Key("channel", int64_t{record.dwChannelId})
      .RawKey("sub_channel", "0")
      .Key("face_rule_switch", int64_t{rule.face_rule_switch})
      .RawKey("point_list", "[" + PointList(rule.point_list, rule.nPointCount) + "]")
      .RawKey("inter_pupil_rect", "{\"x\":" + DecimalText(rect.x) + ",\"y\":" + DecimalText(rect.y) + ",\"width\":" +
                                      DecimalText(rect.width) + ",\"height\":" + DecimalText(rect.height) + "}");
  return PostWrite("[OnSetDeviceFaceRuleReq]", FaceRuleWriteUrl(), body.Text(), "set_face_rule_req",
                   kSettingCodeWriteFaceRule);
}

// The face rule goes first. The passenger-flow rule follows only when that write returned 0 and
// bSetFmixRule is set. A failure of the second write does not undo the first, and its code becomes
// the result of the chain.
int OnSetFaceRuleChain(CDeviceSettingInterface& self, SdkDeviceSettingParam& record) {
  const int code = OnSetDeviceFaceRuleReq(self, record);
  if (code != 0 || record.bSetFmixRule == 0) return code;
  return OnSetDeviceFimxRuleReq(self, record);
}

bool OnGetDeviceKeliuAreaParamReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  std::string answer;
  if (!GetFaceRuleEndpoint("[OnGetDeviceKeliuAreaParamReq]", record, answer)) return false;
  return ReadEndpointAnswer("[ParseGetKeliuAreaParamResponse]", answer, record, ReadKeliuArea);
}

// Unlike the face-rule write, this one clamps counts only for the text it sends and does not
// change the record.
int OnSetDeviceKeliuAreaReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record) {
  const SdkSettingKeliuAreaLayout& area = record.keliuArea;
  std::string regions;
  for (int k = 0; k < kKeliuRegions; ++k) {
    const int count = ClampPoints(area.anRegionCount[k]);
    // Fewer than three points enclose no area, so such a slot is left out, negative counts
    // included. The raw count is tested because ClampPoints would turn -1 into a full list.
    if (area.anRegionCount[k] < 3) continue;
    // The id follows the slot and not the position in the text: when slots 0 and 2 are filled, ids
    // 1 and 3 are sent. The comma depends on the text so far, because slot 0 may have been
    // skipped.
    regions += (regions.empty() ? "{\"id\":" : ",{\"id\":") + DecimalText(k + 1) + ",\"point\":[" +
               PointList(area.non_check_point[k], count) + "]}";
  }
  FormBody body;
  // The face-rule switch and the picture number go out as fixed 1 here, whatever record.faceRule
  // holds.
  body.Key("device_auto_id", int64_t{record.dwDeviceAutoId})
      .Key("channel", int64_t{record.dwChannelId})
      .RawKey("sub_channel", "0")
      .RawKey("face_rule_switch", "1")
      .RawKey("upload_picture_number", "1")
      .RawKey("point_list", "[" + PointList(area.point_list, ClampPoints(area.nPointCount)) + "]")
      .RawKey("point_list2", "[" + PointList(area.point_list2, ClampPoints(area.nPointCount2)) + "]")
      .RawKey("non_check_point", "[" + regions + "]");
  return PostWrite("[OnSetDeviceKeliuAreaReq]", FaceRuleWriteUrl(), body.Text(), "set_keliu_area_req",
                   kSettingCodeWriteKeliuArea);
}

bool OnGetDeviceFimxRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, bool subChannel) {
  return RunRelayRead(self, record, kFimxRead, subChannel);
}

// Sends switches and lines as a device command, on its own or as the second step of
// OnSetFaceRuleChain.
int OnSetDeviceFimxRuleReq(CDeviceSettingInterface& self, SdkDeviceSettingParam& record) {
  static constexpr char kTag[] = "[OnSetDeviceFimxRuleReq]";
  const SdkSettingFaceRuleLayout& rule = record.faceRule;
  // Each line is written with two points, the only length ReadLine accepts, so a line read earlier
  // goes back complete.
  const std::string data = ",\"pass_store_switch\":" + DecimalText(rule.pass_store_switch) +
                           ",\"pass_store_osd_switch\":" + DecimalText(rule.pass_store_osd_switch) +
                           ",\"pass_store_width_ratio_level\":" + DecimalText(rule.pass_store_width_ratio_level) +
                           ",\"in_store_lines\":[" + PointList(rule.in_store_lines, 2) + "],\"pass_store_lines\":[" +
                           PointList(rule.pass_store_lines, 2) + "]";
  const std::string body = BuildDeviceSetCmd(CommandSerial(self), "set_fmix_rule_req", data, false, record);
  std::string answer;
  if (!PostDeviceCommand(kTag, body, answer)) return kSettingCodePostTimeout;
  // The answer is checked under the face rule's name and failure code. A caller of
  // OnSetFaceRuleChain therefore cannot tell from the code which of the two writes was refused.
  return ParseDeviceSettingResponse("set_face_rule_req", answer) ? 0 : kSettingCodeWriteFaceRule;
}

// The device is named by its serial number here, not by its id and channel as on the face-rule
// endpoint, and the read itself is a POST.
bool OnGetDeviceCarportRuleReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  static constexpr char kParser[] = "[ParseGetCarportRuleResponse]";
  FormBody body(true);
  body.Key("sn", FieldString(record.achDeviceSn));
  WebCall call = WebCall::Post("[OnGetDeviceCarportRuleReq]", CarUrl("/cheliu/cardevice/pointarea"), body.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  RelayAnswer relay;
  if (!ReadRuleAnswer(kParser, answer, relay)) return false;
  const Json::Value& list = relay.Data();
  // Null data is a failure, while an empty list further down is a success that leaves the
  // rectangle as it was.
  if (list.isNull()) return false;
  // The answer's data is itself a list and not an object with members, so the reader starts on
  // null and is handed the list explicitly.
  DataReader data(kParser, Json::Value::nullSingleton());
  const Json::Value& entries = data.List(list);
  if (entries.empty()) return data.Ok();
  const Json::Value& areas = data.List(Member(data.Object(entries[0]), "pointarea_coordinate"));
  if (!areas.empty()) {
    // The second reader is rooted at the first area so that the corners can be read by key. It
    // keeps its own state, so both Ok() results have to be checked.
    DataReader corner(kParser, data.Object(areas[0]));
    // The corners use general fields: x1 in nWidth, y1 in nHeight, x2 in nStrength, y2 in nLevel.
    // OnSetDeviceCarportRuleReq depends on the same mapping. They are stored before the check, so
    // a false result may leave them changed.
    record.value.nWidth = static_cast<int32_t>(corner.Unsigned("x1"));
    record.value.nHeight = static_cast<int32_t>(corner.Unsigned("y1"));
    record.value.nStrength = static_cast<int32_t>(corner.Unsigned("x2"));
    record.value.nLevel = static_cast<int32_t>(corner.Unsigned("y2"));
    if (!corner.Ok()) return false;
  }
  return data.Ok();
}

// Writes one rectangle from the fields the read fills: nWidth 10, nHeight 20, nStrength 300 and
// nLevel 200 give [{"x1":10,"y1":20,"x2":300,"y2":200}].
int OnSetDeviceCarportRuleReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record) {
  FormBody body(true);
  body.Key("sn", FieldString(record.achDeviceSn))
      .RawKey("coordinate", "[{\"x1\":" + DecimalText(record.value.nWidth) + ",\"y1\":" + DecimalText(record.value.nHeight) +
                                ",\"x2\":" + DecimalText(record.value.nStrength) + ",\"y2\":" +
                                DecimalText(record.value.nLevel) + "}]");
  return PostWrite("[OnSetDeviceCarportRuleReq]", CarUrl("/cheliu/cardevice/setpointarea"), body.Text(),
                   "setcarport", kSettingCodeWriteCarport);
}
