#pragma once
// End-to-end fixture of the face and heat-map requests: the store
// fixture's simulator (small world with its "faces" part) and session,
// with the client's service settings pointed at the simulator so that a
// floor plan upload reaches its storage host.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "apigate/face_list_api.h"
#include "stores/store_fixture.h"

inline constexpr int kFaceWebsite = 9;
inline constexpr int kFaceBase = 14;
inline constexpr int kFaceStandard = 16;

class FaceFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    setenv("VEXOR_SERVICE_INI", sim_->ClientSettingsFile().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VEXOR_SERVICE_INI");
    StoreFixture::TearDown();
  }

  // Runs `post` (which must return 0) and waits for the result `msgId`;
  // the notices of the request.
  template <typename Post>
  std::vector<RecordedNotice> Run(int msgId, Post post) {
    const size_t before = host_.Notices().size();
    EXPECT_EQ(post(), 0);
    return Until(msgId, before);
  }

  // The decoded value of `key` in the last request to a path (query first,
  // then form body).
  std::string LastValue(int service, const char* path, const char* key) {
    const auto sent = Sent(service, path);
    return sent.empty() ? std::string("<not sent>") : sent.back().request.Value(key);
  }
  bool LastHas(int service, const char* path, const char* key) {
    const auto sent = Sent(service, path);
    return !sent.empty() && sent.back().request.Find(key) != nullptr;
  }

  static std::string ExtraText(const RecordedNotice& notice) {
    return notice.extra.empty() ? std::string() : std::string(reinterpret_cast<const char*>(notice.extra.data()));
  }
};

// Seconds since 1970 of a local time of day.
inline int64_t LocalTimeOf(int year, int month, int day, int hour = 0) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

// A user id, name and serial with blanks, quotes, "&" and CJK, as the
// small world holds them.
inline constexpr char kAwkwardUser[] = "FU 10\"03\" & 李";
inline constexpr char kAwkwardCamera[] = "HEAT 301 \"A\" & 东";
