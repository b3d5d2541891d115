#pragma once
// The face and heat-map requests (request group 7): the face privacy
// setting, face arrival lists, face users and their details, look-alikes
// and merging, shopping guides, VIP registration and face tags, the heat
// areas of a camera and the multi-camera heat maps of a store with their
// floor plan (uploaded to the cloud storage first when it has no address).
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is kept) and returns 0; -1 when the manager
// cannot be created or a required argument is null (nothing is posted).
// Results arrive through the notify callback on a pool worker; every
// request ends with one result of its main id carrying an SdkResult, also
// when the request could not be sent (nCode 1).
#include <cstdint>

#include "apigate/export.h"

enum FaceListMessageId : int {
  SDKMSG_GET_FACE_PRIVACY_SETTING = 2486,
  SDKMSG_GET_FACE_LIST = 2487,
  SDKMSG_HAVE_FACE_USER = 2488,
  SDKMSG_GET_FACE_STORE = 2489,
  SDKMSG_GET_FACE_PLAY = 2490,
  SDKMSG_GET_FACE_USER_DETAI = 2491,
  SDKMSG_GET_FACE_USER_DETAI_ITEM = 2492,
  SDKMSG_GET_FACE_USER_DETAI_ITEM2 = 2493,
  SDKMSG_GET_FACE_USER_DETAI_ITEM3 = 2494,
  SDKMSG_GET_FACE_USER_LIKE = 2495,
  SDKMSG_GET_FACE_USER_LIKE_ITEM = 2496,
  SDKMSG_MERGE_FACE_USER = 2497,
  SDKMSG_GET_FACE_USER_GUIDE = 2498,
  SDKMSG_GET_FACE_USER_GUIDE_ITEM = 2499,
  SDKMSG_SET_FACE_USER_GUIDE = 2500,
  SDKMSG_SET_FACE_USER_VIP = 2501,
  SDKMSG_GET_FACE_USER_TAG = 2502,
  SDKMSG_GET_FACE_USER_TAG_ITEM = 2503,
  SDKMSG_SET_FACE_USER_TAG = 2504,
  SDKMSG_GET_HOT_DEVICE = 2505,
  SDKMSG_GET_HOT_DEVICE_ITEM = 2506,
  SDKMSG_GET_HOT_AREA = 2507,
  SDKMSG_GET_HOT_AREA_ITEM = 2508,
  SDKMSG_GET_HOT_BK = 2509,
  SDKMSG_SET_HOT_BK = 2510,
  SDKMSG_GET_HOT_KELIU = 2511,
  SDKMSG_GET_HOT_KELIU_ITEM = 2512,
  SDKMSG_GET_HOT_PIC = 2513,
  SDKMSG_GET_MULI_HOT_STORE = 2514,
  SDKMSG_GET_MULI_HOT_CAD = 2515,
  SDKMSG_GET_MULI_HOT_DEVICE_MARK = 2516,
  SDKMSG_GET_MULI_HOT_DEVICE_MARK_ITEM = 2517,
  SDKMSG_SET_MULI_HOT_CAD = 2518,
  SDKMSG_SET_MULI_HOT_CAD_ITEM = 2519,
  SDKMSG_SET_MULI_HOT_DEVICE_MARK = 2520,
};

// Text fields are NUL-terminated and cut to their width minus one.

// The face privacy setting (extra record of 2486); 1 hides.
struct SdkFacePrivacyInfo {
  int32_t arrive_num_hide_switch;
  int32_t arrive_record_hide_switch;
  int32_t arrive_img_hide_switch;
  int32_t arrive_img_hide_day;
};

// The query of a face arrival list.
struct SdkFaceListParam {
  int32_t limit;       // page size; 0 sends none
  int32_t page;        // 0 sends none
  int32_t start_time;  // first day, seconds since 1970; 0 sends no window
  int32_t days;        // length of the window in days
  int32_t isvip;       // kind of list, always sent
  char user_id[32];    // one user's arrivals when not empty
};

// Head of the extra block of 2487, followed by item_count SdkFaceListItem.
struct SdkFaceListInfo {
  int32_t limit;
  int32_t page;
  int32_t total_count;
  int32_t item_count;
};

struct SdkFaceListItem {
  char id[32];
  int32_t store_id;
  char device_id[32];
  int32_t device_auto_id;
  int32_t channel_id;
  char arrive_time[32];
  char arrive_imgurl[256];
  char user_id[32];
  char reserved[32];
  int32_t isvip;
  int32_t sex;
  int32_t arrive_num;
  char mark[64];
  char group_name[128];
  char alias[376];
};

