#pragma once
// The log files of the setup program, the update installer and the event
// host: UTF-16LE text that begins with the byte-order mark FF FE, one line
// per event, written by appending (never translated).
#include <string>

#include "corekit/export.h"

// Appends `line` (its end of line included by the caller) to `path`; a file
// that did not exist before gets FF FE first. A file that cannot be opened
// loses the line.
COREKIT_API void AppendUtf16LeLine(const std::string& path, const std::wstring& line);
// The local date and time of the process clock as
// "YYYY-MM-DD HH:MM:SS".
COREKIT_API std::wstring LocalStampText();
