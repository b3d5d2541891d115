// Commands 2139-2143: the multi-camera heat maps of a store on the
// standard service: the stores that have one, a store's floor plan and the
// marks of its cameras, the storing of a floor plan (its picture uploaded
// to the cloud storage first when it has no address yet) and the storing
// of a camera's marks with its projection table.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "apigate/face_list_api.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/answer_reader.h"
#include "requests/face_list/face_list_commands.h"
#include "requests/face_list/face_steps.h"
#include "uploads/upyun_proc.h"
#include "vexor/base/text.h"

namespace {

// Reads and stores what a store's multi-camera heat map is built from: its floor plan, its
// cameras' marks and a projection table. The reading handlers send a GET, check the answer with
// ReadMuliAnswer and turn its data into records for the caller. The storing handlers copy the
// caller's record, post it as a form body and report only the result code. A floor plan without an
// address first passes through UploadMuliFloorPlan, which must fill in cad_img before the body is
// built. Nothing is kept between calls.
constexpr int32_t kMuliNothingListed = 3;
// A camera's mark has this many points. ReadMuliMark reads no more than these, and MuliMarkBody
// always writes all of them, unset ones as zeros.
constexpr size_t kMuliMarkPoints = 4;

// These answers' "msg" is not read; a service code other than 0 is written
// as "<tag> parse error, code=%d".
bool ReadMuliAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root) {
  AnswerRules rules;
  rules.copyMessage = false;
  rules.line = ServiceErrorLine::None;
  const AnswerEnvelope envelope = ReadEnvelope(rules, parserTag, answer, &result, root);
  if (envelope.parsed && envelope.serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d", parserTag, envelope.serviceCode);
  }
  // True needs both a readable answer and service code 0. The readers touch "data" only then; the
  // storing handlers ignore the return value and rely on the result filled in above.
  return envelope.parsed && envelope.serviceCode == 0;
}

RequestUrl MuliStoreUrl(const char* path, int32_t storeId) {
  RequestUrl url = facesteps::FaceUrl(kServiceStandard, path, 1, "");
  url.Key("store_id", storeId);
  return url;
}

std::string MuliMarkFileName(int32_t id, int64_t readAt) {
  // The longest name, with a negative 11-character id and a 20-character time, takes 40
  // characters, so 64 bytes hold any pair of values.
  char name[64] = {};
  std::snprintf(name, sizeof(name), "hot_%d_%lld.jpg", id, static_cast<long long>(readAt));
  return name;
}

SdkHotDeviceMarkInfo ReadMuliMark(const Json::Value& element, int64_t readAt) {
  SdkHotDeviceMarkInfo mark{};
  mark.store_id = facesteps::Number(element, "store_id");
  mark.device_auto_id = facesteps::Number(element, "device_auto_id");
  // Set for each mark read here, whatever the element holds.
  mark.mark_flag = 1;
  mark.id = facesteps::Number(element, "id");
  CopyJsonText(Member(element, "sn"), mark.sn);
  CopyJsonText(Member(element, "back_img"), mark.back_img);
  // The name is built from mark.id, so the id has to be read first. Id 7 read at second 1700000000
  // gives hot_7_1700000000.jpg.
  vexbase::CopyToField(MuliMarkFileName(mark.id, readAt), mark.file_name, sizeof(mark.file_name));
  mark.back_img_width = facesteps::Number(element, "back_img_width");
  mark.back_img_height = facesteps::Number(element, "back_img_height");
  const Json::Value& points = Member(element, "back_coordinate");
  // Points past the fourth are ignored, as the record has no room for them. With fewer than four
  // the remaining ones keep their zeros.
  for (Json::ArrayIndex i = 0; i < facesteps::Count(points) && i < kMuliMarkPoints; ++i) {
    SdkHotMarkPoint& point = mark.mark_points[i];
    point.cad_x = facesteps::Number(points[i], "cad_x");
    point.cad_y = facesteps::Number(points[i], "cad_y");
    point.img_x = facesteps::Number(points[i], "img_x");
    point.img_y = facesteps::Number(points[i], "img_y");
    point.type = facesteps::Number(points[i], "type");
  }
  return mark;
}

