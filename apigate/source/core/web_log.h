#pragma once
// apigate writes its diagnostics to the web channel of the process log.
#include "core/corekit_use.h"

inline constexpr int kWebLogChannel = 6;

#define WEB_LOG_INFO(...) LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kWebLogChannel, __VA_ARGS__)
#define WEB_LOG_ERROR(...) LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kWebLogChannel, __VA_ARGS__)
