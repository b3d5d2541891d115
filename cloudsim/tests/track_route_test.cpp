// The usage-tracking endpoint: a well-formed upload with the client's
// header is accepted, every malformed one refused.
#include <gtest/gtest.h>

#include "curl_client.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "sim_fixture.h"

namespace cloudsim::testing {
namespace {

using CloudsimTrack = SimFixture;

// The Base64 text as a form value: '+', '/' and '=' percent-encoded.
std::string TrackFormValue(const std::string& bytes) {
  std::string value;
  for (char c : Base64(bytes)) {
    if (c == '+') value += "%2B";
    else if (c == '/') value += "%2F";
    else if (c == '=') value += "%3D";
    else value += c;
  }
  return value;
}

struct TrackCase {
  const char* name;
  std::string agent;
  std::string body;
  int code;
};

TEST_F(CloudsimTrack, AWellFormedListIsAcceptedAndEveryOtherShapeRefused) {
  // Its Base64 text ends in "==", which reaches the route only encoded.
  const std::string list = R"([{"event":6000018,"properties":{"time":1700000000}},)"
                           R"({"event":6000028,"properties":{"time":1700000001}}])";
  const std::string good = "data=" + TrackFormValue(list);
  const TrackCase cases[] = {
      {"good", "U-Agent: hd|pc|4.9.1|77|9001", good, 0},
      {"no agent", "X-Other: 1", good, 300001},
      {"not base64", "U-Agent: hd|pc|4.9.1|77|9001", "data=%%%", 300001},
      {"not a list", "U-Agent: hd|pc|4.9.1|77|9001", "data=" + TrackFormValue(R"({"event":1})"), 300001},
      {"no time", "U-Agent: hd|pc|4.9.1|77|9001", "data=" + TrackFormValue(R"([{"event":1,"properties":{}}])"), 300001},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    HttpOptions options = Http();
    options.contentType = "application/x-www-form-urlencoded";
    options.headerLines = {c.agent};
    const HttpResult result = HttpPost(sim_->BaseUrl(kStatsService) + "/business/track/c3", c.body, options);
    ASSERT_EQ(result.curlCode, 0);
    Json::Value answer;
    ASSERT_TRUE(ParseJson(result.body, &answer)) << result.body;
    EXPECT_EQ(answer["code"].asInt(), c.code) << result.body;
  }
}

}  // namespace
}  // namespace cloudsim::testing
