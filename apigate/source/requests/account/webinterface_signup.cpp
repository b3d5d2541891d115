// Sign-up with a text-message code, password reset, and feedback: form
// posts to the website service.
#include <cstring>
#include <exception>
#include <string>

#include "apigate/account_records.h"
#include "apigate/result_ids.h"
#include "apigate/url_paths.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/account/webinterface_account.h"
#include "requests/account_steps.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

// What the client shows for a successful sign-up and password reset.
constexpr int32_t kRegisteredCode = 344;
constexpr int32_t kPasswordResetCode = 357;

// One constant record per sign-up handler. RunSignup reads the path and the handler tag from it,
// ParseSignupAnswer the parser tag, the message id and the code that replaces the mapped one on
// success.
struct SignupRequest {
  const char* handlerTag;
  const char* parserTag;
  const char* path;
  int msgId;
  int32_t successCode;
};

// The capacity has to be the byte size of the array itself, so callers pass sizeof of the member
// and not a guessed maximum.
std::string Field(const char* field, size_t capacity) {
  return std::string(field, vexbase::FieldLength(field, capacity));
}

// Copies the raw block into a local record, so a non-null block must hold at least
// sizeof(SdkRegisterParam) bytes. A null block yields a zeroed record, and the handler still posts
// its form.
SdkRegisterParam RegisterParam(const void* block) {
  SdkRegisterParam param{};
  if (block != nullptr) std::memcpy(&param, block, sizeof(param));
  return param;
}

// Domain and path are joined with nothing between them, so the separating slash must come from one
// of the two. Without a manager the result is the bare path.
std::string WebsiteUrl(const char* path) {
  CMainManager* manager = CMainManager::GetInstance();
  return (manager != nullptr ? manager->GetDomain(kServiceWebsite) : std::string()) + path;
}

// Notifies once for a refused, an unparsable and a successful answer alike. If the strict reader
// throws on the "code", control leaves before NotifyResult and ends in the catch of RunSignup.
void ParseSignupAnswer(CWebInterface& self, const SignupRequest& request, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelopeStrict(request.parserTag, answer, result, root, serviceCode)) {
    // On a refusal nCode keeps the value mapped from the service's code. The strict reader copies
    // no message, so the log line has just the number.
    if (serviceCode != 0) {
      WEB_LOG_ERROR("%s code=%d,respond error", request.parserTag, serviceCode);
    } else {
      // Overwrites the mapped code: a registration answered with code 0 reaches the client as 344,
      // a password reset as 357.
      result.nCode = request.successCode;
    }
  }
  NotifyResult(self, request.msgId, result);
}

// Posts the body and reports through the parser; a failure of the JSON
// reader is logged and reports nothing.
void RunSignup(CWebInterface& self, const SignupRequest& request, const std::string& body) {
  // The try covers sending as well as parsing. An answer whose "code" is a text, even "0", makes
  // the strict reader throw, so the client then gets no notification under this message id.
  try {
    WebCall call = WebCall::Post(request.handlerTag, WebsiteUrl(request.path), body);
    call.logDecoded = true;
    call.failureLine = SendFailureLine::SendFailed;
    std::string answer;
    if (!SendRequest(call, answer)) {
      // The return matters: without it the answer of a failed transfer would be parsed and a
      // second result notified.
      NotifyTransportFailure(self, request.msgId);
      return;
    }
    ParseSignupAnswer(self, request, answer);
  } catch (const std::exception& error) {
    WEB_LOG_ERROR("%s exception code=%s", request.handlerTag, error.what());
  }
}

}  // namespace

// The parameter is a plain text block with the account, not an SdkRegisterParam. On success the
// client gets code 0, since this request has no display code of its own.
void OnGetRegisterCodeReq(CWebInterface& self, void* param1, void*) {
  static constexpr SignupRequest kRequest{"[OnGetRegisterCodeReq]", "[ParseRegisterCodeResponse]",
                                          vexpaths::kSmsGetVerifyNumber, SDKMSG_GET_REGISTER_CODE, 0};
  FormBody body(true);
  body.Key("account", TextParam(param1, kSdkAccountBlockBytes));
  RunSignup(self, kRequest, body.Text());
}

