#pragma once
// The part of the world that the permission and widget endpoints answer
// from: each user's rights and the widgets assigned to them, the business
// widgets, the module tree that names the rights, the device channels each
// widget is enabled on, the device models with their functions, the widget
// scenes and the billing account. Read from the world file's "widgets"
// object (see README.md).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

// A widget that a user's widget list assigns to one right.
struct WidgetGrant {
  std::string code;      // the right's permission id
  std::string widgetId;
};

struct UserRights {
  int64_t userId = 0;
  std::vector<std::string> permissions;  // permission ids, in list order
  std::vector<WidgetGrant> widgets;
};

struct BusinessWidgetEntry {
  std::string widgetId;
  std::string open;  // "1" when open, as the service writes it
};

struct BusinessWidget {
  std::string name;
  std::vector<BusinessWidgetEntry> detail;
};

// A node of the module tree: the display name of a permission id.
struct Module {
  std::string code;
  std::string name;
  std::vector<Module> sub;
};

// One device channel a widget is enabled on.
struct WidgetChannel {
  std::string widgetId;
  int64_t deviceAutoId = 0;
  int channelId = 0;
  std::string propertyId;  // the telephone widget's property of the channel
  int status = 1;          // 1 on
};

struct DeviceModel {
  int64_t deviceAutoId = 0;
  std::string deviceFunction;  // comma-separated function codes of the model
  int deviceFuncType = 0;
  int activeStatus = 1;
  std::string oemDeviceSn;
  std::vector<int> talkChannels;  // channel ids (from 1) that can talk
};

struct SceneItem {
  std::string widgetId;
  std::string modelId;
  std::string value;
  std::string title;
};

// The scene settings of one kind; storeId 0 applies to every store.
struct WidgetScene {
  int sceneType = 0;
  int64_t storeId = 0;
  std::vector<SceneItem> items;
};

struct BillingAccount {
  bool present = false;
  std::string isKa;
  std::string paymentDueTime;  // seconds since 1970 as text
  std::string status;
};

struct WidgetWorld {
  std::vector<UserRights> rights;
  std::vector<BusinessWidget> businessWidgets;
  std::vector<Module> modules;
  std::vector<WidgetChannel> channels;
  std::vector<DeviceModel> models;
  std::vector<WidgetScene> scenes;
  BillingAccount billing;

  const UserRights* FindRights(int64_t userId) const;
  const DeviceModel* FindModel(int64_t deviceAutoId) const;
};

}  // namespace cloudsim
