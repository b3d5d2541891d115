#pragma once
// The endpoints the simulator serves out of the box, one family per file.
#include <cstdint>

#include "server/dispatcher.h"

namespace cloudsim {

// "/domain/get_list" of the domain service.
void AddDomainRoutes(Dispatcher& dispatcher);
// Sign-in, sign-out, keep-alive and password change.
void AddAuthRoutes(Dispatcher& dispatcher);
// The signed-in user's information and the user lists.
void AddUserRoutes(Dispatcher& dispatcher);
// Store lists, groups, store details, reports and company settings.
void AddStoreRoutes(Dispatcher& dispatcher);
// Channel lists, device status, play tokens and stream limits.
void AddDeviceRoutes(Dispatcher& dispatcher);
// Sign-up, password reset, feedback, user configuration, widget status,
// device authorisation, server time, bulletins and the upgrade check.
void AddAccountRoutes(Dispatcher& dispatcher);
// Store inspections: templates, saves, audit, count, delete, tasks and the
// people lists.
void AddInspectionRoutes(Dispatcher& dispatcher);

// Cloud recordings: the signed upload history and HLS playlist.
void AddCloudRoutes(Dispatcher& dispatcher);
// Activity reports and operation logs.
void AddReportRoutes(Dispatcher& dispatcher);
// Preset points, PTZ, face-camera settings, record nodes, signed storage
// addresses and store tags.
void AddDeviceSettingRoutes(Dispatcher& dispatcher);
// Camera parameters: the middleware's device-command relay, the face rule
// and counting areas, sensitivity range and version (base), the car-park
// rectangle and customer-flow parameters (standard) and screenshots
// (statgin), kept per device from the world's devices.
void AddDeviceCommandRoutes(Dispatcher& dispatcher);
// Rights, widget checks, device models and NVR abilities, widget channel and
// store lists, widget scenes and the billing account.
void AddWidgetRoutes(Dispatcher& dispatcher);
// The upload configuration and the cloud file storage (signed uploads,
// file information, public reads).
void AddStorageRoutes(Dispatcher& dispatcher);
// Tour groups (add, change, delete, share, order, list and running states)
// and the tour layout of each user.
void AddTourRoutes(Dispatcher& dispatcher);
// Custom channel groups of each user.
void AddCustomChannelRoutes(Dispatcher& dispatcher);
// Licence plates (cheliu service; the record list and video binding on
// standard) and customer flow (keliu service).
void AddPlateRoutes(Dispatcher& dispatcher);
// Faces and heat maps over the world's "faces" part: the privacy setting
// (standard) and role modules (base), face lists, users, tags, guides,
// look-alikes and merges and single-camera heat areas (website), and the
// multi-camera floor plans and marks (standard) (face_routes.cpp).
void AddFaceRoutes(Dispatcher& dispatcher);
// The message centre: pages of a category by cursor, unread counts, the
// state update, the push filter of the message groups and their retention
// days.
void AddMessageRoutes(Dispatcher& dispatcher);
// Point of sale (pos service: POS devices, bindings, trade statistics) and
// the trade lists, overlay settings, loss prevention and human-detection
// areas of the standard service, over the world's "cash" part.
void AddCashRoutes(Dispatcher& dispatcher);
// Store duty: the plan service's plans and alarm pictures, and the alarm
// infos of the base service (store_duty_routes.cpp).
void AddStoreDutyRoutes(Dispatcher& dispatcher);
// Human alarms: the overview, list and handling, guard plans, lookups, the
// operation log and store managers (human_alarm_routes.cpp,
// human_guard_routes.cpp).
void AddHumanAlarmRoutes(Dispatcher& dispatcher);
void AddHumanGuardRoutes(Dispatcher& dispatcher);
// Store events: priority levels, event and report templates, one event's
// status, the events of a store by page, event creation (event and
// marking services) and the link of an event to its inspection.
void AddEventRoutes(Dispatcher& dispatcher);
// Scan codes over the world's "scan" part: statistics, commodity records
// and their lists (report service), channel scan-code settings (base).
void AddScanRoutes(Dispatcher& dispatcher);
// The GB28181 service on the domain service's host (streams, keep-alive,
// PTZ, recordings, protocol, loss rate) and the in-store listening lists of
// the standard service (gb28181_routes.cpp).
void AddGb28181Routes(Dispatcher& dispatcher);
// The client update repository below kUpdateRepositoryPath + version + "/"
// (the folder the upgrade check links to).
inline constexpr char kUpdateRepositoryPath[] = "/update/";
void AddUpdateRoutes(Dispatcher& dispatcher);

// The play token's cloud window ends this far behind now (its "end_time"),
// a cycle of the world's cloud record days long; a playlist the client asks
// from inside that window runs to now.
inline constexpr int64_t kCloudWindowLagSeconds = 60;

// The usage-tracking upload of the client (track_routes.cpp).
void AddTrackRoutes(Dispatcher& dispatcher);

// The cloud clip of a point-of-sale trade (pos_clip_routes.cpp).
void AddPosClipRoutes(Dispatcher& dispatcher);

// The web portal's page of the event host (portal_routes.cpp).
void AddPortalRoutes(Dispatcher& dispatcher);

inline void AddBuiltInRoutes(Dispatcher& dispatcher) {
  AddDomainRoutes(dispatcher);
  AddAuthRoutes(dispatcher);
  AddUserRoutes(dispatcher);
  AddStoreRoutes(dispatcher);
  AddDeviceRoutes(dispatcher);
  AddInspectionRoutes(dispatcher);
  AddAccountRoutes(dispatcher);
  AddReportRoutes(dispatcher);
  AddCloudRoutes(dispatcher);
  AddDeviceSettingRoutes(dispatcher);
  AddDeviceCommandRoutes(dispatcher);
  AddWidgetRoutes(dispatcher);
  AddStorageRoutes(dispatcher);
  AddTourRoutes(dispatcher);
  AddCustomChannelRoutes(dispatcher);
  AddPlateRoutes(dispatcher);
  AddFaceRoutes(dispatcher);
  AddMessageRoutes(dispatcher);
  AddCashRoutes(dispatcher);
  AddStoreDutyRoutes(dispatcher);
  AddHumanAlarmRoutes(dispatcher);
  AddHumanGuardRoutes(dispatcher);
  AddEventRoutes(dispatcher);
  AddScanRoutes(dispatcher);
  AddGb28181Routes(dispatcher);
  AddUpdateRoutes(dispatcher);
  AddTrackRoutes(dispatcher);
  AddPosClipRoutes(dispatcher);
  AddPortalRoutes(dispatcher);
}

}  // namespace cloudsim
