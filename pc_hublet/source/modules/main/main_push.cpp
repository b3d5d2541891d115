// The push-message server: its address from the web-API client, the login
// through netlet with bounded repeats, and each pushed message turned into
// a cached message with its display text and picture entry.
#include <apigate/message_records.h>
#include <netlet/netlet.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hublet/hublet_cfg.h"
#include "hublet/hublet_login.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_log.h"
#include "modules/main/main_module.h"
#include "modules/main/main_pictures.h"
#include "modules/main/main_push_text.h"
#include "modules/main/main_support.h"

// OnServerMsgPushNtf copies the pushed bytes straight over an SdkMsgInfo, so both records need the
// same size and the same place for each field checked here. A field added to just one of them
// stops the build instead of shifting texts.
static_assert(sizeof(PushMessage) == sizeof(SdkMsgInfo), "a pushed message is cached as a pulled one");
static_assert(offsetof(PushMessage, nType) == offsetof(SdkMsgInfo, push_kind));
static_assert(offsetof(PushMessage, achPrimary) == offsetof(SdkMsgInfo, title));
static_assert(offsetof(PushMessage, achText) == offsetof(SdkMsgInfo, text));
static_assert(offsetof(PushMessage, achGroupName) == offsetof(SdkMsgInfo, group_name));
static_assert(offsetof(PushMessage, achDetail) == offsetof(SdkMsgInfo, category_area));

namespace {

// Compared with <= before the count goes up: from 0, the failures at counts 0 to 5 each bring a
// repeat, so six repeats follow the first try and the seventh failure in a row ends the series.
constexpr int kMaxMsgServerRepeats = 5;
constexpr int32_t kMsgServerSessionKind = 3;

const SdkLoginParam* LoginInput() {
  HubletLogin* login = mainmodule::Login();
  return login ? reinterpret_cast<const SdkLoginParam*>(login->GetLoginParam()) : nullptr;
}

const SdkLoginInfo* LoginAnswer() {
  HubletLogin* login = mainmodule::Login();
  return login ? reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult()) : nullptr;
}

// Read afresh for each pushed message, so a changed setting counts from the next push on. Without
// a config module the filter stays zeroed, and just the sub-types kept regardless of the filter
// get through.
MsgFilterSetting PushFilter() {
  MsgFilterSetting filter{};
  if (HubletCfg* config = mainmodule::Config()) config->GetMsgFilter(&filter);
  return filter;
}

// Kind 3 and local id 41 give the name "3#41#0.jpg", which ties the picture to its message.
// PlacePicture works on the local entry first and the list takes its copy afterwards, so whatever
// it sets there is cached too.
void AddPushPicture(const SdkMsgInfo& message, int kind, const std::string& url) {
  SdkMsgImageInfo picture{};
  picture.category = kind;
  picture.local_id = message.local_id;
  picture.index = 0;
  vexbase::CopyToField(url, picture.url, sizeof(picture.url));
  char name[sizeof(picture.file_name)];
  std::snprintf(name, sizeof(name), "%d#%d#%d.jpg", kind, message.local_id, 0);
  mainpictures::PlacePicture(&picture, name);
  CDataCache::GetInstance()->Messages2().push_back(picture);
}

}  // namespace

void CMain::RequestMsgServer() {
  // Raised before the request goes out, since OnGetMsgServerRsp drops an answer that finds the
  // flag down.
  m_msgServerAsked = true;
  Sdk_Get_Msg_Server();
}