// Uploads the floor plan's local picture and gives the plan its stored
// address. False, with the line written, when the configuration could not
// be fetched or read, the upload failed, or the address would not fit.
bool UploadMuliFloorPlan(SdkMuliHotCadInfo& plan) {
  static constexpr char kTag[] = "[OnSetMuliHotCadReq]";
  std::string configUrl;
  BuildUPYunConfigUrl(&configUrl);
  WebCall call = WebCall::Get(kTag, configUrl);
  // The call's own failure line is turned off because this function writes its own below.
  call.failureLine = SendFailureLine::None;
  std::string answer;
  if (!SendRequest(call, answer)) {
    WEB_LOG_ERROR("%s upyun Request to send timeout, please check whether the network is normal.", kTag);
    return false;
  }
  UPYunConfig config{};
  if (!ParseUPYunResponse(answer, &config)) {
    ForgetUPYunConfig(&config);
    WEB_LOG_ERROR("%s ParseUPYunResponse exception", kTag);
    return false;
  }
  SdkUploadFileInfo file{};
  file.nSize = plan.file_size;
  file.nDate = static_cast<int64_t>(std::time(nullptr));
  // The path is converted to UTF-16, so its room is given as a number of elements; sizeof would
  // give bytes. The file name on the next step stays in bytes and uses sizeof.
  vexbase::CopyToField(vexbase::Utf8ToUtf16(vexbase::FieldText(plan.local_path)), file.achPath,
                       std::size(file.achPath));
  vexbase::CopyToField(vexbase::FieldText(plan.file_name), file.achFile, sizeof(file.achFile));
  const bool uploaded = UploadFileToUPYun(&config, &file);
  // The address is put together before the configuration is forgotten, because it needs the domain
  // held there. Domain and file name are joined as they are, with no separator added, so one of
  // them has to bring it.
  const std::string address = vexbase::FieldText(config.achDomain) + vexbase::FieldText(plan.file_name);
  ForgetUPYunConfig(&config);
  if (!uploaded) {
    WEB_LOG_ERROR("%s SendFileToUpyun error!", kTag);
    return false;
  }
  // An address exactly as long as the field is refused too, since its terminator needs one more
  // byte. A cut address would point to a different picture, so the plan is left unchanged instead.
  if (address.size() >= sizeof(plan.cad_img)) {
    WEB_LOG_ERROR("%s the stored address does not fit the plan (%u bytes)", kTag,
                  static_cast<unsigned>(address.size()));
    return false;
  }
  vexbase::CopyToField(address, plan.cad_img, sizeof(plan.cad_img));
  return true;
}

std::string MuliFloorPlanBody(const SdkMuliHotCadInfo& plan) {
  FormBody body(true);
  body.Key("store_id", plan.store_id).Key("cad_x", plan.cad_x).Key("cad_y", plan.cad_y);
  body.Key("origin_x", plan.origin_x).Key("origin_y", plan.origin_y);
  // For a plan that came without an address this is the one UploadMuliFloorPlan filled in, so the
  // body must be built after the upload.
  body.Key("cad_img", vexbase::FieldText(plan.cad_img));
  return body.Text();
}

// One "[x,y]" pair, after a comma unless it opens its row.
void AppendMuliPair(std::string& text, bool first, int32_t x, int32_t y) {
  // The longest pair, a comma and two 11-character numbers in brackets, takes 26 characters and
  // fits with room to spare.
  char piece[48];
  const int length = first ? std::snprintf(piece, sizeof(piece), "[%d,%d]", x, y)
                           : std::snprintf(piece, sizeof(piece), ",[%d,%d]", x, y);
  if (length > 0) text.append(piece, static_cast<size_t>(length));
}

