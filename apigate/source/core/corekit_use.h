#pragma once
// The members of the common utility library that apigate uses.
#include "corekit/ini_file.h"
#include "corekit/log_file.h"
#include "corekit/mutex.h"
