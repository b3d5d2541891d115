#pragma once
// The command table of a request family: one row a command code, naming the
// handler that serves it and the result that answers a request of it that
// could not run. An interface class keeps its rows in a constant array and
// dispatches through these functions.
#include <cstddef>
#include <cstdint>

template <typename Interface>
struct CommandRow {
  // Given the request's two parameter blocks; runs on the pool worker of
  // the request and reports through self.Notify.
  using Handler = void (*)(Interface& self, void* param1, void* param2);
  // The nExtra of that answer, read from the request's blocks as the
  // handler would report it (the device id, say); null: 0.
  using FailureExtra = int32_t (*)(void* param1, void* param2);
  int code;
  Handler handler;
  int failureResultId;  // id answering a request that could not run; 0: none
  FailureExtra failureExtra = nullptr;
};

// The row of `code`, or null when the table has none.
template <typename Interface, size_t N>
const CommandRow<Interface>* FindCommandRow(const CommandRow<Interface> (&rows)[N], int code) {
  for (const CommandRow<Interface>& row : rows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// Runs the handler of `code`; false, running nothing, when the table has no
// row for it or the row no handler.
template <typename Interface, size_t N>
bool RunCommandRow(const CommandRow<Interface> (&rows)[N], int code, Interface& self, void* param1, void* param2) {
  const CommandRow<Interface>* row = FindCommandRow(rows, code);
  if (row == nullptr || row->handler == nullptr) return false;
  row->handler(self, param1, param2);
  return true;
}

// The nExtra answering a request of `code` that could not run.
template <typename Interface, size_t N>
int32_t FailureExtraOf(const CommandRow<Interface> (&rows)[N], int code, void* param1, void* param2) {
  const CommandRow<Interface>* row = FindCommandRow(rows, code);
  return row != nullptr && row->failureExtra != nullptr ? row->failureExtra(param1, param2) : 0;
}

// The failure result id of `code`; 0 when it has none or no row.
template <typename Interface, size_t N>
int FailureResultIdOf(const CommandRow<Interface> (&rows)[N], int code) {
  const CommandRow<Interface>* row = FindCommandRow(rows, code);
  return row != nullptr ? row->failureResultId : 0;
}
