#pragma once
// The seeded world of the simulator: one business with its accounts, group
// tree, stores, devices and channels. It is loaded from a JSON world file
// (see worlds/ and README.md) and is the same on every run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cloudsim/device_media.h"
#include "cloudsim/cash_world.h"
#include "cloudsim/plate_world.h"
#include "cloudsim/scan_world.h"
#include "cloudsim/face_world.h"
#include "cloudsim/event_world.h"
#include "cloudsim/store_duty_world.h"
#include "cloudsim/human_alarm_world.h"
#include "cloudsim/message_world.h"
#include "cloudsim/tour_world.h"
#include "cloudsim/gb28181_world.h"
#include "cloudsim/listening_world.h"
#include "cloudsim/widget_world.h"
#include "cloudsim/inspection_template_world.h"
#include "cloudsim/mission_world.h"

namespace cloudsim {

struct Role {
  int64_t roleId = 0;
  std::string roleName;
  int roleLevel = 0;
  int64_t roleAutoId = 0;
  int rolesStatus = 1;
  int roleSort = 0;
  int roleType = 0;
};

struct Account {
  int64_t userId = 0;
  std::string account;   // the sign-in name
  std::string password;  // clear text: the simulator prints it at start
  // MD5 (lower-case hex) of a password set through a password change, which
  // carries digests only; when set it replaces `password` at sign-in.
  std::string passwordDigest;
  std::string userName;
  std::string realName;
  std::string mobile;
  std::string email;
  std::string avatar;
  std::string createTime;
  int status = 1;        // 1 active
  int isSystem = 0;
  int isChangePwd = 0;   // the service asks the user to change the password
  int weakPswFlag = 0;
  int isBill = 0;
  int isAffiliatedCompany = 0;
  std::string platform = "pc";
  int64_t groupId = 0;   // the group whose user list shows the account
  std::vector<Role> roles;
};

struct Group {
  int64_t id = 0;
  int64_t parentId = 0;  // 0 for a root
  std::string name;
};

struct Store {
  int64_t id = 0;
  int64_t groupId = 0;
  std::string name;
  std::string address;
  std::vector<int64_t> recentCreators;  // user ids that lately created events here
  // Store lists and store details.
  std::string code;
  int64_t ownerUserId = 0;  // the user that controls the store
  int status = 1;
  std::string phone;
  std::vector<std::string> morePhones;
  std::string prov, city, area;  // district codes of the address
  int reportCount = 0;           // store reports on file
  std::vector<int64_t> expiredWidgets;  // widgets whose subscription ran out here
  int allowedOpened = 0;         // streams the store may have open; 0: no limit
};

struct Channel {
  int channelId = 0;
  std::string name;
  int status = 1;       // 1 online
  int opened = 0;       // streams of the channel being watched now
};

struct Device {
  int64_t autoId = 0;
  std::string serial;
  std::string name;
  int64_t storeId = 0;
  std::vector<Channel> channels;
  // Channel lists and play tokens.
  int typeId = 1;       // 28181 for a GB28181 device
  std::string deviceId; // the service's device id text ("Gb..." for GB28181)
  int online = 1;
  std::vector<int> rates;  // stream rates the device offers
  // The device-stream road (the simulator program).
  DeviceMedia media;
  std::vector<RecordPeriod> records;  // on the memory card: record lists and playback
  // The card's motion-detection recordings: the stretches of `records` the
  // camera saw movement in, listed apart (the recorder's record list).
  std::vector<RecordPeriod> motion;
  // The camera's parameters as its device commands and setting endpoints
  // start out: the world file's optional "camera" object (compact JSON,
  // see README.md), laid over the simulator's defaults.
  std::string cameraJson;
};

struct Business {
  int64_t id = 0;
  std::string name;
  std::string domain;
};

// One file of the client update repository (the folder the upgrade check
// links to). The manifest upgrademd5.ini is made from the listed files.
struct UpdateFile {
  std::string name;     // path below the folder
  std::string content;  // the bytes served (the world file's "content", or the file at its "path")
  int isMd5 = 1;        // the manifest's IsMD5
  // The manifest's MD5; empty gives the content's own (a test may list a
  // wrong one).
  std::string md5;
  bool listed = true;   // named in the manifest
  bool served = true;   // downloadable (false: the folder lacks it)
  // In place of `content`: a program of the simulator's own program folder
  // (a plain name), read when asked for, so a world can serve the build's
  // update installer and client; left out of the manifest while missing.
  std::string program;
  // With `program`: served with the announced version in its version
  // resource, as the release of that version ships it.
  bool stamped = false;
};

struct World {
  Business business;
  std::vector<Account> accounts;
  std::vector<Group> groups;
  std::vector<Store> stores;
  std::vector<Device> devices;
  WidgetWorld widgets;  // rights, widgets, device models, scenes, billing
  TourWorld tours;  // tour groups, custom channel groups and tour layouts
  MessageWorld messages;  // the message centre's messages
  EventWorld events;  // store events, their levels and templates
  PlateWorld plates;  // plate cameras, car parks, tags, records, daily flow
  FaceWorld faces;  // face users, arrivals, tags, guides, heat areas, floor plans, marks
  CashWorld cash;  // POS devices, bindings, trades, loss-prevention cases, areas
  StoreDutyWorld storeDuty;  // plans of the plan service and the alarm infos
  HumanAlarmWorld humanAlarms;  // alarms, guard plans, store managers, operation log
  ScanWorld scan;  // scanned commodities, scan records, channel scan-code settings
  Gb28181World gb28181;  // GB28181 recordings, protocols, losses and open streams
  ListeningWorld listening;  // in-store listening audio and camera bindings
  std::vector<Mission> missions;  // inspection tasks after the seeded ones
  std::vector<ExamTemplate> inspectionTemplates;  // after the seeded ones
  std::vector<UpdateFile> updateFiles;
  // The client version the upgrade check announces to an older client; the
  // update repository's folder is named after it.
  std::string updateVersion = "4.9.2";
  // Devices each stream server of the program serves (devices of one media
  // kind share a server); 0 puts every device of a kind on one server.
  int devicesPerStreamServer = 0;
  // The stream servers send a camera's audio only while the client has
  // switched it on, as cameras do.
  bool streamAudioOnRequest = false;
  // Days back from now that the cloud recording of every channel holds;
  // the cloud history lists nothing older and the playlist plays nothing
  // older.
  int cloudRecordDays = 7;

  const Account* FindAccount(std::string_view account) const;
  Account* FindAccount(std::string_view account);
  const Account* FindUser(int64_t userId) const;
  const Store* FindStore(int64_t storeId) const;
  const Device* FindDevice(int64_t deviceAutoId) const;
  // The users who see a store: its human-alarm store users when the world
  // names them, otherwise its owner.
  std::vector<int64_t> StoreUserIds(const Store& store) const;
};

// Reads a world file. On failure returns false and says why in *error;
// *world is left unchanged.
bool LoadWorldFile(const std::string& path, World* world, std::string* error);
bool ParseWorld(std::string_view json, World* world, std::string* error);

}  // namespace cloudsim
