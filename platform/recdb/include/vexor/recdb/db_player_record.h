#pragma once
// The table of saved play windows, per account.
//
// Row matching:
//  - Insert keeps one row per (account, kind, window): a window shows one
//    channel, so saving a window replaces what was saved for it before.
//  - Delete removes the rows of the same account, kind, channel key, store
//    id, device id and channel (window and time are ignored).
//  - Update finds the row by account, kind, channel key, store id, device id,
//    channel and time (as read back by SelectPlayerRecord) and stores the
//    row's window.
// Results: 1 on success, 0 on failure; SelectPlayerRecord returns the number
// of rows read, or -1. Safe to call from several threads.
#include <memory>
#include <string>
#include <vector>

#include "vexor/recdb/export.h"
#include "vexor/recdb/recdb_error.h"
#include "vexor/recdb/records.h"

class RECDB_API DbPlayerRecord {
 public:
  DbPlayerRecord(const std::string& databasePath, const std::string& table);
  ~DbPlayerRecord();
  DbPlayerRecord(const DbPlayerRecord&) = delete;
  DbPlayerRecord& operator=(const DbPlayerRecord&) = delete;

  // Replaces `rows` with the account's rows, oldest first.
  int SelectPlayerRecord(const std::string& account, std::vector<Player_Record>& rows);
  int Insert(const Player_Record& row);
  int Delete(const Player_Record& row);
  int Update(const Player_Record& row);
  int DeleteAll(const std::string& account);

  bool IsOpen() const;
  RecdbError LastError() const;
  std::string LastErrorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
