/*
 * Checks request parsing, range resolution and the path rule as plain functions, without a socket.
 * The range table holds the header, the body size and the expected inclusive positions, so a new
 * case is one more row.
 */
#include "http_request.h"

#include <gtest/gtest.h>

namespace cloudsim {
namespace {

TEST(CloudsimMediaRequest, ParsesMethodPathRangeAndClose) {
  HttpRequest request;
  ASSERT_TRUE(ParseHttpRequest(
      "GET /a/seg0.ts?token=x HTTP/1.1\r\nRange: bytes=10-\r\nConnection: close\r\n\r\n", &request));
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "a/seg0.ts");
  EXPECT_TRUE(request.range.present);
  EXPECT_EQ(request.range.first, 10u);
  EXPECT_FALSE(request.range.hasLast);
  EXPECT_TRUE(request.closeAfter);
}

TEST(CloudsimMediaRequest, RefusesMalformedHeads) {
  HttpRequest request;
  // The first line holds one word, so reading the target fails.
  EXPECT_FALSE(ParseHttpRequest("GET\r\n\r\n", &request));
  EXPECT_FALSE(ParseHttpRequest("GET nopath HTTP/1.1\r\n\r\n", &request));
  // The last position lies before the first; one bad range fails the whole head.
  EXPECT_FALSE(ParseHttpRequest("GET /x HTTP/1.1\r\nRange: bytes=9-3\r\n\r\n", &request));
  EXPECT_FALSE(ParseHttpRequest("GET /x HTTP/1.1\r\nRange: items=1-\r\n\r\n", &request));
}

TEST(CloudsimMediaRequest, ResolvesRangesAgainstTheBodySize) {
  struct Case {
    // Filled in the order present, first, hasLast, last, so {true, 10, false, 0} stands for
    // "bytes=10-".
    RangeHeader header;
    size_t size;
    bool valid;
    size_t first, last;
  } cases[] = {
      {{}, 100, true, 0, 99},
      {{true, 10, false, 0}, 100, true, 10, 99},
      {{true, 10, true, 19}, 100, true, 10, 19},
      {{true, 10, true, 500}, 100, true, 10, 99},
      {{true, 100, false, 0}, 100, false, 0, 0},
  };
  for (const auto& c : cases) {
    ByteRange range = ResolveRange(c.header, c.size);
    EXPECT_EQ(range.valid, c.valid);
    // A range that is not valid carries no positions worth comparing.
    if (!c.valid) continue;
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.last, c.last);
  }
}

TEST(CloudsimMediaRequest, KeepsPathsInsideTheFolder) {
  EXPECT_TRUE(IsSafeRelativePath("clip.mp4"));
  EXPECT_TRUE(IsSafeRelativePath("hls/seg1.ts"));
  // "a//b" is refused for its empty part, and the backslash wherever it stands.
  for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a\\b", "a//b"}) EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
}

}  // namespace
}  // namespace cloudsim
