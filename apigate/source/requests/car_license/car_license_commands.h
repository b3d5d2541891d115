/*
 * Declares the entry points that the dispatch table of group 8 binds to command codes. They share
 * one signature because the table stores them as plain function pointers of a single type. The two
 * untyped pointers are the request's parameter blocks; the handler alone decides whether one holds
 * an int, a text or a whole record struct, and ignores a block it has no use for.
 */
#pragma once
// The handlers of request group 8, one per command code; each runs on the
// request's pool worker and reports through self.Notify.
#include "core/interface_classes.h"

void OnGetCheliuParkingName(CCarLicenseInterface& self, void* param1, void* param2);
void OnSetCheliuParkingName(CCarLicenseInterface& self, void* param1, void* param2);
void OnGetCheliuInspectionList(CCarLicenseInterface& self, void* param1, void* param2);
void OnGetCheliuDevlist(CCarLicenseInterface& self, void* param1, void* param2);
void OnGetCheliuPacklist(CCarLicenseInterface& self, void* param1, void* param2);
void OnGetCheliuPlay(CCarLicenseInterface& self, void* param1, void* param2);

void OnGetCheliuTaglistCommand(CCarLicenseInterface& self, void* param1, void* param2);
void OnDelCheliuTag(CCarLicenseInterface& self, void* param1, void* param2);
void OnAddCheliuTag(CCarLicenseInterface& self, void* param1, void* param2);
void OnBindCheliuTag(CCarLicenseInterface& self, void* param1, void* param2);
void OnGetCheliuFilter(CCarLicenseInterface& self, void* param1, void* param2);
void OnFilterCheliu(CCarLicenseInterface& self, void* param1, void* param2);

void OnGetCheliuList(CCarLicenseInterface& self, void* param1, void* param2);