int CMain::OnGetMsgServerRsp(void* data, void* extra) {
  const SdkResult* result = mainmodule::ResultOf(data);
  if (!result || !m_msgServerAsked || !SignedIn()) return 0;
  // A good code without a record counts as a failure too, because there is no address to log in
  // to.
  if (result->nCode != 0 || !extra) {
    MAIN_LOG(Error, "[OnGetMsgServerRsp] nTimes=%d, dwErrID=%d, achReserved=%.132s", m_msgServerQueries, result->nCode,
             result->achReserved);
    if (m_msgServerQueries <= kMaxMsgServerRepeats) {
      ++m_msgServerQueries;
      RequestMsgServer();
    } else {
      m_msgServerAsked = false;
      MAIN_LOG(Error, "[OnGetMsgServerRsp] Failed!!!!!!");
    }
    return 0;
  }
  m_msgServerAsked = false;
  m_msgServerQueries = 0;
  NetServerParam server{};
  std::memcpy(&server, extra, sizeof(server));
  // OnMsgServerConnectionLost knows the push connection by this kind, so both must use the same
  // constant.
  server.key.emType = kMsgServerSessionKind;
  if (const SdkLoginParam* input = LoginInput())
    vexbase::CopyToField(vexbase::FieldText(input->achUser, sizeof(input->achUser)), server.achUserName,
                         sizeof(server.achUserName));
  if (const SdkLoginInfo* answer = LoginAnswer())
    vexbase::CopyToField(vexbase::FieldText(answer->achToken, sizeof(answer->achToken)), server.achToken,
                         sizeof(server.achToken));
  MAIN_LOG(Info, "[OnGetMsgServerRsp] nTimes=%d, achIP=%.32s, wPort=%d, achUser=%.64s", m_msgServerQueries,
           server.achIP, server.wPort, server.achUserName);
  NetletLink().Net_Login_Msg_Server(&server);
  return 0;
}

int CMain::OnLoginMsgServerRsp(void* data, void*) {
  const NetResult* result = static_cast<const NetResult*>(data);
  if (!result || !SignedIn()) return 0;
  MAIN_LOG(Info, "[OnLoginMsgServerRsp] nTimes=%d, dwErrID=%u, achReserved=%.132s", m_msgServerLogins, result->dwErrID,
           result->achReserved);
  if (result->dwErrID == kNetOk) {
    m_msgServerLogins = 0;
    return 0;
  }
  // A failed login asks for the address again instead of retrying the one it had.
  if (m_msgServerLogins > kMaxMsgServerRepeats) return 0;
  // The address query starts from the login count, so late rounds get fewer repeats: with four
  // logins already repeated, a failing query is asked again at counts 4 and 5 and then given up.
  m_msgServerQueries = m_msgServerLogins;
  ++m_msgServerLogins;
  RequestMsgServer();
  return 0;
}

// A push connection that ends (the server closed it or its keep-alive went
// unanswered) is opened again at the address the service names now. The
// request goes through this module, whose answer handler logs in only to a
// server it asked for.
int CMain::OnMsgServerConnectionLost(void* data, void*) {
  const auto* key = static_cast<const ServerKey*>(data);
  if (!key || key->emType != kMsgServerSessionKind || !SignedIn()) return 0;
  RequestMsgServer();
  return 0;
}

int CMain::OnServerMsgPushNtf(void* data, void* extra) {
  const NetResult* result = static_cast<const NetResult*>(data);
  if (!result) return 0;
  MAIN_LOG(Info, "[OnServerMsgPushNtf] dwErrID=%u, achReserved=%.132s", result->dwErrID, result->achReserved);
  if (result->dwErrID != kNetOk || !extra || !SignedIn()) return 0;
  SdkMsgInfo message{};
  // The judging below rewrites texts in the message, so it works on a copy and leaves the caller's
  // record as it came.
  std::memcpy(&message, extra, sizeof(message));
  if (message.push_kind != 2) return 0;
  // The lambda captures nothing, as it must to convert to the plain function pointer of
  // PushStoreLookup.
  const PushVerdict verdict = JudgePushedMessage(PushFilter(), &message, [](int storeId, SdkStoreInfo* out) {
    const SdkStoreInfo* store = CStoreRegistry::GetInstance()->GetStore(storeId);
    if (store) *out = *store;
    return store != nullptr;
  });
  if (!verdict.keep) return 0;
  // The picture entry goes in before the client is told, so it can be found as soon as the notice
  // arrives.
  if (verdict.pictureKind != 0) AddPushPicture(message, verdict.pictureKind, verdict.pictureUrl);
  CDataCache* cache = CDataCache::GetInstance();
  cache->Messages().push_back(message);
  // The notice carries the address of the cached element; the local copy is gone once this handler
  // returns.
  mainmodule::Notify(WM_HUB_SERVER_MSG_PUSH, mainmodule::AsParam(&cache->Messages().back()), 0);
  return 0;
}
