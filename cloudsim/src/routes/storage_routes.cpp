// The cloud file storage on a host of its own, and the upload configuration
// of the base service that tells the client where and as whom to store.
//
// Every PUT and HEAD must carry "Authorization: UpYun <operator>:<signature>"
// with the signature the base64 of HMAC-SHA1, keyed with the MD5 (hex) of the
// operator's password, of "<method>&<raw path>&<Date>[&<Content-MD5>]", and a
// Date within the allowed clock skew. A PUT with a Content-MD5 that does not
// match its body is refused. A GET reads a stored file back without a
// signature: the files' public addresses are the configuration's "domian"
// followed by the stored name.
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/service_codes.h"
#include "world/heat_pictures.h"

#include <openssl/crypto.h>
#include <vexor/base/text.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace cloudsim {
namespace {

constexpr int kStorageAuthRequired = 40100;
constexpr int kStorageBadSignature = 40101;
constexpr int kStorageBadDate = 40102;
constexpr int kStorageBadRequest = 40000;
constexpr int kStorageBadContentMd5 = 40001;
constexpr int kStorageNotFound = 40400;
constexpr int kStorageMethod = 40500;
constexpr int kStorageTooLarge = 41300;

struct StoredFile {
  std::string bytes;
  int64_t dateSeconds = 0;
};

// Files by their decoded path, bounded: storing past the capacity drops
// the oldest files first.
class FileStore {
 public:
  explicit FileStore(size_t capacityBytes) : capacity_(capacityBytes) {}

  bool Put(const std::string& path, std::string bytes, int64_t dateSeconds) {
    std::lock_guard lock(mutex_);
    if (bytes.size() > capacity_) return false;
    Remove(path);
    while (total_ + bytes.size() > capacity_ && !order_.empty()) Remove(order_.front());
    total_ += bytes.size();
    order_.push_back(path);
    files_[path] = StoredFile{std::move(bytes), dateSeconds};
    return true;
  }

  bool Find(const std::string& path, StoredFile* out) const {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return false;
    *out = it->second;
    return true;
  }

 private:
  void Remove(const std::string& path) {
    const auto it = files_.find(path);
    if (it == files_.end()) return;
    total_ -= it->second.bytes.size();
    files_.erase(it);
    for (auto at = order_.begin(); at != order_.end(); ++at) {
      if (*at == path) {
        order_.erase(at);
        break;
      }
    }
  }

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::map<std::string, StoredFile> files_;
  std::deque<std::string> order_;
  size_t total_ = 0;
};

Answer StorageError(int status, int code, const std::string& message) {
  Json::Value body(Json::objectValue);
  body["code"] = code;
  body["msg"] = message;
  return Answer::Text(status, CompactJson(body), "application/json");
}

std::string ExpectedSignature(const Options& options, const std::string& signedText) {
  const std::string key = Md5Hex(options.storagePassword);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(signedText.data()),
       signedText.size(), mac, &size);
  return Base64(std::string_view(reinterpret_cast<const char*>(mac), size));
}

