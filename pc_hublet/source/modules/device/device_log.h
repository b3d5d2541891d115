#pragma once
// The device module's log lines, on its own channel of the log.
#include <corekit/log_file.h>

inline constexpr int kDeviceLogChannel = 3;

#define DEVICE_LOG_DEBUG(...) \
  LogFile::GetInstance()->WriteDebugLog(__FILE__, __LINE__, kDeviceLogChannel, __VA_ARGS__)
#define DEVICE_LOG_INFO(...) LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kDeviceLogChannel, __VA_ARGS__)
#define DEVICE_LOG_ERROR(...) \
  LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kDeviceLogChannel, __VA_ARGS__)
