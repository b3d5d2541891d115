#include "schema.h"

#include <array>

#include "statement.h"

namespace vexrecdb {
namespace {

// Logical table names given by callers are stored in a column, never used as
// SQL identifiers, so every name works and none reaches the SQL text.
constexpr const char* kVersion1 =
    "CREATE TABLE remembered_users ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " table_name TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " password_sealed BLOB,"
    " remember INTEGER NOT NULL,"
    " auto_login INTEGER NOT NULL,"
    " version TEXT NOT NULL,"
    " UNIQUE (table_name, name));"
    "CREATE TABLE player_records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " table_name TEXT NOT NULL,"
    " account TEXT NOT NULL,"
    " password_sealed BLOB,"
    " channel_key TEXT NOT NULL,"
    " spare TEXT NOT NULL,"
    " time TEXT NOT NULL,"
    " store_id INTEGER NOT NULL,"
    " device_id INTEGER NOT NULL,"
    " channel INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " window_index INTEGER NOT NULL);"
    "CREATE TABLE video_flips ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " table_name TEXT NOT NULL,"
    " channel INTEGER NOT NULL,"
    " flip INTEGER NOT NULL,"
    " account TEXT NOT NULL,"
    " password_sealed BLOB,"
    " device_key TEXT NOT NULL,"
    " time TEXT NOT NULL,"
    " UNIQUE (table_name, account, device_key, channel));";

// Version 2 records which key sealed each value, so that a replaced key file
// is told apart from an altered value, and indexes the per-account reads.
constexpr const char* kVersion2 =
    "ALTER TABLE remembered_users ADD COLUMN key_id BLOB;"
    "ALTER TABLE player_records ADD COLUMN key_id BLOB;"
    "ALTER TABLE video_flips ADD COLUMN key_id BLOB;"
    "CREATE INDEX player_records_by_account ON player_records (table_name, account);";

// kSteps[n] takes a database from version n to version n + 1.
constexpr std::array<const char*, kRecdbSchemaVersion> kSteps = {kVersion1, kVersion2};

std::string SqliteMessage(sqlite3* db) { return sqlite3_errmsg(db); }

bool ReadVersion(sqlite3* db, int& version) {
  Statement read(db, "PRAGMA user_version");
  if (!read.NextRow()) return false;
  version = read.Int(0);
  return true;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool SetVersion(sqlite3* db, int version) {
  // PRAGMA takes no parameters; the value is this library's own constant.
  const std::string sql = "PRAGMA user_version = " + std::to_string(version);
  return Exec(db, sql.c_str());
}

SchemaResult Failure(RecdbError error, std::string text) { return SchemaResult{error, std::move(text)}; }

SchemaResult Upgrade(sqlite3* db) {
  int version = 0;
  if (!ReadVersion(db, version)) return Failure(RecdbError::kOpenFailed, SqliteMessage(db));
  if (version > kRecdbSchemaVersion) {
    return Failure(RecdbError::kNewerSchema,
                   "database version " + std::to_string(version) + " is newer than " +
                       std::to_string(kRecdbSchemaVersion));
  }
  for (int step = version; step < kRecdbSchemaVersion; ++step) {
    if (!Exec(db, kSteps[static_cast<size_t>(step)]) || !SetVersion(db, step + 1)) {
      return Failure(RecdbError::kStatementFailed,
                     "upgrade to version " + std::to_string(step + 1) + " failed: " + SqliteMessage(db));
    }
  }
  return {};
}

}  // namespace

SchemaResult PrepareSchema(sqlite3* db) {
  int version = 0;
  if (!ReadVersion(db, version)) return Failure(RecdbError::kOpenFailed, SqliteMessage(db));
  if (version == kRecdbSchemaVersion) return {};
  // Another process may be upgrading the same file: take the write lock
  // first and decide from the version read under it.
  if (!Exec(db, "BEGIN IMMEDIATE")) return Failure(RecdbError::kOpenFailed, SqliteMessage(db));
  SchemaResult result = Upgrade(db);
  if (result.error == RecdbError::kNone && !Exec(db, "COMMIT")) {
    result = Failure(RecdbError::kStatementFailed, SqliteMessage(db));
  }
  if (result.error != RecdbError::kNone) Exec(db, "ROLLBACK");
  return result;
}

}  // namespace vexrecdb
