#pragma once
// The main module's log lines, on the log's main channel.
#include <corekit/log_file.h>

inline constexpr int kMainLogChannel = 0;

#define MAIN_LOG(level, ...) LogFile::GetInstance()->Write##level##Log("main", __LINE__, kMainLogChannel, __VA_ARGS__)
