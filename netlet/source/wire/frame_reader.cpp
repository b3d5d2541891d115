/*
 * Examines the front of a connection's buffer, one step per call. The first byte chooses the
 * branch: '{' looks for the end mark and parses the JSON before it, '$' reads a binary length when
 * RTP is on, and anything else is skipped. Nothing is kept between calls, so an incomplete frame
 * is scanned again from its start once more bytes are held.
 */
#include "frame_reader.h"

#include <cjson/cJSON.h>
#include <vexor/base/json_number.h>

#include <cstring>
#include <string_view>

namespace netlet {
namespace {

size_t NextFrameStart(const uint8_t* data, size_t held, bool rtpOn) {
  // Byte 0 was already refused as a start, so the search begins at 1 and garbage consumes at least
  // one byte.
  for (size_t i = 1; i < held; ++i) {
    if (data[i] == '{' || (rtpOn && data[i] == '$')) return i;
  }
  return held;
}

}  // namespace

bool ReadTextMessage(const char* text, size_t length, TextMessage* message) {
  cJSON* root = cJSON_ParseWithLength(text, length);
  if (!root) return false;
  bool read = false;
  const cJSON* cmd = cJSON_GetObjectItemCaseSensitive(root, "cmd");
  if (cJSON_IsObject(root) && cJSON_IsString(cmd)) {
    read = true;
    message->cmd = cmd->valuestring;
    const cJSON* error = cJSON_GetObjectItemCaseSensitive(root, "error");
    message->error = cJSON_IsNumber(error) ? vexbase::JsonNumberAs<int>(error->valuedouble).value_or(0) : 0;
    const cJSON* reason = cJSON_GetObjectItemCaseSensitive(root, "reason");
    message->hasReason = cJSON_IsString(reason);
    message->reason = message->hasReason ? reason->valuestring : "";
  }
  cJSON_Delete(root);
  return read;
}

FrameStep ScanFrame(const uint8_t* data, size_t held, size_t capacity, bool rtpOn) {
  FrameStep step;
  if (held == 0) return step;
  if (data[0] == '{') {
    const std::string_view bytes(reinterpret_cast<const char*>(data), held);
    const size_t end = bytes.find(kFrameEnd);
    if (end == std::string_view::npos) {
      // A full buffer has no room left for the missing end mark.
      if (held >= capacity) step.kind = FrameStep::kImpossible;
      return step;
    }
    step.consumed = end + 4;
    step.textLength = end;
    step.kind = ReadTextMessage(bytes.data(), end, &step.message) ? FrameStep::kText : FrameStep::kBadText;
    return step;
  }
  if (data[0] == '$' && rtpOn) {
    if (held < 4) return step;
    // Big-endian, not counting the 4-byte header: 0x05 0x14 is 1300, so 1304 bytes are consumed.
    const size_t length = (static_cast<size_t>(data[2]) << 8) | data[3];
    if (length + 4 > capacity) {
      step.kind = FrameStep::kImpossible;
      return step;
    }
    if (held < length + 4) return step;
    step.kind = FrameStep::kBinary;
    step.packetLength = length;
    step.consumed = length + 4;
    return step;
  }
  step.kind = FrameStep::kGarbage;
  step.consumed = NextFrameStart(data, held, rtpOn);
  return step;
}

}  // namespace netlet