// One {"x":..,"y":..} point, after a comma unless it is the first.
void AppendMuliPoint(std::string& text, bool first, int32_t x, int32_t y) {
  if (!first) text += ',';
  text += "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}

// The marks, the plan's size and points, and the projection table as JSON
// texts, written as they are. The first point always goes as the centre
// (type 0), the others as anchors (type 1).
std::string MuliMarkBody(const SdkHotDeviceMarkInfo& mark, const SdkHotTransformTable& table) {
  std::string body;
  // Twelve characters is the length of an entry such as ",[1920,1080]", and 1024 leaves room for
  // the rest. This only saves the string from growing again and again; longer entries still fit.
  body.reserve(static_cast<size_t>(kHotTransformRows) * kHotTransformColumns * 12 + 1024);
  body += "back_coordinate=[";
  for (size_t i = 0; i < kMuliMarkPoints; ++i) {
    const SdkHotMarkPoint& point = mark.mark_points[i];
    // The fixed text takes 46 characters and four numbers of at most 11 characters add 44, so a
    // point is never cut.
    char piece[160];
    const int length =
        std::snprintf(piece, sizeof(piece), R"(%s{"img_x":%d,"img_y":%d,"cad_x":%d,"cad_y":%d,"type":%d})",
                      i == 0 ? "" : ",", point.img_x, point.img_y, point.cad_x, point.cad_y, i == 0 ? 0 : 1);
    if (length > 0) body.append(piece, static_cast<size_t>(length));
  }
  body += "]&cad_width=" + std::to_string(mark.cad_width) + "&cad_height=" + std::to_string(mark.cad_height);
  body += "&cad_coordinate=[";
  // The four numbers are two points laid flat as x, y, x, y. The values 0, 0, 800, 600 become
  // [{"x":0,"y":0},{"x":800,"y":600}].
  AppendMuliPoint(body, true, mark.cad_coordinate[0], mark.cad_coordinate[1]);
  AppendMuliPoint(body, false, mark.cad_coordinate[2], mark.cad_coordinate[3]);
  body += "]&transform_coordinate=[";
  for (int row = 0; row < kHotTransformRows; ++row) {
    // Rows are nested in the outer list and pairs in their row. Two rows of two entries come out
    // as [[[1,2],[3,4]],[[5,6],[7,8]]], with the comma left out before the first row and before
    // the first pair of each row.
    body += row == 0 ? "[" : ",[";
    for (int column = 0; column < kHotTransformColumns; ++column) {
      const SdkHotTransformPoint& entry = table.entries[row][column];
      AppendMuliPair(body, column == 0, entry.x, entry.y);
    }
    body += "]";
  }
  body += "]";
  return body;
}

}  // namespace

void OnGetMuliHotStoreReq(CFaceListInterface& self, void*, void*) {
  const RequestUrl url = facesteps::FaceUrl(kServiceStandard, "/hotarea/device/store", 1, "");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_MULI_HOT_STORE, WebCall::Get("[OnGetMuliHotStoreReq]", url.Text()),
                           answer)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  std::vector<int32_t> stores;
  if (ReadMuliAnswer("[ParseMuliHotStoreResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // An empty list is reported with its own code, so the caller can tell it from a list with
    // stores. Data that is not an array leaves the code as it was.
    if (data.isArray() && data.empty()) result.nCode = kMuliNothingListed;
    for (Json::ArrayIndex i = 0; i < facesteps::Count(data); ++i) stores.push_back(TextNumber(data[i]));
  }
  // The store ids go out as one block of 32-bit numbers whose size gives their count: three stores
  // make 12 bytes. An empty list is sent as a null pointer with size 0.
  facesteps::Notify(self, SDKMSG_GET_MULI_HOT_STORE, result, stores.empty() ? nullptr : stores.data(),
                    stores.size() * sizeof(int32_t));
}

