#pragma once
// The licence-plate requests (request group 8): plate cameras, car parks and
// their aliases, inspection lists, plate tags, the filter time, the paged
// plate arrival records and the video binding of a record.
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is kept) and returns 0, or -1 when the manager
// cannot be created. Results arrive through the notify callback on a pool
// worker; every request ends with one result carrying an SdkResult, also
// when the request could not be sent (nCode 1). A list answer without
// "data" is reported with nCode 3, never as an empty success.
#include <cstdint>
#include <string>
#include <vector>

#include "apigate/export.h"
#include "apigate/result_ids.h"

// Results 2521-2524 and 2527 are in result_ids.h.
enum CarLicenseMessageId : int {
  SDKMSG_GET_CHELIU_DEVLIST = 2525,
  SDKMSG_GET_CHELIU_DEVLIST_ITEM = 2526,
  SDKMSG_GET_CHELIU_PACKLIST_ITEM = 2528,
  SDKMSG_GET_CHELIU_TAGLIST = 2529,
  SDKMSG_GET_CHELIU_TAGLIST_ITEM = 2530,
  SDKMSG_DEL_CHELIU_TAG_ITEM = 2531,
  SDKMSG_DEL_CHELIU_TAG = 2532,
  SDKMSG_ADD_CHELIU_TAG = 2533,
  SDKMSG_BIND_CHELIU_TAG = 2534,
  SDKMSG_GET_CHELIU_FILTER = 2535,
  SDKMSG_FILTER_CHELIU = 2536,
  SDKMSG_GET_CHELIU_LIST = 2537,
  SDKMSG_GET_CHELIU_LIST_ITEM = 2538,
  SDKMSG_GET_CHELIU_LIST_ITEM3 = 2539,
  SDKMSG_GET_CHELIU_LIST_ITEM2 = 2540,
  SDKMSG_GET_CHELIU_PLAY = 2541,
};

// One plate arrival record (2538, 2539); also the request record of the
// tag binding and the video binding.
struct SdkCheliuRecordInfo {
  char id[16];
  int32_t store_id;
  char group_name[128];
  char alias[128];
  char sDeviceID[64];
  char parking_alias[128];
  int32_t lLaneID;
  char es_id[32];
  int32_t arrive_num;
  char szCarPlate[32];
  int32_t reliability;
  char szPassTime[32];
  char leave_time[32];
  int32_t stay_time;
  char imgurl[256];
};

// One car-park name entry. Holds texts: the receiver copies it by member
// during the callback (results 2521-2524).
struct SdkCheliuParkingNameInfo {
  std::string cardevice_id;
  std::string parking_alias;
  std::string parking_id;
  std::string device_id;
};

struct SdkCheliuParkingNameList {
  std::string device_id;
  std::vector<SdkCheliuParkingNameInfo> items;
};

// One plate camera (2526).
struct SdkCheliuDeviceInfo {
  int32_t store_id;
  char group_name[128];
  char cardevice_id[32];
  char device_id[32];
  char alias[128];
};

// One car park (2528).
struct SdkCheliuParkingInfo {
  char cardevice_id[32];
  char device_id[32];
  int32_t sort;
  char parking_alias[128];
};

// One plate tag: in the tag list (2530) `id` is empty; in the tags of a
// record (2540) `id` is the record's id and `tag_name` empty.
struct SdkCheliuTagInfo {
  char id[32];
  int32_t tag_id;
  char tag_name[64];
};

// The query of the record list; zero or empty fields are not sent (except
// haveCarPlate). list_index 0 answers with 2538 and 2540, else 2539.
struct SdkCheliuListParam {
  int32_t limit;
  int32_t page;
  int32_t start_time;  // first day, seconds since 1970; 0: no date range
  int32_t day_count;
  char id[16];
  int32_t store_id;
  int32_t arrive_num_type;
  int32_t haveCarPlate;
  char szCarPlate[32];
  char tag_id[32];
  int32_t list_index;
  int32_t data_type;
};

// The paging of a record page (extra record of 2537 on success); each
// value is within 0..kCheliuMaxPaging.
struct SdkCheliuListPage {
  int32_t page;
  int32_t limit;
  int32_t count;
};
inline constexpr int32_t kCheliuMaxPaging = 1000000;

extern "C" {

// Car-park names of a plate camera: 2522 with an SdkCheliuParkingNameList.
APIGATE_API int Sdk_Get_Cheliu_ParingName(int storeId, const char* plateCameraId);
// Renames a car park: 2523 on success, 2521 otherwise, with the entry sent.
APIGATE_API int Sdk_Set_Cheliu_ParingName(int parkingId, const char* alias);
// The inspection list of a device: 2524 with an SdkCheliuParkingNameList.
APIGATE_API int Sdk_Get_Cheliu_Inspection_List(int storeId, const char* deviceId);
// Plate cameras of comma-separated stores (null: all): 2526 each, then 2525.
APIGATE_API int Sdk_Get_Cheliu_Devlist(const char* storeIds);
// Car parks of comma-separated stores (null: all): 2528 each, then 2527.
APIGATE_API int Sdk_Get_Cheliu_Packlist(const char* storeIds);
// The tag list: 2530 each, then 2529.
APIGATE_API int Sdk_Get_Cheliu_Taglist();
// Deletes a tag (nExtra = tagId): on success 2531 and the new tag list
// (2530 each), then 2532.
APIGATE_API int Sdk_Del_Cheliu_Tag(int tagId);
// Adds a tag: on success 2531 and the new tag list, then 2533.
APIGATE_API int Sdk_Add_Cheliu_Tag(const char* tagName);
// Binds a record to comma-separated tag ids (null: none sent): 2534.
APIGATE_API int Sdk_Bind_Cheliu_Tag(const SdkCheliuRecordInfo* record, const char* tagIds);
// The filter time: 2535, nExtra = the time.
APIGATE_API int Sdk_Get_Cheliu_Filter();
APIGATE_API int Sdk_Filter_Cheliu(int filterTime);
// One page of plate records (nExtra = list_index), ending with 2537.
APIGATE_API int Sdk_Get_Cheliu_List(const SdkCheliuListParam* query, const char* deviceLaneIds);
// The video binding of a record: 2541 with "device,channel" (64 bytes).
APIGATE_API int Sdk_Get_Cheliu_Play(const SdkCheliuRecordInfo* record);

}  // extern "C"
