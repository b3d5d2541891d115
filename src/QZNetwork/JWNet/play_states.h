#pragma once
// The play states the library reports to the host (OnPlaystateChange of the
// network and camera callbacks): every code by name, with its text where the
// text is fixed. A code may stand for several cases that the host does not
// tell apart (123, 102, 103, 115); each case has its own entry. States whose
// text carries details of the case have a code only, with the text's form.
#include <cstdint>

namespace qznet {

struct PlayStateText {
  int32_t code;
  const char* text;
};

namespace play_state {

// The entry servers and the channel query (network callback).
inline constexpr int32_t kEntryQueryError = 2;  // "errorcode from entry :  errcode=<n> description=<text>"
inline constexpr PlayStateText kNewEntryServers{3, "recv new entry servers."};
inline constexpr PlayStateText kEntryConfigStart{101, "Start Get Entry Config."};
inline constexpr PlayStateText kEntryConfigNoGroup{102, "Get entry config faild,group num is null."};
inline constexpr PlayStateText kEntryConfigNoEntry{102, "Get entry config faild,entry num is null."};
inline constexpr PlayStateText kEntryConfigReady{103, "Get entry config success!"};
inline constexpr PlayStateText kEntryConfigFirstLoad{103, "Get entry config success"};
inline constexpr PlayStateText kQueryingDevice{111, "Now query device from entry server..."};
inline constexpr int32_t kChannelQuerySucceeded = 114;  // the channel and " with udp success" or " success"
inline constexpr int32_t kChannelQueryFailed = 115;     // the channel and " with udp failed" or " with tcp failed"

// The remote camera.
inline constexpr PlayStateText kOpenVideo{1, "Open Video"};
inline constexpr PlayStateText kMachineControl{1, "Machine Control"};
inline constexpr PlayStateText kStopVideo{8, "Stop Video"};
inline constexpr PlayStateText kStreamServerQueryFailed{115, "OnQueryDevcie faild!"};
inline constexpr PlayStateText kStreamServerFound{121, "Get stream server."};
inline constexpr PlayStateText kSessionTimeout{123, "session timeout"};
inline constexpr PlayStateText kSessionCreateFailed{130, "session create failed"};
inline constexpr int32_t kStreamServerAddress = 301;  // "Stream Server ip=<address> port=<port>"

// The stream sessions.
inline constexpr PlayStateText kStreamLoginSucceeded{124, "Login stream server success."};
inline constexpr PlayStateText kReconnectsExhausted{125, "Reconnect has exceeded 60 times."};
inline constexpr int32_t kFirstKeyFrame = 126;  // "recv first key frame:<ms>ms.\n"
inline constexpr PlayStateText kDeviceLoginFailed{127, "Login device faild."};
inline constexpr PlayStateText kDeviceLoginSucceeded{128, "Login  device success."};
inline constexpr int32_t kReconnecting = 138;  // "Retry to Reconnect with stream_server(<address>) \n"
inline constexpr PlayStateText kOtherUserSendsData{140, "have other user send user data."};
inline constexpr PlayStateText kForcedOffline{202, "force offline!"};
inline constexpr int32_t kReceiveRate = 302;  // "<rate>(<volume>)"
inline constexpr PlayStateText kCardPresent{311, "Has TF Card."};
inline constexpr PlayStateText kNoCard{312, "Not TF Card."};
inline constexpr PlayStateText kPrivateModeOn{313, "Private Model is Open."};
inline constexpr PlayStateText kPrivateModeOff{314, "Private Model is Close."};

// The stream server's login refusals, by its result code; any result not
// listed is kStreamLoginFailed.
inline constexpr PlayStateText kStreamLoginFailed{123, "Login stream server faild."};
struct RefusalState {
  int32_t result;
  PlayStateText state;
};
inline constexpr RefusalState kLoginRefusals[] = {
    {-2, {131, "device is offline."}},
    {-3, {133, "channel rate invalid."}},
    {-5, {132, "token invalid."}},
    {-6, {134, "stream server has exceeded the max session num !"}},
    {-7, {135, "query nvr history failed,because device is offline !"}},
    {-8, {136, "ipc has no tfcard"}},
    {-9, {137, "ipc with other user !"}},
    {-10, {129, "stream server has exceeded the max stream num !"}},
};

}  // namespace play_state
}  // namespace qznet