void OnGetMuliHotCadReq(CFaceListInterface& self, void* param1, void*) {
  const int32_t storeId = IntParam(param1);
  std::string answer;
  const WebCall call = WebCall::Get("[OnGetMuliHotCadReq]", MuliStoreUrl("/hotarea/get/cad", storeId).Text());
  if (!SendOrReportFailure(self, SDKMSG_GET_MULI_HOT_CAD, call, answer)) return;
  SdkResult result{};
  SdkMuliHotCadInfo plan{};
  Json::Value root;
  if (ReadMuliAnswer("[ParseMuliHotCadResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // Data that is present but empty, such as [], still sets the store id while the plan's fields
    // stay zero. The receiver can so tell a store without a plan from an answer without data.
    if (!data.isNull()) plan.store_id = storeId;
    if (data.isObject() && !data.empty()) {
      plan.cad_x = facesteps::Number(data, "cad_x");
      plan.cad_y = facesteps::Number(data, "cad_y");
      plan.origin_x = facesteps::Number(data, "origin_x");
      plan.origin_y = facesteps::Number(data, "origin_y");
      CopyJsonText(Member(data, "cad_img"), plan.cad_img);
    }
  }
  facesteps::Notify(self, SDKMSG_GET_MULI_HOT_CAD, result, &plan, sizeof(plan));
}

void OnGetMuliHotDeviceMarkReq(CFaceListInterface& self, void* param1, void*) {
  const int32_t storeId = IntParam(param1);
  std::string answer;
  const WebCall call = WebCall::Get("[OnGetMuliHotDeviceMarkReq]", MuliStoreUrl("/hotarea/info", storeId).Text());
  if (!SendOrReportFailure(self, SDKMSG_GET_MULI_HOT_DEVICE_MARK, call, answer)) return;
  SdkResult result{};
  Json::Value root;
  std::vector<SdkHotDeviceMarkInfo> marks;
  if (ReadMuliAnswer("[ParseMuliHotDeviceMarkResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // The time is taken once for the whole answer, so the marks' file names share it and differ by
    // their ids.
    const auto readAt = static_cast<int64_t>(std::time(nullptr));
    for (Json::ArrayIndex i = 0; i < facesteps::Count(data); ++i) marks.push_back(ReadMuliMark(data[i], readAt));
  }
  // A map needs at least two cameras to be fused.
  if (marks.size() < 2) {
    // A single mark is treated like none: this code goes out and no item is sent. With two marks
    // both are sent as items and the result keeps the code it had.
    result.nCode = kMuliNothingListed;
    marks.clear();
  }
  for (const SdkHotDeviceMarkInfo& mark : marks)
    facesteps::NotifyItem(self, SDKMSG_GET_MULI_HOT_DEVICE_MARK_ITEM, mark);
  facesteps::Notify(self, SDKMSG_GET_MULI_HOT_DEVICE_MARK, result);
}

void OnSetMuliHotCadReq(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSetMuliHotCadReq]";
  SdkMuliHotCadInfo plan{};
  if (!ReadParamRecord(param1, &plan)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_SET_MULI_HOT_CAD);
  // An address already in the plan means its picture is stored, so the upload and the item message
  // are both skipped.
  if (plan.cad_img[0] == '\0') {
    if (!UploadMuliFloorPlan(plan)) {
      SdkResult failed{};
      MarkTransportFailure(failed);
      return facesteps::Notify(self, SDKMSG_SET_MULI_HOT_CAD, failed);
    }
    // The caller gets the plan with its new address before the plan is posted. It therefore knows
    // where the picture lies even when the post below fails.
    facesteps::NotifyItem(self, SDKMSG_SET_MULI_HOT_CAD_ITEM, plan);
  }
  const std::string body = MuliFloorPlanBody(plan);
  LogRequestLine(kTag, body);
  WebCall call = WebCall::Post(kTag, facesteps::FaceUrl(kServiceStandard, "/hotarea/up/cad", 1).Text(), body);
  // The body has just been logged above, so the call is kept from logging the request itself.
  call.logRequest = false;
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_SET_MULI_HOT_CAD, call, answer)) return;
  SdkResult result{};
  Json::Value root;
  // Only the code in result matters here; nothing is read from the answer's data.
  ReadMuliAnswer("[ParseMuliHotCadSetResponse]", answer, result, root);
  facesteps::Notify(self, SDKMSG_SET_MULI_HOT_CAD, result);
}

void OnSetMuliHotDeviceMarkReq(CFaceListInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnSetMuliHotDeviceMarkReq]";
  SdkHotDeviceMarkInfo mark{};
  // The size is checked before the block is used as a table, because MuliMarkBody reads all its
  // rows and columns directly from the caller's memory. A shorter block would be read past its
  // end.
  const bool hasTable = param2 != nullptr && ParamBlockSize(param2) >= sizeof(SdkHotTransformTable);
  if (!ReadParamRecord(param1, &mark) || !hasTable) {
    WEB_LOG_ERROR("%s pt param invail.", kTag);
    SdkResult refused{};
    MarkTransportFailure(refused);
    return facesteps::Notify(self, SDKMSG_SET_MULI_HOT_DEVICE_MARK, refused);
  }
  RequestUrl url = facesteps::FaceUrl(kServiceStandard, "/hotarea/set/info", 1);
  // The mark's id travels as back_img_id, while the store id and this id go in the address and not
  // in the body.
  url.Key("store_id", mark.store_id).Key("back_img_id", mark.id);
  WebCall call = WebCall::Post(kTag, url.Text(), MuliMarkBody(mark, *static_cast<const SdkHotTransformTable*>(param2)));
  // The body holds the whole projection table, so the request is not logged.
  call.logRequest = false;
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_SET_MULI_HOT_DEVICE_MARK, call, answer)) return;
  SdkResult result{};
  Json::Value root;
  ReadMuliAnswer("[ParseMuliHotDeviceMarkSetResponse]", answer, result, root);
  facesteps::Notify(self, SDKMSG_SET_MULI_HOT_DEVICE_MARK, result);
}
