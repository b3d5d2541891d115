// Saving a store inspection (with its pictures and the audit on save), the
// audit itself, the inspection count and deleting an inspection or draft.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "apigate/inspection_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "uploads/upyun_proc.h"
#include "uploads/webinterface_upload.h"
#include "vexor/base/clock.h"
#include "vexor/base/text.h"

namespace {

// Values of nAuditStatus, which choose both the save address and the head keys of the form body.
// The value 2 is not one of them, so BuildStoreExamSaveUrl gives an empty address for it and
// OnCreateStoreExamReq ends with code 1 instead of sending a save.
constexpr int kSaveEdit = 0;
constexpr int kSaveAdd = 1;
constexpr int kSaveDraft = 3;
// A delete of this kind takes the draft endpoint, because only 1 and 2 count as finished, and its
// outcome is logged on failure but never notified.
constexpr int kDeleteQuiet = 7;
// Reported both when the storage configuration can't be read and when a picture can't be stored; a
// request that fails to go through reports 1 instead.
constexpr int32_t kUploadFailedCode = 246;
// Limit in bytes for address and body together.
constexpr size_t kShortSaveLine = 900;
constexpr size_t kShortRefusal = 30;

// Uses the time zone of the process. tm_year counts from 1900 and tm_mon from 0, so March 2024
// arrives as 124 and 2 and is printed as 2024-03. Zero seconds gives a 1970-era text rather than
// an empty one, which is why PictureEntry tests for zero before calling.
std::string LocalTimeText(int64_t seconds) {
  const time_t value = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&value, &local);
  char text[80];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Only `text` is folded to lower case, and only for A to Z, so `tail` must be passed in lower
// case. For "a.MP4" and ".mp4" the comparison starts at index 5 - 4 = 1.
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char a = text[text.size() - tail.size() + i];
    const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
    if (lower != tail[i]) return false;
  }
  return true;
}

// Judged by the local path alone, so a picture without a local path doesn't count as a video,
// whatever its stored address ends with.
bool IsVideo(const ExamPicture& picture) {
  const std::string path = vexbase::FieldText(picture.achLocalPath);
  return EndsWithNoCase(path, ".mp4") || EndsWithNoCase(path, ".mov");
}

// A picture of the list: the service's id when it holds the picture
// already, the camera, the stored address and the two times when known.
Json::Value PictureEntry(const ExamPicture& picture) {
  Json::Value entry(Json::objectValue);
  if (picture.nPicId != 0) entry["examine_pic_id"] = Json::Int64(picture.nPicId);
  entry["device_auto_id"] = picture.nDeviceAutoId;
  entry["channel_id"] = picture.nChannelId;
  entry["url"] = vexbase::FieldText(picture.achUrl);
  // A time not known is left out rather than sent as 1970-01-01.
  if (picture.nUploadTime != 0) entry["pic_upload_time"] = LocalTimeText(picture.nUploadTime);
  if (picture.nScreenshotTime != 0) entry["screenshot_time"] = LocalTimeText(picture.nScreenshotTime);
  return entry;
}

// The item's scored values. The item record's spare members carry what the
// inspector entered: `nReserved` the ignore flag, `nReserved2` set when no
// score was given, `achReserved` the remark.
Json::Value ItemEntry(const SdkExamItem& item, const ExamSaveRequest& save) {
  Json::Value entry(Json::objectValue);
  char score[64] = "";
  // A missing score is sent as an empty string, which keeps it apart from a real zero, sent as
  // "0.00". A score of 4.5 becomes "4.50".
  if (item.nReserved2 == 0) std::snprintf(score, sizeof(score), "%.2f", static_cast<double>(item.fScore));
  entry["score"] = score;
  entry["ignore"] = std::to_string(item.nReserved);
  const std::string remark = vexbase::FieldText(item.achReserved);
  if (!remark.empty()) entry["remark"] = remark;
  entry["items_id"] = std::to_string(item.nItemId);
  entry["categories_id"] = std::to_string(item.nCategoryId);
  Json::Value pictures(Json::arrayValue);
  for (const ExamPicture& picture : save.vecPictures) {
    // Pictures are matched to items by id, so one whose nItemId fits no item in the save is not
    // sent at all. Videos are left out here, although StorePictures makes no such distinction.
    if (picture.nItemId != item.nItemId || IsVideo(picture)) continue;
    // With neither an id nor an address, the entry would give the service nothing to find the
    // picture by.
    if (picture.nPicId == 0 && picture.achUrl[0] == '\0') continue;
    pictures.append(PictureEntry(picture));
  }
  if (!pictures.empty()) entry["pic_list"] = pictures;
  return entry;
}

