#pragma once
// Sealing of a secret for a file of another program (the launcher's
// account file): the same AES-256-GCM sealing as the remembered users'
// passwords, under the key file `keyPath` (created 0600 on first use) and
// bound to `context`. The sealed form is one byte string (key id, then the
// sealed value); an empty text seals to an empty string.
#include <string>

#include "vexor/recdb/export.h"
#include "vexor/recdb/recdb_error.h"

RECDB_API RecdbError SealText(const std::string& keyPath, const std::string& plain, const std::string& context,
                              std::string* sealed);
// Fails (the text empty) when the key is missing or another, or the bytes
// were altered or belong to another context.
RECDB_API RecdbError UnsealText(const std::string& keyPath, const std::string& sealed, const std::string& context,
                                std::string* plain);
