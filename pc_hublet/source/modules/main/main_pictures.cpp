/*
 * Downloads message pictures into the user's image folder, first with libcurl and then, if that
 * fails, through the web-API client. DownloadPic turns the caller's path into an allowed one, and
 * both ways write to that same path. During the transfer libcurl hands each block to a callback,
 * which writes it to disk and updates a PictureSink on FetchPicture's stack. Once the file is
 * closed, its first and last two bytes are compared with the JPEG marks, and a mismatch only
 * reaches the log.
 */
#include "modules/main/main_pictures.h"

#include <apigate/apigate.h>
#include <corekit/ini_file.h>
#include <curl/curl.h>
#include <vexor/base/folders.h>
#include <vexor/base/service_settings_path.h>
#include <vexor/base/text.h>
#include <vexor/curltls/tls_policy.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hub/folders.h"
#include "modules/main/main_log.h"
#include "modules/main/main_module.h"

namespace {

constexpr size_t kPictureBlockBytes = 40960;
constexpr long kPictureTimeoutSeconds = 30;

// Writes the body block by block as it arrives and keeps the bytes that
// the JPEG marks are checked on: FF D8 at the start, FF D9 at the end.
struct PictureSink {
  std::FILE* file = nullptr;
  bool writeFailed = false;
  // Bytes of the blocks before the current one, so received + i is a byte's position in the whole
  // body.
  size_t received = 0;
  unsigned char head[2] = {0, 0};
  unsigned char tail[2] = {0, 0};
};

// A mark can be split between two blocks, so the head is filled by position in the body and the
// tail is a window that shifts with each byte. With the blocks {FF} and {D8, 41}, the first call
// sets head[0] to FF, the second sets head[1] to D8, and the tail ends as D8 41.
void KeepPictureMarks(PictureSink* sink, const unsigned char* data, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    if (sink->received + i < 2) sink->head[sink->received + i] = data[i];
    sink->tail[0] = sink->tail[1];
    sink->tail[1] = data[i];
  }
  sink->received += bytes;
}

// libcurl takes a return value other than the byte count as a failed write and aborts the
// transfer, so a short fwrite ends the download at once.
size_t WritePictureBlock(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<PictureSink*>(user);
  const size_t bytes = size * count;
  KeepPictureMarks(sink, reinterpret_cast<const unsigned char*>(data), bytes);
  if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
    sink->writeFailed = true;
    return 0;
  }
  return bytes;
}

std::string ServiceCaFile() {
  lIniFile file(vexbase::ServiceSettingsPath());
  return file.readString("service", "ca_file", "");
}

}  // namespace

namespace mainpictures {

std::string PictureFolder() { return GetUserFolder() + "image/"; }

void PlacePicture(SdkMsgImageInfo* picture, const std::string& name) {
  vexbase::CopyToField(PictureFolder(), picture->local_path, sizeof(picture->local_path));
  vexbase::CopyToField(vexbase::MakeSafeComponent(name), picture->file_name, sizeof(picture->file_name));
}

std::string SafePicturePath(const std::string& localPath) {
  return PlaceInsideFolders(localPath, {GetUserFolder()}, PictureFolder());
}

bool FetchPicture(const std::string& url, const std::string& path) {
  CURL* handle = curl_easy_init();
  if (!handle) {
    MAIN_LOG(Error, "[DownloadPic] InternetOpen error");
    return false;
  }
  // The slash stays in: "a/b/c.jpg" gives "a/b/". Without a slash, npos + 1 wraps to 0, the folder
  // is empty and no folder is made.
  std::string folder(path.substr(0, path.find_last_of('/') + 1));
  if (!folder.empty()) vexbase::EnsureFolder(folder);
  PictureSink sink;
  sink.file = std::fopen(path.c_str(), "wb");
  if (!sink.file) {
    MAIN_LOG(Error, "[DownloadPic] CreateFileA error");
    MAIN_LOG(Error, "[DownloadPic] error code=%d", errno);
    curl_easy_cleanup(handle);
    return false;
  }
  // A refused policy skips the transfer but still passes through the close and the removal below.
  bool ok = vexcurltls::ApplyTlsPolicy(handle, ServiceCaFile());
  if (ok) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "DownFile");
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    // Turns an HTTP status of 400 or above into an error, so a server's error page is not stored
    // as a picture.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kPictureTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(kPictureBlockBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WritePictureBlock);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(handle);
    ok = code == CURLE_OK && !sink.writeFailed;
    if (!ok) {
      MAIN_LOG(Error, "[DownloadPic] InternetOpenUrlA error url=%s", url.c_str());
      MAIN_LOG(Error, "[DownloadPic] error code=%d", static_cast<int>(code));
    }
  }
  // Closing flushes what stdio still buffers, so a full disk may show only here; it counts as a
  // failure like a short write.
  if (std::fclose(sink.file) != 0) ok = false;
  curl_easy_cleanup(handle);
  if (!ok) {
    // No half picture stays behind for the second way to trip over.
    std::remove(path.c_str());
    return false;
  }
  // An empty body leaves the head at 0, 0, so it is logged here too and still counts as fetched.
  if (sink.head[0] != 0xFF || sink.head[1] != 0xD8)
    MAIN_LOG(Error, "[DownloadPic] receive jpeg data header format is wrong; url=%s, localpath=%s", url.c_str(),
             path.c_str());
  else if (sink.tail[0] != 0xFF || sink.tail[1] != 0xD9)
    MAIN_LOG(Error, "[DownloadPic] receive jpeg data tailer format is wrong; url=%s, localpath=%s", url.c_str(),
             path.c_str());
  return true;
}

}  // namespace mainpictures

// Returns 1 for success and 0 for failure or a null or empty argument; the client's download
// reports success as 0, hence the comparison.
int CMain::DownloadPic(const char* url, const char* localPath) {
  if (!url || !*url || !localPath || !*localPath) return 0;
  const std::string path = mainpictures::SafePicturePath(localPath);
  if (mainpictures::FetchPicture(url, path)) return 1;
  // The web-API client's own download is the second way.
  return Sdk_Download_UrlFile(url, path) == 0 ? 1 : 0;
}