// The empty indentation keeps the JSON on one line for the form field. Without items the result is
// an empty array, so the "items" key is still sent.
std::string ItemsJson(const ExamSaveRequest& save) {
  Json::Value items(Json::arrayValue);
  for (const SdkExamItem& item : save.vecItems) items.append(ItemEntry(item, save));
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, items);
}

// The times the inspection ran, as local times.
void PutExamineTimes(FormBody& body, const SdkStoreExamInfo& exam) {
  body.Key("start_examine", LocalTimeText(exam.nStartExamine));
  body.Key("end_examine", LocalTimeText(exam.nEndExamine));
}

// The return value of ParseEnvelope is not needed: the outcome is what it leaves in `result`.
SdkResult AuditResult(const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  ParseEnvelope("[ParseExamAuditResponse]", answer, result, root, serviceCode);
  return result;
}

// For failures before the service has answered the save. The notification carries no
// SdkStoreExamResult and uses the ordinary save message even when the save was automatic.
void NotifySaveFailure(CWebInterface& self, int32_t code) {
  SdkResult result{};
  result.nCode = code;
  NotifyResult(self, SDKMSG_CREATE_STORE_EXAM, result);
}

// The cloud-storage step of a save: every picture that the service does not
// hold yet is uploaded under a name of its own and then listed by its
// stored address. False at the first picture that could not be stored.
bool StorePictures(const UPYunConfig& config, ExamSaveRequest& save) {
  const std::string domain = vexbase::FieldText(config.achDomain);
  for (ExamPicture& picture : save.vecPictures) {
    // An id means the service holds the picture, an address means it is stored already; either one
    // spares the upload.
    if (picture.nPicId != 0 || picture.achUrl[0] != '\0') continue;
    // The name has to be set before the upload and before the address is built, since both must
    // refer to the same file.
    MakeUploadFileName(&picture);
    if (!UploadPictureToUPYun(&config, &picture)) return false;
    // No separator is added, so a slash between the two has to come from the domain or the file
    // name.
    const std::string address = domain + vexbase::FieldText(picture.achFileName);
    // A cut address would list another file.
    if (address.size() >= sizeof(picture.achUrl)) return false;
    vexbase::CopyToField(address, picture.achUrl, sizeof(picture.achUrl));
    picture.nUploadTime = static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000);
  }
  return true;
}

}  // namespace

// Returns an empty string for a status without an endpoint; the caller must test for that before
// sending.
std::string BuildStoreExamSaveUrl(const SdkStoreExamInfo& exam) {
  const char* path = nullptr;
  switch (exam.nAuditStatus) {
    case kSaveEdit: path = "/examine/edit"; break;
    case kSaveAdd: path = "/store/examine/add"; break;
    case kSaveDraft: path = "/examine/draft/save"; break;
    default: return std::string();
  }
  RequestUrl url(kServiceExamine, path);
  url.Standard(3);
  return url.Text();
}

