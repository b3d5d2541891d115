#pragma once
// Records of the point-of-sale requests: the POS devices of a store and
// their bindings to camera channels.
#include <cstddef>
#include <cstdint>

struct PosMachineInfo {
  int32_t nStoreId;  // the store the list was asked for
  char achLastUpdateTime[24];
  char achFirstAccessTime[24];
  char achOemAutoId[64];
  int32_t nDeviceAutoId;
  char achDeviceId[64];
  char achAlias[256];
};
static_assert(sizeof(PosMachineInfo) == 440);
static_assert(offsetof(PosMachineInfo, achLastUpdateTime) == 4);
static_assert(offsetof(PosMachineInfo, achFirstAccessTime) == 28);
static_assert(offsetof(PosMachineInfo, achOemAutoId) == 52);
static_assert(offsetof(PosMachineInfo, nDeviceAutoId) == 116);
static_assert(offsetof(PosMachineInfo, achDeviceId) == 120);
static_assert(offsetof(PosMachineInfo, achAlias) == 184);

struct PosBindInfo {
  int32_t nStoreId;
  int32_t nId;
  int32_t nBAutoId;
  int32_t nUserId;
  int32_t nCameraDeviceId;
  int32_t nChannelId;
  int32_t nPosDeviceId;
  char achCreateTime[24];
  char achLastUpdateTime[24];
};
static_assert(sizeof(PosBindInfo) == 76);
static_assert(offsetof(PosBindInfo, nPosDeviceId) == 24);
static_assert(offsetof(PosBindInfo, achCreateTime) == 28);
static_assert(offsetof(PosBindInfo, achLastUpdateTime) == 52);
