/*
 * Declares the free functions that the command table in face_list_interface.cpp points at. They
 * share one signature because the table stores them as pointers of a single type. Both request
 * parameters arrive untyped, so a handler must cast them to what the sender of its command passes.
 * The void return gives Dispatch no sign of failure. A new command needs a declaration here and a
 * row in that table.
 */
#pragma once
// The handlers of request group 7, one per command code; each runs on the
// request's pool worker and reports through self.Notify.
#include "core/interface_classes.h"

void OnGetFacePrivacyReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetFaceListReq(CFaceListInterface& self, void* param1, void* param2);
// Listed in the table under kHaveFaceUser and closed with SDKMSG_HAVE_FACE_USER, so a search for a
// matching Get code finds nothing.
void OnGetFaceUserReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetFaceStoreReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetFacePlayReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetFaceUserDetail(CFaceListInterface& self, void* param1, void* param2);
void OnGetFaceUserLike(CFaceListInterface& self, void* param1, void* param2);
void OnMergeFaceUser(CFaceListInterface& self, void* param1, void* param2);

// The table pairs this one with kGetFaceUserGuide, without the List ending.
void OnGetFaceUserGuideList(CFaceListInterface& self, void* param1, void* param2);
void OnSetFaceUserGuide(CFaceListInterface& self, void* param1, void* param2);
void OnSetFaceUserVip(CFaceListInterface& self, void* param1, void* param2);
void OnGetFaceUserTag(CFaceListInterface& self, void* param1, void* param2);
void OnSetFaceUserTag(CFaceListInterface& self, void* param1, void* param2);

void OnGetHotDeviceReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetHotAreaReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetHotBkReq(CFaceListInterface& self, void* param1, void* param2);
void OnSetHotBkReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetHotKeliuReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetHotPicReq(CFaceListInterface& self, void* param1, void* param2);

void OnGetMuliHotStoreReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetMuliHotCadReq(CFaceListInterface& self, void* param1, void* param2);
void OnGetMuliHotDeviceMarkReq(CFaceListInterface& self, void* param1, void* param2);
void OnSetMuliHotCadReq(CFaceListInterface& self, void* param1, void* param2);
void OnSetMuliHotDeviceMarkReq(CFaceListInterface& self, void* param1, void* param2);
