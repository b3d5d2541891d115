#pragma once
// The records every request family shares with the host through the notify
// callback: the result record and the callback itself.
//
// Contract of the callback (registered with Sdk_SetNotify):
//  - it runs on a worker thread of the request pool, and up to six workers
//    may be inside it at the same time;
//  - `data` (dataSize bytes) and `extra` (extraSize bytes, or null and 0) are
//    valid only during the call: the receiver copies what it keeps, member by
//    member for records that hold standard-library objects;
//  - apigate holds none of its own locks while it calls the callback, so the
//    receiver may call any export, synchronous ones included;
//  - the return value is handed back to the reporting handler, which ignores
//    it.
#include <cstddef>
#include <cstdint>

struct SdkResult {
  int32_t nCode;           // 0 success, 1 not sent / no answer, 2 answer is not a JSON object, else mapped service code
  int32_t nExtra;          // 0 unless the reporting handler says otherwise
  char achReserved[132];   // the service's "msg", at most 129 characters, NUL-terminated
};
static_assert(sizeof(SdkResult) == 140);
static_assert(offsetof(SdkResult, nExtra) == 4);
static_assert(offsetof(SdkResult, achReserved) == 8);

// Result codes the pipeline sets itself.
inline constexpr int32_t kSdkCodeSuccess = 0;
inline constexpr int32_t kSdkCodeTransportFailed = 1;
inline constexpr int32_t kSdkCodeUnparsableAnswer = 2;
inline constexpr int32_t kSdkCodeUnknownServiceCode = 3;
// No answer: the service's certificate is not trusted.
inline constexpr int32_t kSdkCodeUntrustedService = 400;

// The longest "msg" text kept in achReserved.
inline constexpr size_t kSdkResultMessageMaxChars = 129;

extern "C" {
typedef int (*NotifyCallback)(int msgId, void* data, void* extra, int dataSize, int extraSize);
}

struct SdkLoginParam {
  char achUser[64];     // account name
  char achPwd[64];      // password in clear text; only its MD5 digest is sent
  int32_t bRememberMe;  // host settings apigate does not read
  int32_t bAutoLogin;
  int32_t bExpMode;
  int32_t nFlag;        // re-login flag, echoed by the login result
};
static_assert(sizeof(SdkLoginParam) == 144);
static_assert(offsetof(SdkLoginParam, bRememberMe) == 128);
static_assert(offsetof(SdkLoginParam, nFlag) == 140);
