/*
 * Opens one SQLite file, brings its schema up to date, and keeps the error of the latest operation
 * for the table classes. An operation starts with Begin, which resets the error, and ends in Fail
 * when it cannot go on; Note records a problem that does not stop it. Transaction wraps a group of
 * writes and rolls them back unless Commit succeeded.
 */
#include "database.h"

#include "schema.h"
#include "vexor/base/debug_output.h"

namespace vexrecdb {
namespace {

// Wait for a lock held by another connection to the same file (the player
// and flip tables share one file and are used from different threads).
constexpr int kBusyWaitMs = 2000;

}  // namespace

Database::Database(const std::string& path) : path_(path), vault_(path + ".key") {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (path.empty()) {
    // SQLite would quietly open a throw-away database for an empty name.
    openError_ = RecdbError::kOpenFailed;
    openErrorText_ = "no database path given";
  } else if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    openError_ = RecdbError::kOpenFailed;
    openErrorText_ = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite can hand out a handle even when opening fails; it carries the message used above and
    // still has to be closed. A null handle is a no-op.
    sqlite3_close(db);
  } else {
    sqlite3_busy_timeout(db, kBusyWaitMs);
    const SchemaResult schema = PrepareSchema(db);
    if (schema.error == RecdbError::kNone) {
      // Set only once the schema is ready, so a non-null db_ means the tables can be used.
      db_ = db;
    } else {
      openError_ = schema.error;
      openErrorText_ = path + ": " + schema.text;
      sqlite3_close(db);
    }
  }
  if (openError_ != RecdbError::kNone) {
    lastError_ = openError_;
    lastErrorText_ = openErrorText_;
    vexbase::OutputDebugText("[recdb] " + openErrorText_);
  }
}

Database::~Database() { sqlite3_close(db_); }

bool Database::Begin() {
  std::lock_guard<std::mutex> lock(errorMutex_);
  // Goes back to the opening error, not to kNone, so each operation on a file that failed to open
  // reports why.
  lastError_ = openError_;
  lastErrorText_ = openErrorText_;
  return db_ != nullptr;
}

bool Database::Fail(RecdbError error, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    lastError_ = error;
    lastErrorText_ = text;
  }
  vexbase::OutputDebugText("[recdb] " + path_ + ": " + text);
  return false;
}

// Call it right after the failing call, since the next SQLite call on this connection may replace
// the message.
bool Database::FailSql(const char* what) {
  return Fail(RecdbError::kStatementFailed, std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Database::Note(RecdbError error, const std::string& text) {
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    // The first problem wins: with several bad values in one read, later ones neither replace it
    // nor get logged.
    if (lastError_ == RecdbError::kNone) {
      lastError_ = error;
      lastErrorText_ = text;
      first = true;
    }
  }
  if (first) vexbase::OutputDebugText("[recdb] " + path_ + ": " + text);
}

RecdbError Database::LastError() const {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return lastError_;
}

std::string Database::LastErrorText() const {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return lastErrorText_;
}

Transaction::Transaction(sqlite3* db) : db_(db) {
  // IMMEDIATE takes the write lock at once, so waiting for another connection happens here and not
  // halfway through the writes.
  started_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::~Transaction() {
  if (started_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::Commit() {
  // A failed COMMIT leaves done_ false, so the destructor still rolls back.
  done_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  return done_;
}

}  // namespace vexrecdb
