#pragma once
// The handlers of the GB28181 family (request group 13) and the steps they
// share. Each handler is given the request's two parameter blocks by the
// command table of gb28181_interface.cpp, works on copies of them and
// reports through self.Notify.
#include <json/json.h>
#include <vexor/base/text.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apigate/gb28181_session.h"
#include "requests/web_request.h"

class CGB28181Interface;
struct SdkDeviceSettingParam;

namespace gb28181req {

// Streams (gb28181_streams.cpp).
void OnPlayVideoReq(CGB28181Interface& self, void* param1, void* param2);
void OnCloseVideoReq(CGB28181Interface& self, void* param1, void* param2);
void OnCloseHeartReq(CGB28181Interface& self, void* param1, void* param2);
void OnPlaybackControlReq(CGB28181Interface& self, void* param1, void* param2);
void OnPlayerControlReq1(CGB28181Interface& self, void* param1, void* param2);

// Records (gb28181_records.cpp).
void OnQueryRecordReq(CGB28181Interface& self, void* param1, void* param2);
void OnDownloadRecordReq(CGB28181Interface& self, void* param1, void* param2);

// Transport protocol and loss rate (gb28181_protocol.cpp).
void OnGetProtocolReq(CGB28181Interface& self, void* param1, void* param2);
void OnSetProtocolReq(CGB28181Interface& self, void* param1, void* param2);
void OnLossRateReq(CGB28181Interface& self, void* param1, void* param2);

// --- shared steps (gb28181_steps.cpp) ---

// The GB28181 service's base address + path + "?token=<token>&platform=pc".
RequestUrl ServiceUrl(std::string_view path);
// A GET or POST of this family: the failure line has a blank after the tag.
WebCall Get(const char* tag, const std::string& url);
WebCall Post(const char* tag, const std::string& url, const std::string& body);
// The signed-in user's id, sent as "client_id".
int32_t ClientId();
// "&sn=" with the text, only when it is not empty.
void AddSerial(RequestUrl& url, const char* field, size_t width);
// The text of a fixed field that may fill it without a terminator.
using vexbase::FieldText;

// The envelope of an answer: a parse failure writes "<tag> Parse Failed!",
// a service code other than 0 "<tag> parse error, code=%d achReserved=%s".
struct GbAnswer {
  bool parsed = false;
  int serviceCode = 0;  // the service's own code
  int mappedCode = 2;   // ServerCodeToSdkCode of it; 2 when not parsed
};
GbAnswer ReadGbAnswer(const char* parserTag, const std::string& answer, Json::Value& root, char* message = nullptr,
                      size_t messageSize = 0);

// The keep-alive address "<ip>:<port>/media_keep_alive?sn=<did>" of a play
// or download answer's data into `out` (cut to its size, terminated); false,
// leaving `out` as it was, when the answer's host is no plain host name or
// address or its port is out of range.
bool KeepAliveAddress(const Json::Value& data, char* out, size_t size);

// The stream address ("url", into `url`) and the keep-alive address (into
// `keepAlive`) of a play, speed or download answer: the service's code
// unmapped, 2 for an unreadable answer, 3 for one without a usable
// address (`keepAlive` then stays as it was).
int ReadStreamAddress(const char* parserTag, const std::string& answer, char* url, size_t urlSize, char* keepAlive,
                      size_t keepAliveSize);

// Closes one stream of a channel: "&live=1" live (tStart 0), "&live=2"
// playback (nRate <= 0), "&live=3" download. Reports nothing.
void CloseVideo(const GB28181Session& session);

// Reads the transport protocol of a setting record (types 40 and 41); the
// value read, or -1 when none was read (`code` then says why: 1 not sent,
// 2 not readable, 3 no protocol value, else the service's code).
int ReadProtocol(const SdkDeviceSettingParam& setting, int* code);

}  // namespace gb28181req
