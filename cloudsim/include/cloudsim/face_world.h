#pragma once
// The part of the world that the face and heat-map endpoints answer from:
// the face privacy setting and the role modules of the signed-in user,
// face users (members) with their tags, shopping guides and look-alikes,
// face arrivals, the account's face tags, heat-map cameras with their heat
// areas, people counts and heat maps, and the multi-camera floor plans and
// camera marks of the stores. Seeded from the world file's optional
// "faces" object (see README.md); tags, VIP data, guides, merges, floor
// plans and marks change with the requests.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct FaceUser {
  std::string id;
  int64_t storeId = 0;
  std::string realname;
  std::string mobile;
  std::string birthday;
  std::string imgurl;
  std::string vipcard;
  std::string info;
  int sex = 0;
  int age = 0;
  int isvip = 0;
  std::string level;
  std::string levelName;
  std::string salesId;  // the member's shopping guide (user id of the guide)
  std::vector<int64_t> tagIds;
  std::string orderAmount;  // consumption figures, texts as the service sends them
  int totalArrive = 0;
  std::string lastArriveTime;  // "YYYY-MM-DD hh:mm:ss", like the other times
  std::string orderCount;
  std::string lastOrderTime;
  std::string depositAmount;
  std::string depositCount;
  std::string lastDepositTime;
};

struct FaceArrival {
  std::string id;
  std::string userId;
  int64_t storeId = 0;
  std::string deviceId;
  int64_t deviceAutoId = 0;
  int channelId = 0;
  std::string arriveTime;  // "YYYY-MM-DD hh:mm:ss"
  int isvip = 0;
  int sex = 0;
  std::string mark;         // the person's identity label
  std::string pictureFile;  // a local JPEG served as the arrival picture
};

struct FaceTag {
  int64_t id = 0;
  std::string name;
};

struct ShoppingGuide {
  int64_t storeId = 0;
  std::string userId;
  std::string name;
};

struct FaceLikeness {
  std::string userId;  // the face user asked about
  std::string uid;     // the look-alike
  double similarity = 0;
};

struct HeatCamera {
  std::string sn;
  int64_t storeId = 0;
  int64_t deviceAutoId = 0;
  int backWidth = 0;
  int backHeight = 0;
};

struct HeatArea {
  std::string sn;
  int64_t id = 0;
  std::string name;
  std::vector<std::pair<int, int>> points;
  int keliuCount = 0;
  int stopCount = 0;
  int stopTime = 0;
};

struct FloorPlan {
  int64_t storeId = 0;
  int cadX = 0;
  int cadY = 0;
  int originX = 0;
  int originY = 0;
  std::string cadImg;
};

struct CameraMark {
  int64_t storeId = 0;
  int64_t id = 0;  // the background picture's id
  int64_t deviceAutoId = 0;
  std::string sn;
  std::string backImg;
  int backWidth = 0;
  int backHeight = 0;
  // The centre and anchors as {img_x, img_y, cad_x, cad_y, type}.
  std::vector<std::vector<int>> points;
  int transformRows = 0;  // rows of the last projection table stored
};

struct FaceWorld {
  int privacy[4] = {0, 0, 0, 0};  // num, record, img hide switches; img hide days
  // "module_id" of the user's first role ("" gives no role, so the module
  // list's default answers).
  std::string roleModuleIds;
  int faceModuleDefaultOpen = 1;
  std::vector<FaceUser> users;
  std::vector<FaceArrival> arrivals;
  std::vector<FaceTag> tags;
  std::vector<ShoppingGuide> guides;
  std::vector<FaceLikeness> likenesses;
  std::vector<HeatCamera> heatCameras;
  std::vector<HeatArea> heatAreas;
  std::vector<FloorPlan> floorPlans;
  std::vector<CameraMark> marks;
  int64_t nextTagId = 100;
  // The member level a customer made a member takes ("entry_level": level
  // and level_name; empty: none).
  std::string entryLevel;
  std::string entryLevelName;
};

}  // namespace cloudsim
