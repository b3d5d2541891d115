// Cloud recordings of the video service: the upload history of a channel
// as 20-second slot bitmaps, and an HLS playlist of the span. Both check
// the signed token of the query with the simulator's own HMAC-SHA1.
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <charconv>
#include <vector>

namespace cloudsim {
namespace {

constexpr int kM3u8Service = 2;
// The cloud-storage application number and signing key the client's
// settings default to.
constexpr const char* kAppNumber = "100168";
constexpr const char* kSignKey = "vx9Kc2m7Q";
constexpr int kSlotSeconds = 20;
// The client's synchronous playback lists two days around the play time at
// once.
constexpr int64_t kLongestSpan = 2 * 86400;
constexpr int kBadSign = 40301;

bool Unbase64(const std::string& text, std::string* out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::string bytes(text.size() / 4 * 3 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return false;
  size_t length = static_cast<size_t>(n);
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --length;
  bytes.resize(length);
  *out = bytes;
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

bool ReadCloudNumber(const std::string& text, int64_t* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Empty when the token is sound; else why not.
std::string CheckSign(const Request& request, int64_t now) {
  const std::vector<std::string> token = Split(request.Value("sign"), ';');
  std::string plain;
  if (token.size() != 2 || !Unbase64(token[1], &plain)) return "malformed sign";
  const std::vector<std::string> fields = Split(plain, ';');
  int64_t lifetime = 0;
  int64_t issued = 0;
  int64_t nonce = 0;
  if (fields.size() != 4 || fields[0] != kAppNumber || !ReadCloudNumber(fields[1], &lifetime) ||
      !ReadCloudNumber(fields[2], &issued) || !ReadCloudNumber(fields[3], &nonce) || nonce < 1000 || nonce > 9999) {
    return "malformed sign";
  }
  if (now > issued + lifetime || issued > now + 300) return "sign expired";
  const std::string text = request.Value("device_id") + ";" + request.Value("channel_id") + ";" +
                           request.Value("start_time") + ";" + request.Value("end_time") + ";" + plain;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  HMAC(EVP_sha1(), kSignKey, static_cast<int>(std::string(kSignKey).size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &macLength);
  return Base64(std::string_view(reinterpret_cast<const char*>(mac), macLength)) == token[0] ? "" : "sign mismatch";
}

bool ReadSpan(const Request& request, int64_t longest, int64_t* start, int64_t* end) {
  return ReadCloudNumber(request.Value("start_time"), start) && ReadCloudNumber(request.Value("end_time"), end) &&
         *end > *start && *end - *start <= longest;
}

// The span of the cloud recording: the world's days back from now.
struct CloudRecording {
  int64_t from = 0;
  int64_t to = 0;
  bool Holds(int64_t t) const { return t >= from && t < to; }
};

int64_t CloudRecordSeconds(RouteContext& context) { return int64_t{context.world().cloudRecordDays} * 86400; }

CloudRecording RecordingOf(RouteContext& context) {
  const int64_t now = context.NowSeconds();
  return CloudRecording{now - CloudRecordSeconds(context), now};
}

// A playlist runs from the play time to now, as far back as the cycle the
// play token gives, which begins a little before the recording does.
int64_t LongestPlaylist(RouteContext& context) { return CloudRecordSeconds(context) + kCloudWindowLagSeconds; }

// One bit a slot, four slots a hex digit, the first slot the highest bit.
// Every third group of four slots of the simulated camera was not
// uploaded, nor any slot outside the recording.
std::string UploadBitmap(int64_t start, int64_t end, const CloudRecording& recording) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const int64_t characters = (end - start + 4 * kSlotSeconds - 1) / (4 * kSlotSeconds);
  std::string bitmap;
  for (int64_t i = 0; i < characters; ++i) {
    int digit = 0;
    for (int bit = 0; bit < 4 && i % 3 != 2; ++bit) {
      if (recording.Holds(start + (4 * i + bit) * kSlotSeconds)) digit |= 8 >> bit;
    }
    bitmap.push_back(kHexDigits[digit]);
  }
  return bitmap;
}

// The device id as one path piece: anything but letters, digits, '-', '_'
// and '.' is percent-encoded, so the query cannot add playlist lines.
std::string PathSafe(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.') {
      out.push_back(c);
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

Answer History(const Request& request, RouteContext& context) {
  const std::string why = CheckSign(request, context.NowSeconds());
  if (!why.empty()) return Answer::Envelope(kBadSign, why, "");
  int64_t start = 0;
  int64_t end = 0;
  if (!ReadSpan(request, kLongestSpan, &start, &end)) {
    return Answer::Envelope(codes::kMissingParameter, "bad time span", "");
  }
  const CloudRecording recording = RecordingOf(context);
  Json::Value data(Json::arrayValue);
  // A span the recording does not reach has no upload stream at all.
  if (end <= recording.from || start >= recording.to) return Answer::Envelope(0, "success", CompactJson(data));
  Json::Value stream(Json::objectValue);
  stream["platformkey"] = "vxcs";
  stream["channel_index"] = request.Value("channel_id");
  stream["start_utc"] = std::to_string(start);
  stream["ts_utc"] = std::to_string(start);
  stream["serice_ip"] = "127.0.0.1";
  stream["did"] = request.Value("device_id");
  stream["upload_rate"] = "512";
  stream["expires"] = 3600;
  stream["uploadinfo"] = UploadBitmap(start, end, recording);
  data.append(stream);
  return Answer::Envelope(0, "success", CompactJson(data));
}

Answer Playlist(const Request& request, RouteContext& context) {
  const std::string why = CheckSign(request, context.NowSeconds());
  if (!why.empty()) return Answer::Text(403, why);
  int64_t start = 0;
  int64_t end = 0;
  if (!ReadSpan(request, LongestPlaylist(context), &start, &end)) return Answer::Text(400, "bad time span");
  const CloudRecording recording = RecordingOf(context);
  if (end <= recording.from || start >= recording.to) return Answer::Text(404, "no cloud record in the span");
  // The playlist starts at the first slot of the span the recording holds.
  const int64_t first =
      start >= recording.from ? start : start + (recording.from - start + kSlotSeconds - 1) / kSlotSeconds * kSlotSeconds;
  const std::string& folder = context.options().recordedSegmentsUrl;
  const std::string prefix = (folder.empty() ? "/video/segment" : folder) + "/" + PathSafe(request.Value("device_id"));
  std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:20\n#EXT-X-MEDIA-SEQUENCE:0\n";
  for (int64_t t = first; t < end; t += kSlotSeconds) {
    playlist += "#EXTINF:20.000,\n" + prefix + "_" + std::to_string(t) + ".ts\n";
  }
  playlist += "#EXT-X-ENDLIST\n";
  return Answer::Text(200, playlist, "application/vnd.apple.mpegurl");
}

}  // namespace

void AddCloudRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kM3u8Service, "GET", "/video/history", History, TokenRule::None);
  dispatcher.AddRoute(kM3u8Service, "GET", "/video/playlist.m3u8", Playlist, TokenRule::None);
}

}  // namespace cloudsim
