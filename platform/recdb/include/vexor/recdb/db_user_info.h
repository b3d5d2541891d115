#pragma once
// The table of remembered users. Opening the object opens (and on first use
// creates) the database file; the rows of one table name are independent of
// every other table name in the same file.
//
// Passwords are never stored in the clear: each is sealed with a key kept in
// the file "<database path>.key" (created with mode 0600 on the first insert
// of a password). A password that cannot be unsealed (key file gone or
// replaced, value altered) is returned empty and LastError() says why; the
// rest of the row is still returned.
//
// Results: non-zero on success, 0 on failure. Deleting a name that has no
// row is a success.
#include <memory>
#include <string>
#include <vector>

#include "vexor/recdb/export.h"
#include "vexor/recdb/recdb_error.h"
#include "vexor/recdb/records.h"

class RECDB_API CDBUserInfo {
 public:
  CDBUserInfo(const char* databasePath, const char* table);
  ~CDBUserInfo();
  CDBUserInfo(const CDBUserInfo&) = delete;
  CDBUserInfo& operator=(const CDBUserInfo&) = delete;

  // Replaces `rows` with every row of the table, oldest insert first.
  int Lookup(std::vector<tagDBUserInfo>& rows);
  // Adds the row as the newest; a row of the same name is replaced.
  int Insert(tagDBUserInfo row);
  int Delete(const char* name);
  int DeleteAll();

  bool IsOpen() const;
  RecdbError LastError() const;
  std::string LastErrorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
