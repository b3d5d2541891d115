#pragma once
// Small helpers shared by the libraries and the client: number and date
// texts, random numbers, text splitting, file tests, folder walks, wide text
// conversions and a window capture to a bitmap file. Times come from the
// process clock (vexbase::Clock()) read as local time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corekit/export.h"

class COREKIT_API CommonFunc {
 public:
  static CommonFunc* GetInstance();
  CommonFunc(const CommonFunc&) = delete;
  CommonFunc& operator=(const CommonFunc&) = delete;

  // The part after the last '\' or '/'; the whole path when there is none or
  // nothing follows it.
  std::string GetBaseFileName(const char* path) const;
  // Captures the window's pixels, as the window layer holds them, into a
  // 24-bit bitmap file; false for a null window or path, a window the layer
  // cannot read, or when the file cannot be written.
  bool SaveHwndToBmpFile(const void* window, const char* path) const;

  std::string Int2string(int value);
  // low + a value of the C generator, reseeded with the current second on
  // every call (so calls within one second agree). Needs low <= high;
  // otherwise low is returned.
  int Random(int low, int high);
  // Seconds since 1970 of today's local midnight, daylight saving off.
  int GetCurrentZeroTime();
  // Four '0'/'1' characters per character for the first `count` characters
  // of `text`: bits 3 to 0 of its code. `count` is kept within the text.
  std::string HexToBit(const char* text, int count);
  // `format` applied to year, month, day, hour, minute and second of the
  // local time (at most 63 characters).
  std::string GetDateTime(const std::string& format);
  // The same with year, month and day.
  std::string GetDate(const std::string& format);
  // Appends the pieces of `s` cut at each separator to `out`; empty pieces
  // stay, and the last piece is always emitted (the empty text gives one
  // empty piece). An empty separator appends `s` whole.
  void SplitString(const std::string& s, std::vector<std::string>& out, const std::string& separator) const;
  // In place: drops leading blanks and turns each run of blanks into one.
  char* DelSpaces(char* s);
  // `characters` is a set written with backslash escapes (\r, \n, \t, \\ or
  // plain characters); every character of that set is removed from the end
  // of `text`.
  std::string DelLastNewLineCharter(std::string text, const std::string& characters);
  // True when a file (not a folder) can be opened for reading.
  bool IsExistFile(const std::string& path);
  // -1 when IsExistFile is false; else 0 when deleted, -1 on failure.
  int DelFile(const std::string& path);
  // "%d-%d-%d %d:%d:%d" as local time, daylight saving off, in seconds since
  // 1970; 0 when the text does not hold all six numbers.
  int64_t StringToDataTime(const char* text);
  int GetCurrentThreadID();
  int GetCurrentProcessID();
  // Wide text to UTF-8 and back, into the caller's buffer of `targetSize`
  // units, always terminated and cut at a character boundary. False when
  // an argument is null or the whole text did not fit.
  bool WcharToChar(const wchar_t* source, char* target, size_t targetSize);
  bool CharToWchar(const char* source, wchar_t* target, size_t targetSize);
  // Appends the path of every file under `folder` (given with a trailing
  // '/'), depth first; sub-folders are walked with their path and '/'.
  // Symbolic links are listed, never followed. False when the folder cannot
  // be listed.
  bool TraversalFloder(const std::string& folder, std::vector<std::string>& out);

 private:
  CommonFunc() = default;
  ~CommonFunc() = default;
  std::string Long2string2(long value);

  class MGarbo {
   public:
    ~MGarbo();
  };
  static CommonFunc* m_pCommon;
  static MGarbo Garbo;
};
