#pragma once
// A layout of the client's own that cannot be read (missing, or damaged:
// cut short, not XML) is named in the log and in a message box, once per
// fault, instead of its window silently not appearing.

// Installs the toolkit's layout failure reporter for the process.
void ReportDamagedLayouts();

// Writes into the log what the files of the client's own that could be read
// only in part (login.ini, registry.txt, ...) lost, those read before the
// log was on included; for the process, once the log is on.
void LogDamagedFiles();
