/*
 * Handles an upload request from the storage configuration to the host's notice: fetch, parse,
 * rename, upload, then join the public address. A step runs only when the one before it succeeded,
 * yet all paths end in the same wipe and the same single notice, so the host recognises a failure
 * by the empty `achUrl`. The counter and the nonce behind the stored names are shared by all
 * uploads of the process.
 */
#include "uploads/webinterface_upload.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "apigate/result_ids.h"
#include "apigate/upload_records.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "uploads/upyun_proc.h"
#include "vexor/base/clock.h"
#include "vexor/base/text.h"

namespace {

constexpr size_t kMaxExtensionChars = 16;

std::atomic<uint32_t> renameCounter{0};

// Two 32-bit draws make 64 bits, printed as 16 hex digits plus the terminator. The static is
// initialised once even when several workers ask first at the same time.
const std::string& ProcessNonce() {
  static const std::string nonce = [] {
    std::random_device random;
    const uint64_t value = (static_cast<uint64_t>(random()) << 32) ^ random();
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIx64, value);
    return std::string(text);
  }();
  return nonce;
}

// The extension of the last path component, dot included; empty when there
// is none or when it would need URL encoding.
std::string SafeExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  // A dot in a folder name does not count: in "a.b/c" the dot is at 1 and the last component
  // starts at 4, so the result is empty.
  if (dot == std::string::npos || dot < start) return std::string();
  const std::string extension = name.substr(dot);
  if (extension.size() > kMaxExtensionChars || UrlEncode(extension) != extension) return std::string();
  return extension;
}

}  // namespace

void MakeUploadFileName(ExamPicture* p) {
  if (p == nullptr) return;
  const std::string extension = SafeExtension(vexbase::FieldText(p->achFileName));
  const auto tick = static_cast<int32_t>(vexbase::Clock().TickCount());
  const uint32_t counter = renameCounter.fetch_add(1) % 10000;
  char name[sizeof(p->achFileName)];
  // The longest possible name is 3 + 11 + 1 + 4 + 1 + 16 + 16 = 52 characters: prefix, signed
  // tick, separator, counter, separator, nonce and extension.
  std::snprintf(name, sizeof(name), "pc_%04d_%04u_%s%s", tick, counter, ProcessNonce().c_str(), extension.c_str());
  vexbase::CopyToField(name, p->achFileName, sizeof(p->achFileName));
}

void OnUploadYunFileReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnUploadYunFileReq]";
  SdkYunFileItem item{};
  if (param1 != nullptr) std::memcpy(&item, param1, sizeof(item));
  // An address that came in with the request must not be reported as the result of a failed
  // upload.
  item.achUrl[0] = '\0';

  std::string url;
  BuildUPYunConfigUrl(&url);
  WebCall call = WebCall::Get(kTag, url);
  // This handler writes its own line for a failed request below, with the credentials in the URL
  // masked.
  call.failureLine = SendFailureLine::None;
  std::string answer;
  UPYunConfig config{};
  if (!SendRequest(call, answer)) {
    WEB_LOG_INFO("%s%sRequest to send timeout, please check whether the network is normal.", kTag,
                 MaskCredentials(url).c_str());
  } else if (!ParseUPYunResponse(answer, &config)) {
    WEB_LOG_ERROR("%s ParseUPYunResponse exception", kTag);
  } else {
    ExamPicture picture;
    picture.nFileSize = item.nFileSize;
    vexbase::CopyToField(vexbase::FieldText(item.achFileName), picture.achFileName, sizeof(picture.achFileName));
    vexbase::CopyToField(vexbase::FieldText(item.achLocalPath), picture.achLocalPath, sizeof(picture.achLocalPath));
    // Renaming comes before the upload, because both the remote path and the address joined below
    // are built from `achFileName`.
    MakeUploadFileName(&picture);
    if (UploadPictureToUPYun(&config, &picture)) {
      const std::string address = vexbase::FieldText(config.achDomain) + vexbase::FieldText(picture.achFileName);
      // A cut address would name another file: such an upload is reported
      // as not stored.
      if (address.size() < sizeof(item.achUrl)) {
        vexbase::CopyToField(address, item.achUrl, sizeof(item.achUrl));
      } else {
        WEB_LOG_ERROR("%s stored address too long (%zu characters)", kTag, address.size());
      }
    }
  }
  // Reached on failures too, since a configuration may have been filled before a later step
  // failed.
  ForgetUPYunConfig(&config);
  self.Notify(SDKMSG_UPLOAD_YUN_FILE_ITEM, &item, nullptr, sizeof(item), 0);
}