// The face user check (2122) and the user details (2125).
struct SdkFaceUserParam {
  int32_t store_id;  // read by the details only; 0 sends none
  char user_id[32];
  int32_t mode;  // 2122: 0 counts the user's faces, else the first picture
};

// Extra record of 2488.
struct SdkFaceUserInfo {
  int32_t count;
  char user_id[32];
  char imgurl[256];
};

// A member's details (data record of 2492).
struct SdkFaceUserDetailInfo {
  char id[32];
  char realname[64];
  int32_t age;
  int32_t sex;
  char mobile[16];
  char birthday[32];
  char imgurl[256];
  int32_t store_id;
  char sales_id[32];
  char sales_name[64];
  int32_t isvip;
  char level[64];
  char level_name[64];
};

// A member's consumption figures, texts as the service sends them (2493).
struct SdkFaceConsumptionInfo {
  char user_id[32];
  char total_arrive[16];
  char last_arrive_time[32];
  char order_amount[32];
  char order_count[16];
  char last_order_time[32];
  char deposit_amount[32];
  char deposit_count[16];
  char last_deposit_time[32];
};

// One face tag: of a member (2494), of the account (2503), or one to attach
// (2132; the first record's id names the face user, tag id 0 a new tag).
struct SdkFaceTagItem {
  char id[32];
  int32_t tag_id;
  char tag_name[64];
};

// The look-alike request; comes back as the extra record of 2495.
struct SdkFaceUserLikeParam {
  char user_id[32];
  char url[260];
  int32_t store_id;  // carried back unchanged
};

// One look-alike (2496).
struct SdkFaceUserLikeItem {
  char user_id[32];
  char uid[32];
  char img[256];
  double similarity;
  int32_t store_id;
};

// A shopping guide of a store (2499) and the assignment of one (2129).
struct SdkFaceUserGuideInfo {
  int32_t store_id;
  char member_id[32];  // the member to assign the guide to
  char user_id[32];    // the guide
  char name[64];
  char img_url[256];
};

// The VIP registration of a face user (2130).
struct SdkFaceUserVipParam {
  int32_t store_id;
  char imgurl[260];
  char user_id[32];
  char realname[64];
  int32_t sex;
  int32_t age;  // 0: not given
  char mobile[16];
  char vipcard[32];
  char birthday[32];
  char info[256];
};

// A heat-map camera of a store (2506).
struct SdkHotDeviceItem {
  char sn[32];
  int32_t device_auto_id;
  int32_t store_id;
  int32_t nvr_id;
  int32_t nvr_channel_id;
};

struct SdkHotPoint {
  uint16_t x;
  uint16_t y;
};

inline constexpr int kHotAreaMaxPoints = 20;

// A heat area of a camera (2508); an outline of more points keeps its
// first kHotAreaMaxPoints.
struct SdkHotAreaItem {
  char sn[32];
  int32_t id;
  char pointarea_name[64];
  int32_t point_count;
  SdkHotPoint points[kHotAreaMaxPoints];
};

// The background picture size of a camera (2509).
struct SdkHotBkInfo {
  char sn[32];
  int32_t back_img_width;
  int32_t back_img_height;
};

// The people count request of a camera's heat areas (2137).
struct SdkHotKeliuParam {
  char sn[32];
  int32_t step;         // 0 sends 5
  uint32_t start_time;  // only the local date is sent; 0: none
  uint32_t end_time;
};

struct SdkHotKeliuItem {
  char sn[32];
  int32_t area_id;
  char area_name[64];
  int32_t keliu_count;
  int32_t stop_count;
  int32_t stop_time;
};

// The heat-map picture request of a camera and day (2138).
struct SdkHotPicParam {
  char sn[32];
  uint32_t start_time;  // the day; 0: none
  uint32_t end_time;    // not read
  int32_t tag;          // returned unchanged
};

struct SdkHotPicInfo {
  char sn[32];
  char url[256];
  int32_t tag;
};

struct SdkHotMarkPoint {
  int32_t img_x;  // thousandths of the background picture's width
  int32_t img_y;
  int32_t cad_x;  // the same point on the floor plan
  int32_t cad_y;
  int32_t type;  // 0 the centre, 1 an anchor
};

