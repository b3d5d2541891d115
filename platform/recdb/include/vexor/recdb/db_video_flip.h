#pragma once
// The table of flipped channels: at most one row per (account, device key,
// channel). Insert stores or replaces that row, Delete removes it whatever
// its flip word, SelectVideoFlipValue reads its flip word.
// Results: 1 on success, 0 on failure; SelectVideoFlipValue returns 1 when a
// row was found, 0 when none was (flip set to 0), -1 on failure (flip 0).
// Safe to call from several threads.
#include <memory>
#include <string>

#include "vexor/recdb/export.h"
#include "vexor/recdb/recdb_error.h"
#include "vexor/recdb/records.h"

class RECDB_API DbVideoFlip {
 public:
  DbVideoFlip(const std::string& databasePath, const std::string& table);
  ~DbVideoFlip();
  DbVideoFlip(const DbVideoFlip&) = delete;
  DbVideoFlip& operator=(const DbVideoFlip&) = delete;

  int Insert(const Video_Flip& row);
  int Delete(const Video_Flip& row);
  int SelectVideoFlipValue(Video_Flip& row);
  int DeleteAll(const std::string& account);

  bool IsOpen() const;
  RecdbError LastError() const;
  std::string LastErrorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