bool ReadHttpDate(const std::string& text, int64_t* seconds) {
  struct tm parts {};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  if (end == nullptr || *end != '\0') return false;
  *seconds = static_cast<int64_t>(timegm(&parts));
  return true;
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RawPath(const Request& request) { return request.target.substr(0, request.target.find('?')); }

// Null when the request is signed by the operator with the right password
// at a fair time; otherwise the refusal to send.
std::unique_ptr<Answer> RefuseUnsigned(const Request& request, RouteContext& context) {
  const Options& options = context.options();
  const std::string authorization = request.Header("Authorization");
  const std::string scheme = "UpYun ";
  const size_t colon = authorization.find(':');
  if (authorization.rfind(scheme, 0) != 0 || colon == std::string::npos ||
      authorization.substr(scheme.size(), colon - scheme.size()) != options.storageOperator) {
    return std::make_unique<Answer>(StorageError(401, kStorageAuthRequired, "need authorization"));
  }
  const std::string date = request.Header("Date");
  int64_t dateSeconds = 0;
  if (!ReadHttpDate(date, &dateSeconds) ||
      std::llabs(dateSeconds - context.NowSeconds()) > options.clockSkewSeconds) {
    return std::make_unique<Answer>(StorageError(401, kStorageBadDate, "date offset error"));
  }
  std::string signedText = request.method + "&" + RawPath(request) + "&" + date;
  const std::string contentMd5 = request.Header("Content-MD5");
  if (!contentMd5.empty()) signedText += "&" + contentMd5;
  if (!SameText(authorization.substr(colon + 1), ExpectedSignature(options, signedText))) {
    return std::make_unique<Answer>(StorageError(401, kStorageBadSignature, "sign error"));
  }
  return nullptr;
}

// The decoded path when it names a file in the simulator's bucket.
bool FileInBucket(const Request& request, const Options& options) {
  const std::string prefix = "/" + options.storageBucket + "/";
  return request.path.size() > prefix.size() && request.path.rfind(prefix, 0) == 0 && request.path.back() != '/';
}

void AddInfoHeaders(const StoredFile& file, Answer* answer) {
  answer->headers.emplace_back("x-upyun-file-type", "file");
  answer->headers.emplace_back("x-upyun-file-size", std::to_string(file.bytes.size()));
  answer->headers.emplace_back("x-upyun-file-date", std::to_string(file.dateSeconds));
}

// Whether a scan record of the world names `name` as one of its photos.
bool IsScanPhotoOfWorld(const World& world, const std::string& name) {
  for (const ScanRecord& record : world.scan.records) {
    if (std::find(record.images.begin(), record.images.end(), name) != record.images.end()) return true;
  }
  return false;
}

// The folders of the records' camera stills: human alarms and their plans
// ("human/"), store-duty alarms ("duty/"), store reports ("reports/"),
// inspection details and standards ("exam/", "ref/"), messages
// ("messages/") and store events ("events/"). Any picture name in them is a still of its own; a video
// name is none.
bool IsRecordStillName(const std::string& name) {
  static const char* const kFolders[] = {"human/", "duty/", "reports/", "exam/", "ref/", "messages/", "events/"};
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = vexbase::ToLowerAscii(name.substr(dot));
  if (extension != ".jpg" && extension != ".jpeg" && extension != ".png") return false;
  return std::any_of(std::begin(kFolders), std::end(kFolders),
                     [&](const char* folder) { return name.rfind(folder, 0) == 0 && name.size() > std::strlen(folder); });
}

// A picture of the world (a heat camera's, a floor plan, a scan's photo, a
// record's still), made when no file of that name was stored.
bool FindWorldPicture(const Request& request, RouteContext& context, StoredFile* out) {
  const std::string prefix = "/" + context.options().storageBucket + "/";
  const std::string name = request.path.substr(prefix.size());
  const bool made = MakeHeatPicture(context.world().faces, name, &out->bytes) ||
                    ((IsScanPhotoOfWorld(context.world(), name) || IsRecordStillName(name)) &&
                     MakeScenePicture(name, &out->bytes));
  if (!made) return false;
  out->dateSeconds = context.NowSeconds();
  return true;
}

Answer StoreFile(const Request& request, RouteContext& context, FileStore& store) {
  const std::string contentMd5 = request.Header("Content-MD5");
  if (!contentMd5.empty() && !SameText(vexbase::ToLowerAscii(contentMd5), Md5Hex(request.body))) {
    return StorageError(400, kStorageBadContentMd5, "Content-MD5 not match");
  }
  if (!store.Put(request.path, request.body, context.NowSeconds())) {
    return StorageError(413, kStorageTooLarge, "file too large");
  }
  return Answer::Text(200, "", "text/plain");
}

Answer Storage(const Request& request, RouteContext& context, FileStore& store) {
  const Options& options = context.options();
  if (request.method != "PUT" && request.method != "HEAD" && request.method != "GET") {
    return StorageError(405, kStorageMethod, "method not allowed");
  }
  if (request.method != "GET") {
    if (std::unique_ptr<Answer> refusal = RefuseUnsigned(request, context)) return *refusal;
  }
  if (!FileInBucket(request, options)) return StorageError(404, kStorageNotFound, "bucket or file not found");
  if (request.method == "PUT") return StoreFile(request, context, store);
  StoredFile file;
  if (!store.Find(request.path, &file) && !FindWorldPicture(request, context, &file)) {
    return StorageError(404, kStorageNotFound, "file not found");
  }
  Answer answer = Answer::Text(200, request.method == "GET" ? file.bytes : std::string(), "application/octet-stream");
  AddInfoHeaders(file, &answer);
  return answer;
}

Answer UploadConfiguration(RouteContext& context) {
  const Options& options = context.options();
  Json::Value data(Json::objectValue);
  data["username"] = options.storageOperator;
  data["password"] = options.storagePassword;
  data["bucketname"] = options.storageBucket;
  data["domian"] = context.BaseUrl(kStorageService) + "/" + options.storageBucket + "/";
  data["key"] = "sim-form-key";
  return JsonEnvelope(codes::kOk, "ok", data);
}

}  // namespace

void AddStorageRoutes(Dispatcher& dispatcher) {
  auto store = std::make_shared<FileStore>(dispatcher.options().storageCapacityBytes);
  dispatcher.AddRoute(
      kStorageService, "", "*",
      [store](const Request& request, RouteContext& context) { return Storage(request, context, *store); },
      TokenRule::None);
  dispatcher.AddRoute(
      kBaseService, "GET", "/other/upai_config",
      [](const Request&, RouteContext& context) { return UploadConfiguration(context); }, TokenRule::Required);
}

}  // namespace cloudsim
