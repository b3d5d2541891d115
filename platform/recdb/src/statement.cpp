/*
 * Runs one prepared SQL statement, from binding its parameters to reading its columns. The first
 * failure sets a flag that turns later binds and steps into no-ops, so a caller can chain binds
 * and check once at the end. Column reads use the current row, so they belong after NextRow has
 * returned true.
 */
#include "statement.h"

namespace vexrecdb {

Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) failed_ = true;
}

// A failed prepare leaves stmt_ null, which sqlite3_finalize accepts.
Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Check(int rc) {
  if (rc != SQLITE_OK) failed_ = true;
}

Statement& Statement::Bind(int index, int32_t value) {
  if (!failed_) Check(sqlite3_bind_int(stmt_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (!failed_) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go before
    // the first step.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  return *this;
}

Statement& Statement::BindBlob(int index, const std::vector<uint8_t>& bytes) {
  if (failed_) return *this;
  if (bytes.empty()) {
    Check(sqlite3_bind_null(stmt_, index));
  } else {
    Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  }
  return *this;
}

bool Statement::NextRow() {
  if (failed_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::Run() {
  while (NextRow()) {
  }
  return !failed_;
}

int32_t Statement::Int(int column) const { return sqlite3_column_int(stmt_, column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // Asked after the text call, so it counts the UTF-8 bytes; building the string from it keeps
  // zero bytes inside the text.
  const int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::vector<uint8_t> Statement::Blob(int column) const {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

}  // namespace vexrecdb
