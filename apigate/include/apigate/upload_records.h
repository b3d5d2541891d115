#pragma once
// Records of the cloud file upload. Fixed layouts: fields and offsets as the
// host expects them; texts NUL-padded.
#include <cstddef>
#include <cstdint>

// The upload configuration the base service hands out for one request. It
// holds the storage operator's password: it lives on the stack of the
// request that fetched it, is wiped when that request ends, and is never
// written to a file or a log.
struct UPYunConfig {
  char achUserName[128];  // the storage operator
  char achPassword[64];   // the operator's password
  char achDomain[256];    // public address prefix of stored files
  char achBucketName[256];
  char achKey[128];  // kept, not used by the upload
};
static_assert(sizeof(UPYunConfig) == 832);
static_assert(offsetof(UPYunConfig, achPassword) == 128);
static_assert(offsetof(UPYunConfig, achDomain) == 192);
static_assert(offsetof(UPYunConfig, achBucketName) == 448);
static_assert(offsetof(UPYunConfig, achKey) == 704);

// One file to upload (`Sdk_Upload_YunFile`) and, as the data of
// SDKMSG_UPLOAD_YUN_FILE_ITEM, its answer: a filled `achUrl` means the file
// is stored there, an empty one that it is not.
struct SdkYunFileItem {
  char achFileName[256];   // name to store the file under
  char achLocalPath[512];  // UTF-8 local path
  char achUrl[512];        // the public address of the stored file
  int32_t nFileSize;
  uint8_t abCarried[16];  // returned unchanged
};
static_assert(sizeof(SdkYunFileItem) == 1300);
static_assert(offsetof(SdkYunFileItem, achLocalPath) == 256);
static_assert(offsetof(SdkYunFileItem, achUrl) == 768);
static_assert(offsetof(SdkYunFileItem, nFileSize) == 1280);

// One file of the event uploads, as the upload reads it; the other bytes
// belong to the families that fill it.
struct SdkUploadFileInfo {
  int32_t nSize;  // bytes to send
  int32_t nCarried0;
  int64_t nDate;            // seconds since 1970, only logged
  char16_t achPath[260];    // UTF-16 local path
  uint8_t abCarried1[520];
  char achFile[2048];       // name to store the file under
  uint8_t abCarried2[8];
};
static_assert(sizeof(SdkUploadFileInfo) == 3112);
static_assert(offsetof(SdkUploadFileInfo, nDate) == 8);
static_assert(offsetof(SdkUploadFileInfo, achPath) == 16);
static_assert(offsetof(SdkUploadFileInfo, achFile) == 1056);
