#pragma once
// The event host's log: "log/<yyyy>-<mm>-<dd>_hallkeeper_log.txt" in the data
// folder (the folder is not created), UTF-16LE lines tagged "[hallkeeper]".
#include <string>

std::string GetLogFilePath();
void WriteLogLine(const std::wstring& text);
// The value "-h" names on the command line (the key case-insensitive, looked
// for from the first argument to the second-to-last); empty when absent.
std::string GetCommandLineValue(int argc, const char* const* argv, const std::string& key);
