#pragma once
// The layout tags of the cash and scan-code charts, tiles and timeline:
// "ScanReport", "CashReport", "CashpRingMap", "CashpStoreReport", "CashPic",
// "CashProtectPic" and "ScanScale"; null for any other.
#include <vexor/directui/control.h>

DirectUICore::CControlUI* CreateCashControl(LPCWSTR className);
