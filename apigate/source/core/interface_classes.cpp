/*
 * Turns a request message into the task object that serves it: the message's group picks the class
 * and its sequence number goes to the constructor. Most of the classes built here differ only in
 * the table of command ranges they hand to their shared base, which answers from that table
 * whether a command belongs to them. Creation looks at the group alone, so a command outside the
 * chosen class's ranges still yields a task.
 */
#include "core/interface_classes.h"

#include <iterator>

#include "core/request_codes.h"
#include "requests/web_interface.h"

// Ignores its arguments and returns 1 without consulting the ranges, so a command inside them and
// one outside get the same answer here.
int CGroupInterface::Dispatch(int, void*, void*) { return 1; }

// Scans the ranges in order with both ends inclusive; a range of one code therefore has first
// equal to last. With a count of 0 the answer is false.
bool CGroupInterface::HandlesCommand(int command) const {
  for (size_t i = 0; i < rangeCount_; ++i) {
    if (command >= ranges_[i].first && command <= ranges_[i].last) return true;
  }
  return false;
}

namespace {
// These tables have static storage, so a pointer to one stays valid for as long as a task can
// live.
constexpr CommandRange kHumanAlarmInterfaceCommands[] = {{2102, 2119}};
constexpr CommandRange kDeviceSettingInterfaceCommands[] = {{2014, 2015}, {2030, 2030}};
constexpr CommandRange kMsgInterfaceCommands[] = {{2045, 2051}};
constexpr CommandRange kDeviceGroupInterfaceCommands[] = {{2084, 2097}};
constexpr CommandRange kFaceListInterfaceCommands[] = {{2120, 2143}};
constexpr CommandRange kCarLicenseInterfaceCommands[] = {{2144, 2156}};
// The gaps are deliberate parts of the test: 1925 and 1939 match, while 1930 lies between the
// first two ranges and is refused.
constexpr CommandRange kDeviceWidgetInterfaceCommands[] = {{1924, 1925}, {1939, 1943}, {2064, 2065}};
constexpr CommandRange kKeliuInterfaceCommands[] = {{2061, 2062}};
constexpr CommandRange kEventInterfaceCommands[] = {{1977, 1977}, {1981, 1982}, {1999, 1999}, {2001, 2004}};
// 2015 and 2030 also stand in the device-setting table, so a command code alone does not identify
// its class; the request group has to be known first.
constexpr CommandRange kGB28181InterfaceCommands[] = {{2015, 2015}, {2030, 2030}, {2063, 2063}, {2073, 2079}};
constexpr CommandRange kTymbrInterfaceCommands[] = {{2171, 2172}};
}  // namespace

CHumanAlarmInterface::CHumanAlarmInterface(int sequence)
    : CGroupInterface(sequence, kHumanAlarmInterfaceCommands, std::size(kHumanAlarmInterfaceCommands)) {}

CDeviceSettingInterface::CDeviceSettingInterface(int sequence)
    : CGroupInterface(sequence, kDeviceSettingInterfaceCommands, std::size(kDeviceSettingInterfaceCommands)) {}

CMsgInterface::CMsgInterface(int sequence)
    : CGroupInterface(sequence, kMsgInterfaceCommands, std::size(kMsgInterfaceCommands)) {}

CDeviceGroupInterface::CDeviceGroupInterface(int sequence)
    : CGroupInterface(sequence, kDeviceGroupInterfaceCommands, std::size(kDeviceGroupInterfaceCommands)) {}

CFaceListInterface::CFaceListInterface(int sequence)
    : CGroupInterface(sequence, kFaceListInterfaceCommands, std::size(kFaceListInterfaceCommands)) {}

CCarLicenseInterface::CCarLicenseInterface(int sequence)
    : CGroupInterface(sequence, kCarLicenseInterfaceCommands, std::size(kCarLicenseInterfaceCommands)) {}

CDeviceWidgetInterface::CDeviceWidgetInterface(int sequence)
    : CGroupInterface(sequence, kDeviceWidgetInterfaceCommands, std::size(kDeviceWidgetInterfaceCommands)) {}

CKeliuInterface::CKeliuInterface(int sequence)
    : CGroupInterface(sequence, kKeliuInterfaceCommands, std::size(kKeliuInterfaceCommands)) {}

CEventInterface::CEventInterface(int sequence)
    : CGroupInterface(sequence, kEventInterfaceCommands, std::size(kEventInterfaceCommands)) {}

CGB28181Interface::CGB28181Interface(int sequence)
    : CGroupInterface(sequence, kGB28181InterfaceCommands, std::size(kGB28181InterfaceCommands)) {}

CTymbrInterface::CTymbrInterface(int sequence)
    : CGroupInterface(sequence, kTymbrInterfaceCommands, std::size(kTymbrInterfaceCommands)) {}

// The task comes from plain new and nothing here keeps a pointer to it, so releasing it falls to
// the receiver.
webRunable* CreateInterfaceTask(const SdkRequest* message) {
  if (message == nullptr) return nullptr;
  const int sequence = message->nSeq;
  switch (message->nGroup) {
    case requestgroup::kGeneral:
      return new CWebInterface(sequence);
    case requestgroup::kHumanAlarm:
      return new CHumanAlarmInterface(sequence);
    case requestgroup::kDeviceSetting:
      return new CDeviceSettingInterface(sequence);
    case requestgroup::kCashOverlay:
      return new CCashOverlayInterface(sequence);
    case requestgroup::kMessage:
      return new CMsgInterface(sequence);
    case requestgroup::kDeviceGroup:
      return new CDeviceGroupInterface(sequence);
    case requestgroup::kScanCodeOverlay:
      return new CScanCodeOverlayInterface(sequence);
    case requestgroup::kFaceList:
      return new CFaceListInterface(sequence);
    case requestgroup::kCarLicense:
      return new CCarLicenseInterface(sequence);
    case requestgroup::kDeviceWidget:
      return new CDeviceWidgetInterface(sequence);
    case requestgroup::kKeliu:
      return new CKeliuInterface(sequence);
    case requestgroup::kEvent:
      return new CEventInterface(sequence);
    case requestgroup::kStoreKeep:
      return new CStoreKeepInterface(sequence);
    case requestgroup::kGb28181:
      return new CGB28181Interface(sequence);
    case requestgroup::kTymbr:
      return new CTymbrInterface(sequence);
    // An unknown group gives null, just as a null message does, so a caller cannot tell the two
    // apart. A new group needs its own case above.
    default:
      return nullptr;
  }
}