// The status picks the same three cases as in BuildStoreExamSaveUrl, so a new status has to be
// added in both places.
std::string BuildStoreExamSaveBody(const SdkStoreExamInfo& exam, const ExamSaveRequest& save) {
  const ExamTemplateInfo& head = save.stTemplate;
  const std::string md5 = vexbase::FieldText(head.achHash);
  // The record's template-set flag (the byte the client sets when the
  // inspection's template was chosen on its own rather than with a task)
  // picks the template form of the head keys; otherwise the inspection is
  // saved under the template's mission.
  const bool templateSet = exam.bWithExamineTimes != 0;
  FormBody body(true);
  if (exam.nAuditStatus == kSaveDraft) {
    if (templateSet) {
      body.Key("templates_id", head.nTemplateId);
    } else {
      // A draft outside the template form names both mission and template, while an added
      // inspection names the mission only. The key is "templates_id" in one draft form and
      // "template_id" in the other.
      body.Key("mission_id", head.nOwnerId).Key("template_id", head.nTemplateId);
    }
    body.Key("md5", md5).Key("store_id", exam.nStoreId);
    PutExamineTimes(body, exam);
    body.Key("video_type", exam.nVideoType);
  } else if (exam.nAuditStatus == kSaveAdd) {
    if (templateSet) {
      body.Key("template_id", head.nTemplateId);
    } else {
      body.Key("mission_id", head.nOwnerId);
    }
    body.Key("md5", md5).Key("store_id", exam.nStoreId);
    PutExamineTimes(body, exam);
  } else if (exam.nAuditStatus == kSaveEdit) {
    // An edit is identified by its id alone; template, store and times are not sent again.
    body.Key("examine_id", exam.nExamineId);
  }
  // nExamineId has two meanings. With the value 52, an edit sends examine_id=52, while an add or a
  // draft save sends draft_id=52. Zero means there is no draft to refer to, and the key is left
  // out.
  if ((exam.nAuditStatus == kSaveAdd || exam.nAuditStatus == kSaveDraft) && exam.nExamineId != 0) {
    body.Key("draft_id", exam.nExamineId);
  }
  body.Key("items", ItemsJson(save));
  body.Key("can_create_event", exam.nCanCreateEvent);
  if (!save.vecAssessorIds.empty()) {
    std::string ids;
    for (int32_t id : save.vecAssessorIds) {
      // The comma goes in before each id but the first, so 4 and 9 give "4,9" with none trailing.
      if (!ids.empty()) ids += ',';
      ids += std::to_string(id);
    }
    body.Key("assess_user_ids", ids);
  }
  return body.Text();
}

// An answer is judged by its JSON alone: a remark or title that happens to
// hold the word "Undefined" is still a good answer.
int ParseAddStoreExamResponse(const std::string& answer, int* newId) {
  *newId = 0;
  Json::Value root;
  SdkResult result{};
  int serviceCode = 0;
  if (!ParseEnvelope(nullptr, answer, result, root, serviceCode, false)) {
    WEB_LOG_ERROR("[ParseAddStoreExamResponse=%s] Parse Failed!", MaskCredentials(answer).c_str());
    // An unreadable answer gives 2, and *newId keeps the 0 set at the start.
    return 2;
  }
  if (serviceCode != 0) {
    // The limit applies to the whole answer in bytes; a longer refusal is logged with its code
    // only.
    if (answer.size() <= kShortRefusal) {
      WEB_LOG_ERROR("[ParseAddStoreExamResponse] parse error, code=%d, msg=%s", serviceCode,
                    MaskCredentials(answer).c_str());
    } else {
      WEB_LOG_ERROR("[ParseAddStoreExamResponse] parse error, code=%d, msg=too long", serviceCode);
    }
  }
  *newId = TextNumber(Member(root, "data"));
  // The id is read even when the service refused, so callers must judge success by the returned
  // code and not by *newId.
  return ServerCodeToSdkCode(serviceCode);
}

