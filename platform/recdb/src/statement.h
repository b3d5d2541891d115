#pragma once
// A prepared statement with bound parameters: the only way this library
// puts values into SQL.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexrecdb {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in the SQL text (?1, ?2 ...).
  Statement& Bind(int index, int32_t value);
  Statement& Bind(int index, std::string_view text);
  // An empty blob is bound as NULL.
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes);

  // Steps once; true while a row is available. A failure ends the rows and
  // shows in Failed().
  bool NextRow();
  // Steps to the end; true when the statement completed.
  bool Run();
  bool Failed() const { return failed_; }

  int32_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<uint8_t> Blob(int column) const;

 private:
  void Check(int rc);

  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

}  // namespace vexrecdb
