#pragma once
// The side files of a downloading record: an elementary data file per
// stream and beside it an index of 32-byte entries (kind, key flag, frame
// index, 64-bit offset, size, timestamp; little-endian), which is the only
// way to find a frame. Every name is built here, once, from the record:
// the folder the task chose, then its base name and MP4 name made safe
// path components, so no text of a record becomes a separator or "..".
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "netlet/netlet.h"

namespace netlet {

constexpr size_t kIndexEntryBytes = 32;

struct SidePaths {
  std::string video, videoIndex;
  std::string filterVideo, filterIndex;
  std::string g711, g711Index;
  std::string aac, aacIndex;
  std::string mp4;
  std::string overlay;  // the picture named from the record id
};
SidePaths SidePathsOf(const DownloadRecord& record);
// Whether the record's download carries an overlay picture (a receipt):
// query kinds 4 and 5; a file of that name beside another record is none
// of its own.
bool CarriesOverlayPicture(const DownloadRecord& record);

void EncodeIndexEntry(const MediaIndexEntry& entry, uint8_t (&bytes)[kIndexEntryBytes]);
MediaIndexEntry DecodeIndexEntry(const uint8_t (&bytes)[kIndexEntryBytes]);
// Reads the next entry; false at the end of the index or on a short read.
bool ReadIndexEntry(FILE* index, MediaIndexEntry* entry);
bool WriteIndexEntry(FILE* index, const MediaIndexEntry& entry);

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// The size of a file, -1 when it does not exist.
int64_t FileBytes(const std::string& path);
void RemoveIfPresent(const std::string& path);

// One stream's data file and index, open for appending, and its last entry.
class SideStream {
 public:
  SideStream() = default;
  ~SideStream() { Close(); }
  SideStream(const SideStream&) = delete;
  SideStream& operator=(const SideStream&) = delete;

  // Opens both files (created when absent); false, with both closed, when
  // either cannot be opened.
  bool Open(const std::string& dataPath, const std::string& indexPath);
  void Close();
  bool IsOpen() const { return data_ && index_; }

  // Appends a frame at the data file's end and its entry (the last
  // entry's index + 1) to the index. False, with no entry and the last
  // entry unchanged, when the frame did not go in whole.
  bool Append(uint32_t kind, bool key, const uint8_t* bytes, size_t length, uint32_t timestamp);
  const MediaIndexEntry& Last() const { return last_; }
  void SetLast(const MediaIndexEntry& entry) { last_ = entry; }
  // The data file's end before the last append that failed, and after it.
  int64_t FailedBefore() const { return failedBefore_; }
  int64_t FailedAfter() const { return failedAfter_; }

 private:
  FILE* data_ = nullptr;
  FILE* index_ = nullptr;
  MediaIndexEntry last_{};
  int64_t failedBefore_ = 0;
  int64_t failedAfter_ = 0;
};

// The error line of a frame that did not go in whole: the stream's last
// entry, the frame, and where the data file stood before and after.
void LogShortWrite(int channel, const char* method, const char* codec, const MediaIndexEntry& last, uint32_t timestamp,
                   const SideStream& stream, size_t length);

}  // namespace netlet
