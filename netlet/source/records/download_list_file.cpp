/*
 * Loads the list file into records and replaces it as a whole on save. A load reads the complete
 * file into memory, picks the record size from the header and the body length, and decodes one
 * record after another through the codec; bytes that fit neither version are renamed aside. A save
 * writes a temporary file beside the list and renames it over the old one. The temporary name is
 * the same for each save of a folder and nothing here locks, so callers have to keep loads and
 * saves of one folder apart.
 */
#include "download_list_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <corekit/log_file.h>

#include "download_record_codec.h"

namespace netlet {
namespace {

constexpr int kListFileChannel = 8;

void SetAside(const std::string& path) {
  const std::string aside = path + kDamagedSuffix;
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kListFileChannel,
                                          "[LoadDownloadRecords] cannot set the list aside; file=%s, error=%d",
                                          path.c_str(), errno);
    return;
  }
  LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kListFileChannel,
                                        "[LoadDownloadRecords] not a download list, set aside; file=%s",
                                        aside.c_str());
}

std::string ReadAll(FILE* file) {
  std::string bytes;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  return bytes;
}

// Steps by whole records and leaves a shorter remainder unread: with 4392-byte records a body of
// 9000 bytes gives two records and 216 bytes are passed over. recordBytes also picks the decoder,
// so it has to be one of the two codec sizes.
void ReadRecords(const std::string& body, size_t recordBytes, std::vector<DownloadRecord>* list) {
  for (size_t at = 0; at + recordBytes <= body.size(); at += recordBytes) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data() + at);
    list->push_back(AsReadBack(recordBytes == kRecord30Bytes ? DecodeRecord30(bytes) : DecodeRecord31(bytes)));
  }
}

}  // namespace

DownloadRecord AsReadBack(DownloadRecord record) {
  if (record.emRecordState == kRecordDownloading) {
    record.emRecordState = kRecordWaiting;
    record.nTickBytes = 0;
  }
  return record;
}

bool IsFolder(const std::string& path) {
  struct stat info{};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EnsureFolder(const std::string& folder) {
  if (IsFolder(folder)) return true;
  std::error_code ec;
  // ec is not looked at; the second check decides, so a folder that another process made in the
  // meantime counts as success.
  std::filesystem::create_directories(folder, ec);
  return IsFolder(folder);
}

ListLoad LoadListFile(const std::string& folder, std::vector<DownloadRecord>* list) {
  list->clear();
  if (!EnsureFolder(folder)) return ListLoad::kFolderUnusable;
  // Joined without a separator, so folder must end in one: "/u/1/" gives "/u/1/DownloadRecord.db".
  const std::string path = folder + kListFileName;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return ListLoad::kNoFile;
  const std::string bytes = ReadAll(file);
  std::fclose(file);
  // An empty list is saved as an empty file.
  if (bytes.empty()) return ListLoad::kLoaded;
  if (bytes.size() < kListHeaderBytes) {
    SetAside(path);
    return ListLoad::kSetAside;
  }
  const std::string header(bytes.data(), strnlen(bytes.data(), kListHeaderBytes));
  const std::string body = bytes.substr(kListHeaderBytes);
  if (header == kListHeader31) {
    ReadRecords(body, kRecord31Bytes, list);
  } else if (header == kListHeader30 && body.size() % kRecord30Bytes == 0) {
    ReadRecords(body, kRecord30Bytes, list);
  } else if (header == kListHeader30 && body.size() % kRecord31Bytes == 0) {
    // Records of the 3.1 size under a 3.0 header: 8784 bytes are two records of 4392 and no
    // multiple of 4360. The 3.0 size is tested first and wins where both divide the body.
    ReadRecords(body, kRecord31Bytes, list);
  } else {
    SetAside(path);
    return ListLoad::kSetAside;
  }
  return ListLoad::kLoaded;
}

bool SaveListFile(const std::string& folder, const std::vector<DownloadRecord>& list) {
  if (!EnsureFolder(folder)) return false;
  const std::string path = folder + kListFileName;
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool written = true;
  if (!list.empty()) {
    const std::string header = ListHeader31();
    written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    for (const DownloadRecord& record : list) {
      if (!written) break;
      const std::string bytes = EncodeRecord31(record);
      written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
  }
  // The calls stand left of && so that they run even after a failed write and the stream gets
  // closed. The fsync comes before the rename, so the list name moves to a file whose data was
  // synced.
  written = std::fflush(file) == 0 && written;
  written = fsync(fileno(file)) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kListFileChannel,
                                          "[SaveDownloadRecords] the list was not saved; file=%s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace netlet
