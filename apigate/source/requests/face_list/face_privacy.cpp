// Command 2120: the face privacy setting and the check of the user's role
// modules that may hide the arrival records. A setting that could not be
// read hides everything: the records of customers are shown only when the
// service said they may be.

#include "apigate/face_list_api.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/answer_reader.h"
#include "requests/face_list/face_list_commands.h"
#include "requests/face_list/face_steps.h"

namespace {

constexpr int32_t kFaceModule = 9;

enum class FaceModuleState { Unknown = 0, Open = 1, Closed = 2 };

// The service's rule for the role's "module_id" text: the face module is
// open when the text holds its digit anywhere ("19" and "3,9" both do).
bool NamesFaceModule(const std::string& moduleIds) {
  return moduleIds.find(static_cast<char>('0' + kFaceModule)) != std::string::npos;
}

// Sends one role request; false (with the line written) when it could not
// be sent or its answer is no JSON object.
bool FetchFaceRoles(const char* tag, const char* path, SdkResult& result, Json::Value& root) {
  std::string answer;
  if (!SendRequest(WebCall::Get(tag, facesteps::FaceUrl(kServiceBase, path, 1, "web").Text()), answer)) return false;
  AnswerRules rules;
  rules.copyMessage = false;
  rules.line = ServiceErrorLine::None;
  return ReadEnvelope(rules, tag, answer, &result, root).parsed;
}

FaceModuleState FaceModuleFromList() {
  SdkResult result{};
  Json::Value root;
  if (!FetchFaceRoles("[OnGetRoleModuleReq1]", "/ygRole/moduleList", result, root) || result.nCode != 0) {
    return FaceModuleState::Unknown;
  }
  const Json::Value& modules = Member(root, "data");
  for (Json::ArrayIndex i = 0; i < facesteps::Count(modules); ++i) {
    const Json::Value& module = modules[i];
    if (facesteps::Number(module, "id") != kFaceModule) continue;
    const Json::Value& open = Member(module, "is_default_open");
    const uint32_t value = open.isString() ? static_cast<uint32_t>(TextNumber(open)) : JsonUnsigned(open);
    return value == 1 ? FaceModuleState::Open : FaceModuleState::Closed;
  }
  return FaceModuleState::Unknown;
}

// The state of the face module for the user: the first role's modules,
// else the module list's default.
FaceModuleState OnGetRoleModuleReq() {
  SdkResult result{};
  Json::Value root;
  if (!FetchFaceRoles("[OnGetRoleModuleReq2]", "/ygRole/getRoleList", result, root)) return FaceModuleState::Unknown;
  const Json::Value& roles = Member(root, "data");
  if (result.nCode == 0 && facesteps::Count(roles) > 0) {
    return NamesFaceModule(facesteps::Text(roles[0], "module_id")) ? FaceModuleState::Open : FaceModuleState::Closed;
  }
  return FaceModuleFromList();
}

void HideFaceRecords(SdkFacePrivacyInfo& info) {
  info.arrive_num_hide_switch = 1;
  info.arrive_record_hide_switch = 1;
  info.arrive_img_hide_switch = 1;
}

}  // namespace

void OnGetFacePrivacyReq(CFaceListInterface& self, void* param1, void*) {
  const int32_t roleCheck = IntParam(param1);
  const RequestUrl url = facesteps::FaceUrl(kServiceStandard, "/privacytreaty/treaty_config", 1);
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_FACE_PRIVACY_SETTING, WebCall::Get("[OnGetFacePrivacyReq]", url.Text()),
                           answer)) {
    return;
  }
  SdkResult result{};
  SdkFacePrivacyInfo info{};
  Json::Value root;
  if (facesteps::ReadFaceAnswer("[ParseGetFacePrivacyResponse]", answer, result, root, false)) {
    const Json::Value& data = Member(root, "data");
    if (data.isObject() && !data.empty()) {
      info.arrive_num_hide_switch = facesteps::Number(data, "arrive_num_hide_switch");
      info.arrive_record_hide_switch = facesteps::Number(data, "arrive_record_hide_switch");
      info.arrive_img_hide_switch = facesteps::Number(data, "arrive_img_hide_switch");
      info.arrive_img_hide_day = facesteps::Number(data, "arrive_img_hide_day");
    }
  } else {
    HideFaceRecords(info);
  }
  if (roleCheck != 0 && info.arrive_record_hide_switch != 1 && OnGetRoleModuleReq() == FaceModuleState::Closed) {
    info.arrive_record_hide_switch = 1;
  }
  facesteps::Notify(self, SDKMSG_GET_FACE_PRIVACY_SETTING, result, &info, sizeof(info));
}
