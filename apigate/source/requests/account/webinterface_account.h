#pragma once
// The sign-in, user and account requests of the general family: the domain
// list, sign-in and sign-out, keep-alive, password changes, user
// information and user lists, recent creators, sign-up and password reset,
// feedback, user configuration, widget subscription status, device
// authorisation, server time, bulletins and the upgrade check.
//
// Each handler is given the request's two parameter blocks by the command
// table of web_interface.cpp and reports through self.Notify.
#include <string>

class CWebInterface;

// Fetches the service list of the domain service and files the addresses of
// the known short names (only `serviceIndex` unless it is 0). Returns 0 on
// success (also for an answer that is no JSON object), the transport result
// when nothing arrived, or the service's non-zero "code".
int OnGetDomainReq(const char* account, int serviceIndex);

// Sign-in, sign-out, keep-alive, password changes.
void OnLoginReq(CWebInterface& self, void* param1, void* param2);
void OnLogoutReq(CWebInterface& self, void* param1, void* param2);
void OnModifyPwdReq(CWebInterface& self, void* param1, void* param2);
void OnDelayChangePwdReq(CWebInterface& self, void* param1, void* param2);
void OnLoginActiveReq(CWebInterface& self, void* param1, void* param2);

// Users.
void OnGetUserListReq(CWebInterface& self, void* param1, void* param2);
void OnGetUserListExReq(CWebInterface& self, void* param1, void* param2);
void OnGetUserRecentCreateReq(CWebInterface& self, void* param1, void* param2);
void OnGetUserInfoReq(CWebInterface& self, void* param1, void* param2);
void OnGetUserInfoExReq(CWebInterface& self, void* param1, void* param2);

// Sign-up, password reset and feedback.
void OnRegisterUserReq(CWebInterface& self, void* param1, void* param2);
void OnGetRegisterCodeReq(CWebInterface& self, void* param1, void* param2);
void OnRegisterVerifyCodeReq(CWebInterface& self, void* param1, void* param2);
void OnRegisterModifyPwdReq(CWebInterface& self, void* param1, void* param2);
void OnFeedBackReq(CWebInterface& self, void* param1, void* param2);

// Configuration, widget status, device authorisation, server time,
// bulletins and the upgrade check.
void OnGetUserConfigReq(CWebInterface& self, void* param1, void* param2);
void OnSetUserConfigReq(CWebInterface& self, void* param1, void* param2);
void OnGetControlUserStatus(CWebInterface& self, void* param1, void* param2);
void OnGetControlUserStatus2(CWebInterface& self, void* param1, void* param2);
void OnGetServerTimerReq(CWebInterface& self, void* param1, void* param2);
void OnGetUserDeviceAuthReq(CWebInterface& self, void* param1, void* param2);
void OnRequestUpdatePopupList(CWebInterface& self, void* param1, void* param2);
void OnCheckUpgradeReq(CWebInterface& self, void* param1, void* param2);

// The upgrade-check address; fetches the client-update address with a
// domain list when the table has none.
void BuildUpgradeUrl(std::string* out);
