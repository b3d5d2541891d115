#pragma once
// A file on a POSIX descriptor with the open flags of the client's export
// and picture code: access (flags & 3: 0 read, 1 write, 2 both), creation
// (kCreate: create or truncate; with kNoTruncate: open or create; neither:
// the file must exist). The descriptor is never inherited by a started
// program (O_CLOEXEC), whatever kNoInherit says, and sharing bits have no
// meaning on this system: other openers are held off only by LockRange
// (fcntl record locks). Reads, writes, seeks and locks pass on what the
// system returns; nothing raises.
#include <cstdint>
#include <string>

class CSelfFile {
 public:
  static constexpr unsigned kRead = 0x0000;
  static constexpr unsigned kWrite = 0x0001;
  static constexpr unsigned kReadWrite = 0x0002;
  static constexpr unsigned kNoInherit = 0x0080;
  static constexpr unsigned kCreate = 0x1000;
  static constexpr unsigned kNoTruncate = 0x2000;
  static constexpr unsigned kSeekBegin = 0;
  static constexpr unsigned kSeekCurrent = 1;
  static constexpr unsigned kSeekEnd = 2;

  CSelfFile();
  CSelfFile(const wchar_t* name, unsigned flags);
  virtual ~CSelfFile();
  CSelfFile(const CSelfFile&) = delete;
  CSelfFile& operator=(const CSelfFile&) = delete;

  virtual unsigned GetPosition() const;
  virtual void SetFilePath(const wchar_t* path);
  virtual bool Open(const wchar_t* name, unsigned flags);
  // A new object on a duplicate of the descriptor; null when it cannot be
  // duplicated. The caller owns it.
  virtual CSelfFile* Duplicate() const;
  virtual unsigned Seek(long distance, unsigned method);
  virtual void SetLength(unsigned length);
  virtual unsigned GetLength();
  virtual unsigned Read(void* buffer, unsigned count);
  virtual void Write(const void* buffer, unsigned count);
  virtual bool LockRange(unsigned position, unsigned count);
  virtual bool UnlockRange(unsigned position, unsigned count);
  virtual void Abort();
  virtual void Flush();
  virtual void Close();

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  const std::wstring& GetFilePath() const { return path_; }

 private:
  bool SetRangeLock(short type, unsigned position, unsigned count);

  int fd_ = -1;
  bool closeOnDelete_ = false;
  std::wstring path_;
};

// The full, lexically normal form of `name` (relative names against the
// working folder), cut to 260 characters; `name` itself when it cannot be
// expanded.
std::wstring NormalisedFullPath(const std::wstring& name);
