/*
 * Passes file operations straight to system calls on one descriptor, without a buffer of its own;
 * fd_ is -1 while no file is open. Open closes what was held, makes the name a full path in UTF-8,
 * and keeps path and descriptor only if the system opens the file. Failures come back as 0, false,
 * null or an all-ones offset, while Write, SetLength and Flush report nothing.
 */
#include "ui/self_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/helpers/text_convert.h"

namespace {

constexpr size_t kSelfFileMaxPath = 260;

int SelfFileOpenFlags(unsigned flags) {
  // Access bits of 3 match neither test and open for reading. kWrite with kCreate gives O_WRONLY,
  // O_CREAT and O_TRUNC; kNoTruncate has an effect only together with kCreate.
  int access = O_RDONLY;
  if ((flags & 3) == CSelfFile::kWrite) access = O_WRONLY;
  if ((flags & 3) == CSelfFile::kReadWrite) access = O_RDWR;
  int creation = 0;
  if (flags & CSelfFile::kCreate) creation = (flags & CSelfFile::kNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);
  return access | creation | O_CLOEXEC;
}

}  // namespace

std::wstring NormalisedFullPath(const std::wstring& name) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(name), error);
  std::wstring result = error ? name : full.lexically_normal().wstring();
  if (result.size() > kSelfFileMaxPath) result.resize(kSelfFileMaxPath);
  return result;
}

CSelfFile::CSelfFile() = default;

CSelfFile::CSelfFile(const wchar_t* name, unsigned flags) { Open(name, flags); }

CSelfFile::~CSelfFile() {
  if (fd_ >= 0 && closeOnDelete_) ::close(fd_);
  path_.clear();
}

unsigned CSelfFile::GetPosition() const {
  if (fd_ < 0) return 0;
  off_t position = ::lseek(fd_, 0, SEEK_CUR);
  return position < 0 ? 0 : static_cast<unsigned>(position);
}

void CSelfFile::SetFilePath(const wchar_t* path) { path_ = path ? path : L""; }

bool CSelfFile::Open(const wchar_t* name, unsigned flags) {
  // Comes before the name is checked, so a null or empty name also closes the file that was open.
  Close();
  if (!name || !*name) return false;
  path_ = NormalisedFullPath(name);
  std::string utf8;
  CStringToUtf8String(path_, utf8);
  int fd = ::open(utf8.c_str(), SelfFileOpenFlags(flags), 0644);
  if (fd < 0) {
    path_.clear();
    return false;
  }
  fd_ = fd;
  closeOnDelete_ = true;
  return true;
}

CSelfFile* CSelfFile::Duplicate() const {
  if (fd_ < 0) return nullptr;
  // The copy shares the open file description: a seek or read through one object moves the
  // position of the other, and range locks belong to both.
  int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  auto* file = new CSelfFile();
  file->fd_ = copy;
  file->closeOnDelete_ = closeOnDelete_;
  file->path_ = path_;
  return file;
}

unsigned CSelfFile::Seek(long distance, unsigned method) {
  // An unknown method counts as kSeekBegin.
  int whence = method == kSeekCurrent ? SEEK_CUR : method == kSeekEnd ? SEEK_END : SEEK_SET;
  off_t position = ::lseek(fd_, static_cast<off_t>(distance), whence);
  return position < 0 ? static_cast<unsigned>(-1) : static_cast<unsigned>(position);
}

void CSelfFile::SetLength(unsigned length) {
  // Leaves the position at the new end; ftruncate itself does not move it.
  Seek(static_cast<long>(length), kSeekBegin);
  if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(length)) != 0) return;
}

unsigned CSelfFile::GetLength() {
  // The length is found by seeking to the end, so the position is saved first and put back
  // afterwards.
  off_t previous = ::lseek(fd_, 0, SEEK_CUR);
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (previous >= 0) ::lseek(fd_, previous, SEEK_SET);
  return end < 0 ? 0 : static_cast<unsigned>(end);
}

unsigned CSelfFile::Read(void* buffer, unsigned count) {
  if (count == 0 || fd_ < 0) return 0;
  ssize_t got;
  // Repeated only when a signal interrupts it. One successful read may return fewer bytes than
  // asked, and 0 stands for the end of the file as well as an error.
  do {
    got = ::read(fd_, buffer, count);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? 0 : static_cast<unsigned>(got);
}

void CSelfFile::Write(const void* buffer, unsigned count) {
  const char* bytes = static_cast<const char*>(buffer);
  // write may take only part of the bytes, so the loop moves on by what was put: 100 bytes with 60
  // taken leaves 40 for the next call. An error other than an interruption ends it with the rest
  // unwritten.
  while (count > 0 && fd_ >= 0) {
    ssize_t put = ::write(fd_, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    count -= static_cast<unsigned>(put);
  }
}

bool CSelfFile::SetRangeLock(short type, unsigned position, unsigned count) {
  if (fd_ < 0) return false;
  // The empty braces zero the whole structure; F_OFD_SETLK requires l_pid to be 0. A count of 0
  // makes the range run to the end of the file, however far it grows.
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(position);
  // F_OFD_SETLK does not wait: a conflicting lock makes the call fail at once and the result
  // false.
  range.l_len = static_cast<off_t>(count);
  // Open file description locks: held per descriptor, so two CSelfFile
  // objects of one process exclude each other as they would elsewhere.
  return ::fcntl(fd_, F_OFD_SETLK, &range) == 0;
}

bool CSelfFile::LockRange(unsigned position, unsigned count) {
  // A read-only descriptor can hold only a shared lock.
  int access = fd_ >= 0 ? (::fcntl(fd_, F_GETFL) & O_ACCMODE) : O_RDONLY;
  return SetRangeLock(access == O_RDONLY ? F_RDLCK : F_WRLCK, position, count);
}

bool CSelfFile::UnlockRange(unsigned position, unsigned count) {
  return SetRangeLock(F_UNLCK, position, count);
}

void CSelfFile::Abort() {
  // Setting fd_ to -1 makes a second Abort or Close harmless and keeps the destructor from closing
  // a number the system may have given out again.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  closeOnDelete_ = false;
  path_.clear();
}

void CSelfFile::Flush() {
  if (fd_ >= 0) ::fsync(fd_);
}

void CSelfFile::Close() { Abort(); }
