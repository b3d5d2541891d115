/*
 * Names the files that belong to one download record and appends media data to them in pairs of a
 * data file and an index file. SideStream::Append writes and flushes the data first and then adds
 * a fixed-size index entry with its offset and size, so an entry describes bytes that were already
 * handed to the system. When a step fails, the file positions are kept for LogShortWrite. The
 * entry functions fix the byte order, which makes the index independent of the machine.
 */
#include "side_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <corekit/log_file.h>
#include <vexor/base/folders.h>

#include "net_text.h"

namespace netlet {
namespace {

void PutLittle(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLittle(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

// The save path is joined directly and must end in a slash: "/v/" and a stem of "a" give
// "/v/a_video.dat". The stem comes from achFileName, but the mp4 is named by achShowName and the
// picture by the record id, so a change of one name does not move the others.
SidePaths SidePathsOf(const DownloadRecord& record) {
  const std::string folder = FieldText(record.achSavePath);
  const std::string stem = folder + vexbase::MakeSafeComponent(FieldText(record.achFileName));
  SidePaths paths;
  paths.video = stem + ".h264";
  paths.videoIndex = stem + "_video.dat";
  paths.filterVideo = stem + ".filter.h264";
  paths.filterIndex = stem + ".filter.dat";
  paths.g711 = stem + ".g711a";
  paths.g711Index = stem + "_g711a.dat";
  paths.aac = stem + ".aac";
  paths.aacIndex = stem + "_audio.dat";
  paths.mp4 = folder + vexbase::MakeSafeComponent(FieldText(record.achShowName));
  paths.overlay = folder + vexbase::MakeSafeComponent(FieldText(record.achRecordID) + ".png");
  return paths;
}

bool CarriesOverlayPicture(const DownloadRecord& record) {
  return record.key.dwQueryKind == 4 || record.key.dwQueryKind == 5;
}

// The memset clears bytes 5 to 7 and 12 to 15, which no field covers; without it they would hold
// stack contents. An offset of 65536 is stored from byte 16 on as 00 00 01 followed by five zeros.
void EncodeIndexEntry(const MediaIndexEntry& entry, uint8_t (&bytes)[kIndexEntryBytes]) {
  std::memset(bytes, 0, sizeof bytes);
  PutLittle(bytes, entry.kind, 4);
  bytes[4] = entry.keyFrame;
  PutLittle(bytes + 8, static_cast<uint32_t>(entry.frameIndex), 4);
  PutLittle(bytes + 16, entry.offset, 8);
  PutLittle(bytes + 24, entry.size, 4);
  PutLittle(bytes + 28, entry.timestamp, 4);
}

MediaIndexEntry DecodeIndexEntry(const uint8_t (&bytes)[kIndexEntryBytes]) {
  MediaIndexEntry entry{};
  entry.kind = static_cast<uint32_t>(GetLittle(bytes, 4));
  entry.keyFrame = bytes[4];
  entry.frameIndex = static_cast<int32_t>(static_cast<uint32_t>(GetLittle(bytes + 8, 4)));
  entry.offset = GetLittle(bytes + 16, 8);
  entry.size = static_cast<uint32_t>(GetLittle(bytes + 24, 4));
  entry.timestamp = static_cast<uint32_t>(GetLittle(bytes + 28, 4));
  return entry;
}

// False at the end of the file and also for a torn last entry; the entry is then left as it was.
bool ReadIndexEntry(FILE* index, MediaIndexEntry* entry) {
  uint8_t bytes[kIndexEntryBytes];
  if (std::fread(bytes, 1, sizeof bytes, index) != sizeof bytes) return false;
  *entry = DecodeIndexEntry(bytes);
  return true;
}

// The flush is part of the result because a full disk may show up there and not in fwrite.
bool WriteIndexEntry(FILE* index, const MediaIndexEntry& entry) {
  uint8_t bytes[kIndexEntryBytes];
  EncodeIndexEntry(entry, bytes);
  return std::fwrite(bytes, 1, sizeof bytes, index) == sizeof bytes && std::fflush(index) == 0;
}

// -1 tells a file that cannot be looked up from an empty one, which gives 0.
int64_t FileBytes(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void RemoveIfPresent(const std::string& path) {
  if (FileBytes(path) >= 0) std::remove(path.c_str());
}

// An already open stream keeps its files and the paths passed in are ignored. Mode "ab+" creates a
// missing file and keeps the contents of an existing one, so a download can go on where it
// stopped.
bool SideStream::Open(const std::string& dataPath, const std::string& indexPath) {
  if (IsOpen()) return true;
  Close();
  data_ = std::fopen(dataPath.c_str(), "ab+");
  index_ = data_ ? std::fopen(indexPath.c_str(), "ab+") : nullptr;
  if (!IsOpen()) Close();
  return IsOpen();
}

// Setting both pointers to null lets Close run again, as Open does before opening. last_ is not
// reset here.
void SideStream::Close() {
  if (data_) std::fclose(data_);
  if (index_) std::fclose(index_);
  data_ = index_ = nullptr;
}

bool SideStream::Append(uint32_t kind, bool key, const uint8_t* bytes, size_t length, uint32_t timestamp) {
  if (!IsOpen() || length == 0 || length > UINT32_MAX) return false;
  // The offset is read from the file, never computed from earlier entries.
  if (fseeko(data_, 0, SEEK_END) != 0) return false;
  const int64_t before = ftello(data_);
  const bool written = std::fwrite(bytes, 1, length, data_) == length && std::fflush(data_) == 0;
  const int64_t after = ftello(data_);
  // With 5000 bytes in the file and a length of 1200 the position must go from 5000 to 6200. Bytes
  // of a partial write stay in the data file without an entry, and the next offset is taken behind
  // them.
  if (!written || before < 0 || after != before + static_cast<int64_t>(length)) {
    std::clearerr(data_);
    failedBefore_ = before;
    failedAfter_ = after;
    return false;
  }
  MediaIndexEntry entry{};
  entry.kind = kind;
  entry.keyFrame = key ? 1 : 0;
  entry.frameIndex = last_.frameIndex + 1;
  entry.offset = static_cast<uint64_t>(before);
  entry.size = static_cast<uint32_t>(length);
  entry.timestamp = timestamp;
  const int64_t indexBefore = fseeko(index_, 0, SEEK_END) == 0 ? ftello(index_) : -1;
  if (indexBefore < 0 || !WriteIndexEntry(index_, entry)) {
    // A torn entry would shift every later one: the index goes back to
    // whole entries.
    std::clearerr(index_);
    if (indexBefore >= 0 && ftruncate(fileno(index_), indexBefore) != 0) std::clearerr(index_);
    failedBefore_ = before;
    failedAfter_ = after;
    return false;
  }
  // Set after both writes succeeded, so a failed append does not use up a frame index.
  last_ = entry;
  return true;
}

// The second dwLastSeek is where the last entry ends, to be compared with nBeforPos: offset 5000
// and size 1200 give 6200, and a position of 6300 shows 100 bytes without an entry.
void LogShortWrite(int channel, const char* method, const char* codec, const MediaIndexEntry& last, uint32_t timestamp,
                   const SideStream& stream, size_t length) {
  LogFile::GetInstance()->WriteErrorLog(
      __FILE__, __LINE__, channel,
      "[%s] error %s; dwLastIndex = %d, tsLast = %u, dwLastSeek = %llu, nLastSize = %u, ts = %u dwLastSeek = %llu, "
      "dwDataLen = %zu, nBeforPos = %lld, nAfterPos = %lld",
      method, codec, last.frameIndex, last.timestamp, static_cast<unsigned long long>(last.offset), last.size, timestamp,
      static_cast<unsigned long long>(last.offset + last.size), length, static_cast<long long>(stream.FailedBefore()),
      static_cast<long long>(stream.FailedAfter()));
}

}  // namespace netlet
