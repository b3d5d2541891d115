#pragma once
// Why the last operation of a table object failed. Every table object keeps
// the error of its most recent operation (kNone after a success), so a caller
// that only sees an int result can still tell what went wrong.
#include <cstdint>

#include "vexor/recdb/export.h"

// The layout version this library writes (the database's user_version).
// Older files are upgraded when opened; newer ones are refused untouched.
inline constexpr int32_t kRecdbSchemaVersion = 2;

enum class RecdbError : int32_t {
  kNone = 0,
  kOpenFailed,        // the file could not be opened or is no database
  kNewerSchema,       // written by a later version of this library
  kStatementFailed,   // a read or write of the database failed
  kKeyFileMissing,    // a protected value exists but its key file does not
  kKeyFileInvalid,    // the key file is unreadable or of the wrong size
  kKeyMismatch,       // the value was protected with another key
  kValueTampered,     // the protected value fails its integrity check
  kCryptoFailed,      // the cipher itself reported an error
};

RECDB_API const char* RecdbErrorName(RecdbError error);