// Shared by the audit request and by a save with audit on save. Either way the outcome goes out
// once, under SDKMSG_CREATE_STORE_EXAM2.
void SendExamAudit(CWebInterface& self, int examineId, int auditStatus) {
  RequestUrl url(kServiceExamine, "/examine/audit");
  url.Standard(2);
  FormBody body;
  body.Key("examine_id", examineId).Key("audit_status", auditStatus);
  LogRequestLine("[SendExamAudit] url=", url.Text(), " param=" + body.Text());
  WebCall call = WebCall::Post("[SendExamAudit]", url.Text(), body.Text());
  // The address and body have just been logged above.
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(call, answer)) {
    NotifyTransportFailure(self, SDKMSG_CREATE_STORE_EXAM2);
    return;
  }
  SdkResult result = AuditResult(answer);
  NotifyResult(self, SDKMSG_CREATE_STORE_EXAM2, result);
}

void OnSendExamAuditReq(CWebInterface& self, void* param1, void* param2) {
  SendExamAudit(self, IntParam(param1), IntParam(param2));
}

// Runs in a fixed order: fetch the storage configuration, upload the pictures, post the save, then
// report. The uploads come first because the body lists the pictures by their stored addresses.
// Each way out sends exactly one notification, so a new early return needs its own.
void OnCreateStoreExamReq(CWebInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnCreateStoreExamReq]";
  SdkStoreExamInfo exam{};
  // param1 must point to a complete SdkStoreExamInfo, since its full size is read.
  if (param1 != nullptr) std::memcpy(&exam, param1, sizeof(exam));
  ExamSaveRequest save;
  // StorePictures later writes addresses and upload times into this local object, not into the
  // caller's const request.
  if (param2 != nullptr) save = *static_cast<const ExamSaveRequest*>(param2);

  std::string configUrl;
  BuildUPYunConfigUrl(&configUrl);
  WebCall configCall = WebCall::Get(kTag, configUrl);
  configCall.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  if (!SendRequest(configCall, answer)) {
    NotifySaveFailure(self, 1);
    return;
  }
  UPYunConfig config{};
  if (!ParseUPYunResponse(answer, &config)) {
    ForgetUPYunConfig(&config);
    WEB_LOG_ERROR("%s ParseUPYunResponse exception", kTag);
    NotifySaveFailure(self, kUploadFailedCode);
    return;
  }
  SdkStoreExamResult saved{};
  saved.nStoreId = exam.nStoreId;
  saved.nTemplateId = save.stTemplate.nTemplateId;
  std::memcpy(saved.achTitle, save.stTemplate.achTitle, sizeof(saved.achTitle));
  saved.achTitle[sizeof(saved.achTitle) - 1] = '\0';
  const bool stored = StorePictures(config, save);
  // Called before the upload result is looked at, so success and failure both pass through it; the
  // parse failure above has its own call.
  ForgetUPYunConfig(&config);
  if (!stored) {
    WEB_LOG_ERROR("%s send file to upyun failed.", kTag);
    NotifySaveFailure(self, kUploadFailedCode);
    return;
  }

  const std::string url = BuildStoreExamSaveUrl(exam);
  const std::string body = BuildStoreExamSaveBody(exam, save);
  // The items JSON can make the body large. From 900 bytes on, this line is left out entirely
  // rather than cut.
  if (url.size() + body.size() < kShortSaveLine) LogRequestLine("[OnCreateStoreExamReq =", url, "," + body + "],");
  WebCall saveCall = WebCall::Post(kTag, url, body);
  saveCall.logRequest = false;
  saveCall.failureLine = SendFailureLine::TimeoutSpaced;
  // The empty address is tested first, so SendRequest isn't called without an endpoint.
  if (url.empty() || !SendRequest(saveCall, answer)) {
    if (url.empty()) WEB_LOG_ERROR("%s Request to send timeout, please check whether the network is normal.", kTag);
    NotifySaveFailure(self, 1);
    return;
  }
  SdkResult result{};
  int newId = 0;
  result.nCode = ParseAddStoreExamResponse(answer, &newId);
  // The id is also given as text, for example "812"; "0" means none was read.
  std::snprintf(result.achReserved, 130, "%d", newId);
  // An automatic save comes before audit on save: with both flags set, no audit is sent. Its
  // nExtra holds the new id, while an ordinary save puts the audit status there.
  if (exam.bAutoSave != 0) {
    result.nExtra = newId;
    NotifyResult(self, SDKMSG_CREATE_STORE_EXAM_DRAFT, result, &saved, sizeof(saved));
  } else if (exam.nAuditOnSave != 0 && result.nCode == 0) {
    // The audit is for the inspection just saved: an edit keeps its id, an
    // added one has the id the service gave it.
    const int auditId = (exam.nAuditStatus == kSaveEdit || newId == 0) ? exam.nExamineId : newId;
    // The audit's notification takes the place of the save's own. An edit of 40 audits 40; an add
    // answered with 812 audits 812. A refused save doesn't get here and is reported below with its
    // code.
    SendExamAudit(self, auditId, 1);
  } else {
    result.nExtra = exam.nAuditStatus;
    NotifyResult(self, SDKMSG_CREATE_STORE_EXAM, result, &saved, sizeof(saved));
  }
}

