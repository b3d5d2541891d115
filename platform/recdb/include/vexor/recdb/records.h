#pragma once
// The rows exchanged with the recdb tables.
#include <cstddef>
#include <cstdint>
#include <string>

// One remembered user. A record of fixed fields only: its byte layout is the
// one the login code builds and reads.
struct tagDBUserInfo {
  char name[64];       // the account
  char password[64];   // clear text in memory; protected at rest
  int32_t remember;
  int32_t autoLogin;
  char version[96];    // "user_info_ver 1.0", NUL-padded
};
static_assert(sizeof(tagDBUserInfo) == 232);
static_assert(offsetof(tagDBUserInfo, password) == 64);
static_assert(offsetof(tagDBUserInfo, remember) == 128);
static_assert(offsetof(tagDBUserInfo, autoLogin) == 132);
static_assert(offsetof(tagDBUserInfo, version) == 136);

// One saved play window: which channel played in which window of a page.
struct Player_Record {
  std::string account;
  std::string password;    // protected at rest when not empty
  std::string channelKey;
  std::string spare;
  std::string time;        // "YYYY-MM-DD hh:mm:ss" of the insert
  int32_t storeId = 0;
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t kind = 0;        // 1 live page, 2 playback page
  int32_t window = 0;      // index of the window in its page
};

// One flipped channel of a device.
struct Video_Flip {
  int32_t channel = 0;
  int32_t flip = 0;
  std::string account;
  std::string password;    // protected at rest when not empty
  std::string deviceKey;
  std::string time;
};
