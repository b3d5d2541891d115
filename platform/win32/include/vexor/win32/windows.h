#pragma once
// The Windows-shaped platform layer: include this where the code expects the
// system's window, message, timer, process and registry calls.
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/win_constants.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_types.h"
#include "vexor/win32/win_user.h"