void OnGetStoreExamCount(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetStoreExamCount]";
  SdkExamCountInfo count{};
  if (param1 != nullptr) std::memcpy(&count, param1, sizeof(count));
  SdkResult result{};
  RequestUrl url(kServiceExamine, "/store/examine/count");
  url.Standard(1);
  LogRequestLine("[OnGetStoreExamCount] url=", url.Text());
  WebCall call = WebCall::Get(kTag, url.Text());
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  int serviceCode = 0;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    Json::Value root;
    if (ParseEnvelope(kTag, answer, result, root, serviceCode) && result.nCode == 0) {
      // The record is changed only on success, so after a failure the receiver gets back the
      // values passed in through param1.
      count.nSecond = 0;
      count.nTotalCount = TextNumber(Member(Member(root, "data"), "count"));
    }
  }
  if (result.nCode != 0) {
    WEB_LOG_ERROR("%s achReserved=%s, code=%d, count=%d", kTag, result.achReserved, serviceCode, 0);
  }
  NotifyResult(self, SDKMSG_GET_STORE_EXAM_COUNT, result, &count, sizeof(count));
}

// Kinds 1 and 2 delete a finished inspection and all others a draft. For id 40, kind 2 posts
// examine_id=40 to the destroy address of inspections, and kind 0 posts draft_id=40 to that of
// drafts.
void OnDeleteStoreExam(CWebInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnDeleteStoreExam]";
  int32_t examineId = IntParam(param1);
  const int32_t kind = IntParam(param2);
  const bool finished = kind == 1 || kind == 2;
  RequestUrl url(kServiceExamine, finished ? "/store/examine/destroy" : "/examine/draft/destroy");
  url.Standard(2);
  FormBody body;
  body.Key(finished ? "examine_id" : "draft_id", examineId);
  LogRequestLine("[OnDeleteStoreExam] url=", url.Text(), ",param=" + body.Text());
  WebCall call = WebCall::Post(kTag, url.Text(), body.Text());
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  SdkResult result{};
  std::string answer;
  int serviceCode = 0;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    Json::Value root;
    ParseEnvelope(kTag, answer, result, root, serviceCode);
  }
  if (result.nCode != 0) WEB_LOG_ERROR("%s achReserved=%s, code=%d", kTag, result.achReserved, serviceCode);
  // Must stay after the error log, so that a quiet delete that fails still leaves a trace.
  if (kind == kDeleteQuiet) return;
  NotifyResult(self, SDKMSG_DELETE_STORE_EXAM, result, &examineId, sizeof(examineId));
}