// A camera's background picture and its marks on the floor plan (2510,
// 2517, and the request of 2143).
struct SdkHotDeviceMarkInfo {
  int32_t store_id;
  int32_t id;  // the background picture's id
  int32_t device_auto_id;
  int32_t mark_flag;  // 1 for a mark read from the service
  char sn[32];
  char back_img[256];
  char file_name[256];  // local cache name "hot_<id>_<time>.jpg"
  int32_t back_img_width;
  int32_t back_img_height;
  int32_t cad_width;
  int32_t cad_height;
  SdkHotMarkPoint mark_points[4];  // the centre, then three anchors
  int32_t cad_coordinate[4];       // x1, y1, x2, y2
};

// A store's floor plan (2515, 2519, and the request of 2142).
struct SdkMuliHotCadInfo {
  int32_t store_id;
  int32_t cad_x;
  int32_t cad_y;
  int32_t origin_x;
  int32_t origin_y;
  int32_t file_size;  // bytes of the local picture (2142)
  char cad_img[256];  // picture address; empty: upload the local file first
  char local_path[256];
  char file_name[128];  // name in the cloud storage
};

struct SdkHotTransformPoint {
  int32_t x;
  int32_t y;
};

inline constexpr int kHotTransformRows = 240;
inline constexpr int kHotTransformColumns = 320;

// A camera's projection table: the floor-plan position of every cell of a
// 320 by 240 grid over the camera's picture, row after row.
struct SdkHotTransformTable {
  SdkHotTransformPoint entries[kHotTransformRows][kHotTransformColumns];
};

extern "C" {

// The privacy setting: 2486 with an SdkFacePrivacyInfo. With `roleCheck`
// the user's role modules may hide the arrival records.
APIGATE_API int Sdk_Get_FacePrivacy_Setting(int roleCheck);
// A page of face arrivals (query required, store ids may be null): 2487
// with an SdkFaceListInfo and its items.
APIGATE_API int Sdk_Get_FaceList(const SdkFaceListParam* query, const char* storeIds);
APIGATE_API int Sdk_Have_FaceUser(const SdkFaceUserParam* request);
// The stores with face recognition: 2489 with "id,id,...,".
APIGATE_API int Sdk_Get_FaceStore();
// The play device of a face camera: 2490 with "device,channel".
APIGATE_API int Sdk_Get_FacePlay(const char* deviceId, int channelId, int deviceAutoId);
// A member's details: 2493, 2494 per tag, 2492, then 2491.
APIGATE_API int Sdk_Get_FaceUserDetai(const SdkFaceUserParam* request);
// Look-alikes: 2496 each, then 2495 with the request.
APIGATE_API int Sdk_Get_FaceUserLike(const SdkFaceUserLikeParam* request);
// Merges two face users (whole ids, also past 15 characters): 2497.
APIGATE_API int Sdk_Merge_FaceUser(const char* user1, const char* user2);
APIGATE_API int Sdk_Get_FaceUserGuide(int storeId);
APIGATE_API int Sdk_Set_FaceUserGuide(const SdkFaceUserGuideInfo* guide);
APIGATE_API int Sdk_Set_FaceUserVip(const SdkFaceUserVipParam* vip);
APIGATE_API int Sdk_Get_FaceUserTag();
// Attaches `count` tags to the face user the first record names, creating
// the new ones (tag id 0) first: 2504 with the first record. Takes over
// the array (allocated with new[]) once posted; with -1 it stays the
// caller's.
APIGATE_API int Sdk_Set_FaceUserTag(int count, SdkFaceTagItem* tags);
APIGATE_API int Sdk_Get_HotDevice(int storeId);
APIGATE_API int Sdk_Get_HotArea(const char* sn);
APIGATE_API int Sdk_Get_HotBk(const char* sn);
APIGATE_API int Sdk_Set_HotBk(const char* sn, int id);
APIGATE_API int Sdk_Get_Hot_Keliu(const SdkHotKeliuParam* request);
APIGATE_API int Sdk_Get_HotPic(const SdkHotPicParam* request);
APIGATE_API int Sdk_Get_MuliHotStore();
APIGATE_API int Sdk_GetMuliHotCad(int storeId);
APIGATE_API int Sdk_Get_MuliHotDeviceMark(int storeId);
// Stores a floor plan, uploading the local picture first when cad_img is
// empty (2519 with the new address); 2518 last. A failed upload stores
// nothing and is reported with code 1.
APIGATE_API int Sdk_Set_MuliHotCad(const SdkMuliHotCadInfo* plan);
// Stores a camera's marks with its projection table (null: refused by the
// request with code 1): 2520.
APIGATE_API int Sdk_Set_MuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table);

}  // extern "C"
