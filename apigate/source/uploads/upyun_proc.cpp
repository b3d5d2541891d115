/*
 * Reads the storage credentials out of the service's answer and stores local files with them,
 * confirming an upload by asking the storage for the file's size afterwards. Init has to succeed
 * before upLoad, which returns false while there is no handle. Both upLoad overloads merely unpack
 * their record and meet in UploadLocalFile. The configuration stays the caller's, who wipes it
 * with ForgetUPYunConfig once the attempts are over.
 */
#include "uploads/upyun_proc.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <memory>

#include "core/service_settings.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/web_request.h"
#include "transport/http_transport.h"
#include "vexor/base/text.h"

namespace {

constexpr size_t kMaxRemotePathChars = 2047;
constexpr int kStatusOk = 200;

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct UploadFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// Clearing a string leaves its old characters in the buffer, so they are overwritten first, with a
// call the optimizer does not drop.
void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

// Runs at every Init, so a changed storage host, CA file or time limit takes effect with the next
// attempt.
void PointKitAtStorageHost() {
  const TransportLimits limits = GetTransportLimits();
  vexupyun::Endpoint endpoint;
  endpoint.apiHost = LoadServiceSettings().storageApiHost;
  endpoint.caFile = GetTransportCaFile();
  endpoint.connectTimeoutMs = limits.connectTimeoutMs;
  endpoint.totalTimeoutMs = limits.totalTimeoutMs;
  vexupyun::SetEndpoint(endpoint);
}

}  // namespace

void BuildUPYunConfigUrl(std::string* out) {
  RequestUrl url(kServiceBase, "/other/upai_config");
  url.Standard(1);
  *out = url.Text();
}

bool ParseUPYunResponse(const std::string& answer, UPYunConfig* out) {
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (!ParseEnvelope("[ParseUPYunResponse]", answer, result, root, serviceCode, false)) return false;
  // A non-zero code returns before any field is copied, which leaves `out` as the caller prepared
  // it.
  if (serviceCode != 0) {
    WEB_LOG_ERROR("[ParseUPYunResponse] parse error, code=%d ", serviceCode);
    return false;
  }
  const Json::Value& data = Member(root, "data");
  CopyJsonText(Member(data, "username"), out->achUserName);
  CopyJsonText(Member(data, "password"), out->achPassword);
  CopyJsonText(Member(data, "domian"), out->achDomain);
  CopyJsonText(Member(data, "bucketname"), out->achBucketName);
  CopyJsonText(Member(data, "key"), out->achKey);
  return true;
}

// Wipes the whole record, not just the password; `cfg` must not be null.
void ForgetUPYunConfig(UPYunConfig* cfg) { OPENSSL_cleanse(cfg, sizeof(*cfg)); }

CUPYunProc::CUPYunProc() = default;

CUPYunProc::~CUPYunProc() {
  // The handle goes before the global state it was made under, and the password text is wiped
  // last, when no handle is left that could use it.
  vexupyun::DestroyHandle(handle_);
  if (ranGlobalInit_) vexupyun::GlobalCleanup();
  Wipe(password_);
}

bool CUPYunProc::Init(const UPYunConfig* cfg) {
  if (cfg == nullptr) return false;
  userName_ = vexbase::FieldText(cfg->achUserName);
  password_ = vexbase::FieldText(cfg->achPassword);
  bucketName_ = vexbase::FieldText(cfg->achBucketName);
  domain_ = vexbase::FieldText(cfg->achDomain);
  // The texts come from members rather than locals, so they stay valid as long as the handle.
  // Changing either string after this point could move its buffer.
  config_.user = userName_.c_str();
  config_.password = password_.c_str();
  PointKitAtStorageHost();
  if (vexupyun::GlobalInit() != vexupyun::kOk) return false;
  // Set before the handle is made, so the destructor pairs the clean-up with this set-up even when
  // CreateHandle fails.
  ranGlobalInit_ = true;
  handle_ = vexupyun::CreateHandle(config_);
  return handle_ != nullptr;
}

bool CUPYunProc::UploadLocalFile(const std::string& localPath, const std::string& name, int32_t sizeBytes) {
  const std::string remotePath = "/" + bucketName_ + "/" + name;
  // Counts the slashes and the bucket too: a path of 2047 characters passes, one of 2048 is
  // refused before the file is opened.
  if (remotePath.size() > kMaxRemotePathChars) {
    WEB_LOG_ERROR("[CUPYunProc::upLoad] remote path too long (%zu characters)", remotePath.size());
    return false;
  }
  int status = 0;
  int uploaded = vexupyun::kFileUnreadable;
  {
    // The inner block closes the file before the storage is asked about it.
    std::unique_ptr<FILE, UploadFileCloser> file(std::fopen(localPath.c_str(), "rb"));
    vexupyun::Content content;
    content.file = file.get();
    content.lengthBytes = sizeBytes;
    uploaded = vexupyun::UploadFile(handle_, remotePath.c_str(), content, &status);
  }
  WEB_LOG_INFO("[CUPYunProc::upLoad] upyun_upload_file ret = %d, status = %d", uploaded, status);
  vexupyun::FileInfo info;
  // Asked even after a failed upload, so that the log shows both outcomes. The call reuses
  // `status`, so the check for 200 below judges this query and not the upload; the upload is
  // judged by `uploaded`.
  const int asked = vexupyun::GetFileInfo(handle_, remotePath.c_str(), &info, &status);
  WEB_LOG_INFO("[CUPYunProc::upLoad] upyun_get_fileinfo ret = %d, status = %d", asked, status);
  // A refused upload must not pass for a stored file because another file
  // of that name is there already.
  return uploaded == vexupyun::kOk && asked == vexupyun::kOk && status == kStatusOk && info.sizeBytes == sizeBytes;
}

bool CUPYunProc::upLoad(SdkUploadFileInfo* f) {
  if (f == nullptr || handle_ == nullptr) return false;
  const std::string name = vexbase::FieldText(f->achFile);
  // The path field holds UTF-16 and may be full without a terminator, so its length is bounded by
  // 260 units before the conversion to UTF-8.
  const std::string path =
      vexbase::Utf16ToUtf8(std::u16string_view(f->achPath, vexbase::FieldLength(f->achPath, 260)));
  WEB_LOG_INFO("[CUPYunProc::upLoad] achFile = %s, achPath = %s, size = %d, date = %d", name.c_str(), path.c_str(),
               f->nSize, static_cast<int>(f->nDate));
  return UploadLocalFile(path, name, f->nSize);
}

bool CUPYunProc::upLoad(ExamPicture* p) {
  if (p == nullptr || handle_ == nullptr) return false;
  return UploadLocalFile(vexbase::FieldText(p->achLocalPath), vexbase::FieldText(p->achFileName), p->nFileSize);
}

bool UploadFileToUPYun(const UPYunConfig* cfg, SdkUploadFileInfo* f) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    CUPYunProc proc;
    // A failed Init uses up an attempt just as a failed upload does. The client is destroyed at
    // the end of each round, so the second attempt starts with a new handle.
    if (proc.Init(cfg) && proc.upLoad(f)) return true;
  }
  return false;
}

bool UploadPictureToUPYun(const UPYunConfig* cfg, ExamPicture* p) {
  if (p == nullptr) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (p->achUrl[0] != '\0') return true;
    CUPYunProc proc;
    if (proc.Init(cfg) && proc.upLoad(p)) return true;
  }
  return false;
}
