#pragma once
// The device configuration layouts' own controls by builder class:
// "KeliuDrawArea" and "WeekPeriod"; null for any other class.
#include <vexor/directui/control.h>

DirectUICore::CControlUI* CreateDeviceConfigControl(LPCWSTR className);
