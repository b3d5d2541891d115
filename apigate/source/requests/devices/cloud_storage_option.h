#pragma once
// The history and playlist addresses of a camera channel's cloud
// recordings, their signed token, and the conversion of the history
// answer's upload bitmaps into recorded segments.
#include <string>
#include <vector>

#include "apigate/device_records.h"
#include "apigate/sdk_records.h"

class CloudStorageOption {
 public:
  // Copies the request member by member.
  void CopyParam(const SdkCloudStorageParam& p);
  // CopyParam, then the copy's strSign becomes a fresh token.
  void SetParam(const SdkCloudStorageParam* p);
  // The URL-encoded token of the current copy.
  std::string MakeSign() const;
  // "/video/history" and "/video/playlist.m3u8" with the query of the copy.
  std::string BuildListUrl() const;
  std::string BuildUrl() const;
  // 0 with `items` filled, the service's non-zero code, or -1 when the
  // answer is not a JSON object.
  int ParseListResponse(const std::string& answer);

  const SdkCloudStorageParam& param() const { return param_; }
  const std::vector<SdkCloudStorageItem>& items() const { return items_; }

 private:
  std::string Query() const;

  SdkCloudStorageParam param_;
  std::vector<SdkCloudStorageItem> items_;
};

// True when the slot `bit` (0 to 3) of the bitmap character `digit` holds
// no recording.
bool IsUploadSlotEmpty(char digit, int bit);

// The nonce of the token: 1000 to 9999, and never the same for two calls
// in a row, however close together.
int CloudSignNonce();

// The token itself, before URL encoding: Base64 of the HMAC-SHA1 of the
// signed text under the key, ";", Base64 of the plain part.
std::string CloudSignToken(const std::string& signedText, const std::string& plain, const std::string& key);
