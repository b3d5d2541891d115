#pragma once
// The choices a play request makes in one place: whether the device is
// reached as a GB28181 camera or over the device-stream protocol, and
// whether the live or the playback side of its token applies.
#include <cstdint>
#include <string>

#include <apigate/store_records.h>

namespace play_request {

// The request's window (the first 32 bits of the record).
uint32_t Window(const PlayRequest& request);
void SetWindow(PlayRequest& request, uint32_t window);

// The words behind the record source that the web-API client carries
// unread: the volume (below 1 starts muted), the restart flag and the
// caller's value (token-only requests: returned with the token).
int32_t Volume(const PlayRequest& request);
int32_t RestartFlag(const PlayRequest& request);
void SetVolume(PlayRequest& request, int32_t volume);
int32_t UserValue(const PlayRequest& request);
void SetUserValue(PlayRequest& request, int32_t value);
// Tours: the group name and the request's place in the tour; a stream
// replacement carries its GB28181 speed step as the index.
std::string TourText(const PlayRequest& request);
void SetTourText(PlayRequest& request, const std::string& text);
int32_t TourIndex(const PlayRequest& request);
void SetTourIndex(PlayRequest& request, int32_t index);
bool IsGb28181(const PlayRequest& request);
// A request with a non-zero play time.
bool IsPlayback(const PlayRequest& request);

// The channel record's device serial, always.
std::string DeviceSerial(const PlayRequest& request);
// The name the stream is keyed by in the native SDK.
std::string DeviceId(const PlayRequest& request);
std::string DeviceToken(const PlayRequest& request);
int32_t ChannelIndex(const PlayRequest& request);
// The offered rate closest to the channel's desired one; the desired rate
// when none is closer to it than it is to 0 (GB28181: always the desired).
int32_t ChooseRate(const PlayRequest& request);
// GB28181: always. Otherwise a seek or playback request (mode 2) whose play
// time lies in the token's cloud record window, start included, end not.
bool IsPlayTimeCovered(const PlayRequest& request);

}  // namespace play_request
