// The push-message server (2045): the first node of the service's sorted
// list of push servers, handed back as netlet's login record with the
// session kind and the login token already in place.
#include <netlet/netlet.h>

#include <string>

#include "apigate/message_records.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/messages/message_commands.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

constexpr char kPushServerType[] = "10007";
constexpr int32_t kPushSessionKind = 3;
constexpr size_t kTokenField = 512;  // the token keeps at most 511 characters

NetServerParam PushLoginRecord() {
  NetServerParam server{};
  server.key.emType = kPushSessionKind;
  CMainManager* manager = CMainManager::GetInstance();
  const std::string token = manager != nullptr ? manager->GetToken() : std::string();
  vexbase::CopyToField(token, server.achToken, kTokenField);
  return server;
}

// An empty node list is its own failure (3) whatever the code said; only a
// success takes the first node's address.
void ReadFirstNode(const Json::Value& root, SdkResult& result, NetServerParam& server) {
  const Json::Value& nodes = Member(root, "data");
  if (!nodes.isArray() || nodes.empty()) {
    result.nCode = kSdkCodeUnknownServiceCode;
    return;
  }
  if (result.nCode != 0) return;
  const Json::Value& first = nodes[0];
  CopyJsonText(Member(first, "ip"), server.achIP);
  server.wPort = static_cast<uint16_t>(TextNumber(Member(first, "port")));
}

}  // namespace

void OnGetMsgServerReq(CMsgInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetMsgServerReq]";
  static constexpr char kParserTag[] = "[ParseGetMsgServerResponse]";
  RequestUrl url(kServiceDiscovery, "/middleware/tws/node_sorted_get");
  url.Standard(1).Key("type_id", kPushServerType);
  std::string answer;
  if (!SendOrAnswerFailure(self, SDKMSG_GET_MSG_SERVER, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  NetServerParam server = PushLoginRecord();
  AnswerRules rules;
  rules.copyMessage = false;  // this answer names its text "message"
  rules.line = ServiceErrorLine::None;
  Json::Value root;
  const AnswerEnvelope envelope = ReadEnvelope(rules, kParserTag, answer, &result, root);
  if (envelope.parsed) {
    CopyJsonText(Member(root, "message"), result.achReserved, kSdkResultMessageMaxChars + 1);
    ReadFirstNode(root, result, server);
    WEB_LOG_INFO("%s nCode=%d achReserved=%s", kParserTag, envelope.serviceCode, result.achReserved);
  }
  self.Notify(SDKMSG_GET_MSG_SERVER, &result, &server, sizeof(result), sizeof(server));
}