// Takes all three form values from one SdkRegisterParam. The text-message code in achCode goes out
// as "vailno" here but as "verify" in the password reset, so the two forms can't share their keys.
void OnRegisterUserReq(CWebInterface& self, void* param1, void*) {
  static constexpr SignupRequest kRequest{"[OnRegisterUserReq]", "[ParseRegisterUserResponse]",
                                          vexpaths::kUserRegister, SDKMSG_GET_REGISTER, kRegisteredCode};
  const SdkRegisterParam param = RegisterParam(param1);
  FormBody body(true);
  body.Key("account", Field(param.achAccount, sizeof(param.achAccount)))
      .Key("vailno", Field(param.achCode, sizeof(param.achCode)))
      .Key("password", Field(param.achPassword, sizeof(param.achPassword)));
  RunSignup(self, kRequest, body.Text());
}

// Sends the same one-field form as OnGetRegisterCodeReq. Only the path, the tags and the message
// id tell the two requests apart.
void OnRegisterVerifyCodeReq(CWebInterface& self, void* param1, void*) {
  static constexpr SignupRequest kRequest{"[OnRegisterVerifyCodeReq]", "[ParseRegisterVerifyCodeResponse]",
                                          vexpaths::kRetrieveVerifyCode, SDKMSG_SEND_VERIFY_CODE, 0};
  FormBody body(true);
  body.Key("account", TextParam(param1, kSdkAccountBlockBytes));
  RunSignup(self, kRequest, body.Text());
}

// Uses the same parameter record as the registration, with achCode holding the code to be verified
// for the reset.
void OnRegisterModifyPwdReq(CWebInterface& self, void* param1, void*) {
  static constexpr SignupRequest kRequest{"[OnRegisterModifyPwdReq]", "[ParseRegisterModifyPwdResponse]",
                                          vexpaths::kRetrieveModifyPassword, SDKMSG_SEND_MODIFY_PWD,
                                          kPasswordResetCode};
  const SdkRegisterParam param = RegisterParam(param1);
  // Read once and sent as both "password" and "password_again", so the two form values are equal
  // by construction; a mistyped repetition has to be caught before this call.
  const std::string password = Field(param.achPassword, sizeof(param.achPassword));
  FormBody body(true);
  body.Key("account", Field(param.achAccount, sizeof(param.achAccount)))
      .Key("verify", Field(param.achCode, sizeof(param.achCode)))
      .Key("password", password)
      .Key("password_again", password);
  RunSignup(self, kRequest, body.Text());
}

// Bypasses RunSignup: the lenient reader is used, the service's message is copied into the result,
// and no exception is caught here.
void OnFeedBackReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnFeedBackReq]";
  static constexpr char kParserTag[] = "[ParseFeedBackResponse]";
  RequestUrl url(kServiceWebsite, "/form/add", true);
  url.Key("av", 1).RawKey("platform", "pc");
  // The business layer hands over a finished form body.
  std::string answer;
  // The body limit is 1 << 20, or 1,048,576 bytes. TextParam lowers it to the block's own size
  // when that is known and smaller.
  if (!SendRequest(WebCall::Post(kTag, url.Text(), TextParam(param1, 1 << 20)), answer)) {
    NotifyTransportFailure(self, SDKMSG_ADD_FEED_BACK);
    return;
  }
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  // Only adds a log line. ParseEnvelope has already put the mapped or the unparsable code into
  // result, so the notification below is right for each outcome.
  if (ParseEnvelope(kParserTag, answer, result, root, serviceCode) && serviceCode != 0) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kParserTag, serviceCode, result.achReserved);
  }
  NotifyResult(self, SDKMSG_ADD_FEED_BACK, result);
}
