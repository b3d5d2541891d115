#pragma once
// The cloud file upload: the upload configuration request and its parser,
// the upload client `CUPYunProc` over the storage kit, and the two upload
// functions that give each file two attempts.
//
// A `CUPYunProc` lives for one attempt on one worker; several workers may
// upload at once. Its global set-up and clean-up are paired and counted
// underneath, so an upload never ends the transfer library's global state
// that the manager and other workers rely on. The operator's password is
// kept in memory only, for the object's lifetime, and wiped with it.
#include <string>

#include "apigate/sdk_records.h"
#include "apigate/upload_records.h"
#include "vexor/upyun/upyun.h"

// Base address of service 14 + "/other/upai_config" + token, "av=1" and
// "platform=pc".
void BuildUPYunConfigUrl(std::string* out);
// True with `out` filled from "data" when the answer is a JSON object whose
// "code" is 0. The caller zeroes `out` first.
bool ParseUPYunResponse(const std::string& answer, UPYunConfig* out);

class CUPYunProc {
 public:
  CUPYunProc();
  ~CUPYunProc();
  CUPYunProc(const CUPYunProc&) = delete;
  CUPYunProc& operator=(const CUPYunProc&) = delete;

  // Takes the credentials, points the kit at the storage host of the
  // service settings and makes a handle. False when the kit cannot be set
  // up or the configuration has no operator or password.
  bool Init(const UPYunConfig* cfg);
  // Uploads the local file under "/" + bucket + "/" + its name. True only
  // when the upload was accepted and the file information then shows the
  // file stored with the size sent.
  bool upLoad(SdkUploadFileInfo* f);
  bool upLoad(ExamPicture* p);

 private:
  bool UploadLocalFile(const std::string& localPath, const std::string& name, int32_t sizeBytes);

  std::string userName_;
  std::string password_;
  std::string bucketName_;
  std::string domain_;
  vexupyun::Config config_;
  vexupyun::Handle* handle_ = nullptr;
  bool ranGlobalInit_ = false;
};

// Up to two attempts, each with a fresh CUPYunProc; true at the first
// attempt that succeeds.
bool UploadFileToUPYun(const UPYunConfig* cfg, SdkUploadFileInfo* f);
// The same for a picture; a picture whose address is already filled counts
// as stored at once, without a transfer.
bool UploadPictureToUPYun(const UPYunConfig* cfg, ExamPicture* p);

// Wipes a configuration that held credentials.
void ForgetUPYunConfig(UPYunConfig* cfg);
