/*
 * Maps each error code to a short fixed English name; the strings are literals, so callers must
 * not free them.
 */
#include "vexor/recdb/recdb_error.h"

const char* RecdbErrorName(RecdbError error) {
  switch (error) {
    case RecdbError::kNone: return "none";
    case RecdbError::kOpenFailed: return "open failed";
    case RecdbError::kNewerSchema: return "newer schema";
    case RecdbError::kStatementFailed: return "statement failed";
    case RecdbError::kKeyFileMissing: return "key file missing";
    case RecdbError::kKeyFileInvalid: return "key file invalid";
    case RecdbError::kKeyMismatch: return "key mismatch";
    case RecdbError::kValueTampered: return "value tampered";
    case RecdbError::kCryptoFailed: return "crypto failed";
  }
  // Reached for a number outside the enumeration, so the result is not null even then.
  return "unknown";
}
