#pragma once
// Records of the sign-in, user and account requests that cross the library
// boundary with their results (and the parameter records the host passes
// to their exports). Only numbers and fixed arrays: the byte layout is
// fixed. Texts are the service's UTF-8 and always end in NUL.
#include <cstddef>
#include <cstdint>

// Extra record of the sign-in result.
struct SdkLoginInfo {
  char achToken[256];
  char achBusiness[512];
  char achDomain[256];
  int32_t nWeakPswFlag;
  int32_t nResidue;      // attempts left, when the account is locked out; else -1
  int32_t nLockSeconds;  // seconds the account stays locked; else -1
};
static_assert(sizeof(SdkLoginInfo) == 1036);
static_assert(offsetof(SdkLoginInfo, achBusiness) == 256);
static_assert(offsetof(SdkLoginInfo, achDomain) == 768);
static_assert(offsetof(SdkLoginInfo, nWeakPswFlag) == 1024);
static_assert(offsetof(SdkLoginInfo, nResidue) == 1028);
static_assert(offsetof(SdkLoginInfo, nLockSeconds) == 1032);

// One role of the user list by group.
struct SdkRoleInfo {
  int32_t dwRoleLevel;
  int32_t dwRoleAutoId;
  int32_t dwReserved;
  int32_t dwRolesStatus;
  int32_t dwRoleSort;
  int32_t dwRoleType;
  char achRolesName[128];
  char achReserved[128];
};
static_assert(sizeof(SdkRoleInfo) == 280);
static_assert(offsetof(SdkRoleInfo, dwRolesStatus) == 12);
static_assert(offsetof(SdkRoleInfo, achRolesName) == 24);

// One user who recently created events in a store.
struct SdkRecentCreatorInfo {
  int32_t nStoreId;  // always the store of the request
  int32_t nUserType;
  int32_t nUserId;
  char achRealName[128];
};
static_assert(sizeof(SdkRecentCreatorInfo) == 140);
static_assert(offsetof(SdkRecentCreatorInfo, nUserId) == 8);
static_assert(offsetof(SdkRecentCreatorInfo, achRealName) == 12);

// The user's server-side configuration.
struct SdkUserConfigInfo {
  int32_t nReserved0;
  int32_t nReserved1;
  int32_t nReserved2;
  int32_t nReserved3;      // -1
  int32_t nIsShowOverdue;  // -1 until an answer was read
  int32_t nReserved5;
  int32_t nReserved6;
  int32_t nReserved7;
};
static_assert(sizeof(SdkUserConfigInfo) == 32);
static_assert(offsetof(SdkUserConfigInfo, nIsShowOverdue) == 16);

// Subscription status of a widget: parameter of the status requests and
// extra record of their results.
struct SdkControlUserStatusInfo {
  int32_t nWidgetId;
  char achStartDate[64];
  char achExpireDate[64];
  int32_t nRegStatus;
  int32_t nEchoValue1;  // the caller's values, returned unchanged
  int32_t nEchoValue2;
};
static_assert(sizeof(SdkControlUserStatusInfo) == 144);
static_assert(offsetof(SdkControlUserStatusInfo, achExpireDate) == 68);
static_assert(offsetof(SdkControlUserStatusInfo, nRegStatus) == 132);
static_assert(offsetof(SdkControlUserStatusInfo, nEchoValue2) == 140);

// Extra record of the upgrade check.
struct UpgradeInfo {
  int32_t bAuto;  // the caller's value, returned unchanged
  char achLink[512];
  char achBuild[128];
  char achVersion[128];
  char achCreateTime[64];
  int32_t nStrategy;
  char achDesInfo[512];
};
static_assert(sizeof(UpgradeInfo) == 1352);
static_assert(offsetof(UpgradeInfo, achBuild) == 516);
static_assert(offsetof(UpgradeInfo, achVersion) == 644);
static_assert(offsetof(UpgradeInfo, achCreateTime) == 772);
static_assert(offsetof(UpgradeInfo, nStrategy) == 836);
static_assert(offsetof(UpgradeInfo, achDesInfo) == 840);

// Parameter of the sign-up and password-reset requests.
struct SdkRegisterParam {
  char achReserved[64];  // not read by these requests
  char achPassword[64];
  char achAccount[16];  // the mobile number
  char achCode[16];     // the text-message code
};
static_assert(sizeof(SdkRegisterParam) == 160);
static_assert(offsetof(SdkRegisterParam, achPassword) == 64);
static_assert(offsetof(SdkRegisterParam, achAccount) == 128);
static_assert(offsetof(SdkRegisterParam, achCode) == 144);

// Size of the account block of the SMS-code and verification-code requests.
inline constexpr size_t kSdkAccountBlockBytes = 28;
