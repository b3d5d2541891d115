#pragma once
// Records of the alarm-message requests: the query of Sdk_Send_AlarmInfo
// and one alarm message of its answer.
#include <cstddef>
#include <cstdint>

struct SdkAlarmInfoParam {
  int32_t nReserved;  // not read
  int32_t nType;      // 0: no type filter
  int32_t nPage;
  int32_t nLimit;
  int32_t nStatus;
  char achStore[64];  // empty: no filter
  char achCreateTime[64];
  char achDoTime[64];
};
static_assert(sizeof(SdkAlarmInfoParam) == 212);
static_assert(offsetof(SdkAlarmInfoParam, achStore) == 20);
static_assert(offsetof(SdkAlarmInfoParam, achCreateTime) == 84);
static_assert(offsetof(SdkAlarmInfoParam, achDoTime) == 148);

struct SdkAlarmInfoItem {
  int32_t nIndex;  // position in its group's list, from 0
  int32_t nId;
  int32_t nBAutoId;
  int32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  int32_t nType;
  int32_t nStatus;
  int32_t nTimes;
  char achMsg[128];
  char achAlias[64];
  char achCreateTime[32];
  char achLastUpdateTime[32];
  char achLocation[64];
  int32_t nNum;  // "num" of the enclosing group
  char achDataMd5[36];
};
static_assert(sizeof(SdkAlarmInfoItem) == 396);
static_assert(offsetof(SdkAlarmInfoItem, achMsg) == 36);
static_assert(offsetof(SdkAlarmInfoItem, achAlias) == 164);
static_assert(offsetof(SdkAlarmInfoItem, achCreateTime) == 228);
static_assert(offsetof(SdkAlarmInfoItem, achLastUpdateTime) == 260);
static_assert(offsetof(SdkAlarmInfoItem, achLocation) == 292);
static_assert(offsetof(SdkAlarmInfoItem, nNum) == 356);
static_assert(offsetof(SdkAlarmInfoItem, achDataMd5) == 360);
