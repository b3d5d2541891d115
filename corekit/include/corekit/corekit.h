#pragma once
// Everything corekit offers.
#include "corekit/base64.h"
#include "corekit/common_func.h"
#include "corekit/digest_context.h"
#include "corekit/ini_file.h"
#include "corekit/log_file.h"
#include "corekit/md5.h"
#include "corekit/mutex.h"
#include "corekit/sha1.h"
#include "corekit/url_code.h"
#include "corekit/window_pixels.h"
