#pragma once
// The player module's log lines, on the log's main channel.
#include <corekit/log_file.h>

inline constexpr int kQzSdkLogChannel = 0;

#define QZSDK_LOG(level, ...) \
  LogFile::GetInstance()->Write##level##Log("qzsdk", __LINE__, kQzSdkLogChannel, __VA_ARGS__)
