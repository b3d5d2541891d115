#pragma once
// What the tests that read activity reports from the simulator's journal
// share: the web-API client signed in to the small world, the time text of
// the activity records and the bound of their waits.
#include <gtest/gtest.h>

#include <apigate/apigate.h>
#include <apigate/result_ids.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "vexor/testsupport/temp_dir.h"

namespace actjournal {

// Every wait of these tests is for an event; its bound only ends a hang,
// and a loaded machine may take seconds over one request.
template <typename Condition>
bool WaitFor(Condition condition) {
  return vextest::WaitUntil(condition, 60000);
}

inline std::atomic<int>& LoginCode() {
  static std::atomic<int> code{-1};
  return code;
}

inline int RecordLoginAnswer(int msgId, void* data, void*, int dataSize, int) {
  if (msgId == SDKMSG_LOGIN && data && dataSize >= static_cast<int>(sizeof(SdkResult)))
    LoginCode() = static_cast<const SdkResult*>(data)->nCode;
  return 0;
}

// Signs the small world's first account in and waits for the answer.
inline void SignInSmallWorld() {
  Sdk_SetNotify(&RecordLoginAnswer);
  SdkLoginParam param{};
  std::strcpy(param.achUser, "13800000001");
  std::strcpy(param.achPwd, "small-pass-1");
  LoginCode() = -1;  // this test's login answers, not an earlier test's
  ASSERT_EQ(Sdk_Login(&param), 0);
  ASSERT_TRUE(WaitFor([] { return LoginCode().load() >= 0; }));
  ASSERT_EQ(LoginCode().load(), 0);
}

// "YYYY-MM-DD hh:mm:ss" of a second count, in UTC.
inline std::string TimeText(int64_t seconds) {
  const time_t value = static_cast<time_t>(seconds);
  std::tm utc{};
  gmtime_r(&value, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

}  // namespace actjournal
