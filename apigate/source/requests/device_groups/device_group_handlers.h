#pragma once
// The request handlers of the device-group class. Each is given the
// request's two parameter blocks by the command table and reports through
// self.Notify on the worker that runs it.
class CDeviceGroupInterface;

// Custom channel groups.
void OnAddCustomChannelReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnUpdateCustomChannelReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnDeleteCustomChannelReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnGetCustomChannelReq(CDeviceGroupInterface& self, void* param1, void* param2);

// Tour groups: changes.
void OnAddPollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnUpdatePollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnDeletePollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnSharePollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnOrderPollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2);

// Tour groups: the list, the running states and the check of one group.
void OnGetPollGroupReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnGetPollGroupStateReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnGetPollGroupItemStateReq(CDeviceGroupInterface& self, void* param1, void* param2);

// The tour configuration.
void OnGetPollConfigReq(CDeviceGroupInterface& self, void* param1, void* param2);
void OnSetPollConfigReq(CDeviceGroupInterface& self, void* param1, void* param2);
