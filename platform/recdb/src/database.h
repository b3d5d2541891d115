#pragma once
// One open database file as the table objects share it: the connection (its
// schema prepared), the vault for protected values, a lock that serialises
// the object's operations and the error of the last operation.
#include <sqlite3.h>

#include <mutex>
#include <string>

#include "password_vault.h"
#include "vexor/recdb/recdb_error.h"

namespace vexrecdb {

class Database {
 public:
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() { return db_; }
  PasswordVault& Vault() { return vault_; }
  std::mutex& Mutex() { return mutex_; }

  // Starts an operation: clears the last error; false (with kOpenFailed or
  // the opening error kept) when the database is not open.
  bool Begin();
  // Records a failure of the current operation; returns false.
  bool Fail(RecdbError error, const std::string& text);
  // Records the statement failure of the current operation; returns false.
  bool FailSql(const char* what);
  // Keeps the first error only, for reads that go on past a bad value.
  void Note(RecdbError error, const std::string& text);

  RecdbError LastError() const;
  std::string LastErrorText() const;

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  PasswordVault vault_;
  std::mutex mutex_;
  mutable std::mutex errorMutex_;
  RecdbError openError_ = RecdbError::kNone;
  std::string openErrorText_;
  RecdbError lastError_ = RecdbError::kNone;
  std::string lastErrorText_;
};

// BEGIN ... COMMIT around several statements; rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db);
  ~Transaction();
  bool Started() const { return started_; }
  bool Commit();

 private:
  sqlite3* db_;
  bool started_ = false;
  bool done_ = false;
};

}  // namespace vexrecdb
