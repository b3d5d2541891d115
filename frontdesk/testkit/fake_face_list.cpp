// The face list queries of the face pages on the fake business layer.
#include "testkit/fake_hublet.h"

int FakeMain::GetFaceList(const SdkFaceListParam* query, const char* storeIds) {
  fakehub::RecordCall("HubletMain.GetFaceList");
  if (query) faceQueries.push_back(*query);
  // One text is added per call, and "<null>" keeps a null pointer distinct from an empty string.
  // faceQueries gains no entry for a null query, so the two lists may differ in length.
  faceStoreTexts.push_back(storeIds ? storeIds : "<null>");
  return 0;
}

int FakeMain::HaveFaceUser(const SdkFaceUserParam* request) {
  fakehub::RecordCall("HubletMain.HaveFaceUser");
  if (request) faceUserChecks.push_back(*request);
  return 0;
}

int FakeMain::GetFacePlay(const char* deviceId, int channelId, int deviceAutoId) {
  fakehub::RecordCall("HubletMain.GetFacePlay");
  // Logged as device, channel and auto id, for example "d1 2 30".
  facePlayAsks.push_back(std::string(deviceId ? deviceId : "") + " " + std::to_string(channelId) + " " +
                         std::to_string(deviceAutoId));
  return 0;
}
