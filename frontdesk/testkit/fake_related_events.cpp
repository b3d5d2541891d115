/*
 * Keeps each event list request as one entry, with null texts as empty ones, and returns what
 * fakehub::Result gives for the call's name.
 */
#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeQzSdk::GetEventList(const char* type, int count, int page, const char* startTime, const char* endTime,
                            int propertyId, int storeId) {
  eventListRequests.push_back(EventListRequest{type ? type : "", count, page, startTime ? startTime : "",
                                               endTime ? endTime : "", propertyId, storeId});
  return fakehub::Result<int>("HubletQzSdk.GetEventList");
}
