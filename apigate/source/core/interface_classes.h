#pragma once
// The interface classes of the request groups 1-14 (group 0 is
// CWebInterface) and the task factory. Each class knows the command ranges
// of its group; a command whose handler has not joined its class yet is
// answered as an unknown command is: nothing runs and nothing is reported.
#include <cstddef>
#include <memory>
#include <vector>

#include "apigate/widget_records.h"
#include "core/command_table.h"
#include "core/sdk_request.h"
#include "core/web_runable.h"

struct CommandRange {
  int first;
  int last;
};

// Base of the group classes.
class CGroupInterface : public webRunable {
 public:
  CGroupInterface(int sequence, const CommandRange* ranges, size_t rangeCount)
      : webRunable(sequence), ranges_(ranges), rangeCount_(rangeCount) {}
  // Does nothing for every command and returns 1, as a group class does for
  // the commands it has no handler for.
  int Dispatch(int command, void* param1, void* param2) override;
  bool HandlesCommand(int command) const;

 private:
  const CommandRange* ranges_;
  size_t rangeCount_;
};

// Human alarms (human_alarm_interface.cpp; handlers in
// requests/human_alarm/human_alarm_commands.h).
class CHumanAlarmInterface : public CGroupInterface {
 public:
  explicit CHumanAlarmInterface(int sequence);
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

// Device settings and screenshots (device_setting_interface.cpp; handlers
// in requests/device_settings/device_setting_handlers.h).
class CDeviceSettingInterface : public CGroupInterface {
 public:
  explicit CDeviceSettingInterface(int sequence);
  // Runs the handler of the command and returns 1; other codes do nothing.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

class PosOption;

// The cash overlay family (requests/cash_overlay/cash_interface.cpp;
// handlers in requests/cash_overlay/cash_commands.h). Each object owns the
// PosOption its POS requests build with.
class CCashOverlayInterface : public CGroupInterface {
 public:
  explicit CCashOverlayInterface(int sequence);
  ~CCashOverlayInterface() override;
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
  PosOption& Pos() { return *pos_; }

 private:
  std::unique_ptr<PosOption> pos_;
};

// The message centre (message_interface.cpp; handlers in
// requests/messages/message_commands.h).
class CMsgInterface : public CGroupInterface {
 public:
  explicit CMsgInterface(int sequence);
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

// Tour groups, the tour configuration and custom channel groups; its
// command table lives in device_group_interface.cpp.
class CDeviceGroupInterface : public CGroupInterface {
 public:
  using Command = CommandRow<CDeviceGroupInterface>;

  explicit CDeviceGroupInterface(int sequence);
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
  // The table row of a code; null outside the family.
  static const Command* FindCommand(int code);
};

// Scan-code statistics, commodities and channel settings
// (scan_code_interface.cpp; handlers in requests/scan_code/scan_commands.h).
// Each object owns a PosOption, which none of its requests uses.
class CScanCodeOverlayInterface : public CGroupInterface {
 public:
  explicit CScanCodeOverlayInterface(int sequence);
  ~CScanCodeOverlayInterface() override;
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;

 private:
  std::unique_ptr<PosOption> pos_;
};

// Faces and heat maps (requests/face_list/face_list_interface.cpp;
// handlers in requests/face_list/face_list_commands.h).
class CFaceListInterface : public CGroupInterface {
 public:
  explicit CFaceListInterface(int sequence);
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

class CCarLicenseInterface : public CGroupInterface {
 public:
  explicit CCarLicenseInterface(int sequence);
  // Runs the handler of the command and returns 1; other codes do nothing.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

// Permissions, device functions, widget lists and the business account
// (device_widget_interface.cpp; handlers in device_widget_commands.h).
class CDeviceWidgetInterface : public CGroupInterface {
 public:
  explicit CDeviceWidgetInterface(int sequence);
  // Runs the handler of the command and returns 1; a command the group has
  // no handler for does nothing.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
  // The rights the permission chain collects; empty at construction.
  std::vector<PermissionItem>& PermissionItems() { return permissionItems_; }

 private:
  std::vector<PermissionItem> permissionItems_;
};

class CKeliuInterface : public CGroupInterface {
 public:
  explicit CKeliuInterface(int sequence);
  // Runs the handler of the command and returns 1; other codes do nothing.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

// Store events (event_interface.cpp; handlers in
// requests/events/event_commands.h).
class CEventInterface : public CGroupInterface {
 public:
  explicit CEventInterface(int sequence);
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

class AlarmPlanOption;

// Store duty (store_keep_interface.cpp; handlers in
// requests/store_keep/store_keep_commands.h).
class CStoreKeepInterface : public CGroupInterface {
 public:
  explicit CStoreKeepInterface(int sequence);
  ~CStoreKeepInterface() override;
  // Runs the command's handler; 1 for every code, and nothing happens for a
  // code the table does not list.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
  // The alarm-info helper of this request.
  AlarmPlanOption& AlarmOption() { return *alarmOption_; }

 private:
  std::unique_ptr<AlarmPlanOption> alarmOption_;
};

// GB28181 streams, records, transport protocol and loss rate
// (requests/gb28181/gb28181_interface.cpp; handlers in
// requests/gb28181/gb28181_commands.h).
class CGB28181Interface : public CGroupInterface {
 public:
  explicit CGB28181Interface(int sequence);
  // Runs the handler of the command and returns 1; other codes do nothing.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

// The in-store listening audio lists (requests/tymbr/tymbr_interface.cpp).
class CTymbrInterface : public CGroupInterface {
 public:
  explicit CTymbrInterface(int sequence);
  // Runs the handler of the command and returns 1; other codes do nothing.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
};

// A new task of the class of the message's group, or null for a group
// outside 0-14. The caller owns the task.
webRunable* CreateInterfaceTask(const SdkRequest* message);
