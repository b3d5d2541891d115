// Plate tags (list, delete, add, bind to a record) and the filter time.
#include <cstring>
#include <string>
#include <vector>

#include <vexor/base/text.h>

#include "apigate/car_license_api.h"
#include "requests/car_license/car_license_commands.h"
#include "requests/car_license/car_license_steps.h"

namespace {

// Sends the tag list (2530 per tag whose status is 0); with `closing` also
// 2529. Returns the list's result code.
int RunTagList(CCarLicenseInterface& self, bool closing) {
  RequestUrl url(kServiceCheliu, "/tag/find");
  url.Standard(1);
  std::string answer;
  SdkResult result{};
  std::vector<SdkCheliuTagInfo> tags;
  Json::Value root;
  if (SendOrMarkFailure(CheliuGet("[OnGetCheliuTaglist]", url), answer, result) &&
      ReadCheliuAnswer("[ParseCheliuTaglistResponse]", answer, result, root)) {
    // Here a missing "data" closes with code 3; the car-park and camera lists would treat it as an
    // empty list.
    if (const Json::Value* data = CheliuDataArray(root, result)) {
      for (const Json::Value& element : *data) {
        // The object check comes first, so a stray null or number in the array is passed over
        // before its keys are looked up.
        if (!element.isObject() || TextNumber(Member(element, "status")) != 0) continue;
        SdkCheliuTagInfo tag{};
        tag.tag_id = TextNumber(Member(element, "id"));
        CopyJsonText(Member(element, "tag_name"), tag.tag_name);
        tags.push_back(tag);
      }
    }
  }
  for (SdkCheliuTagInfo& tag : tags) NotifyCheliuItem(self, SDKMSG_GET_CHELIU_TAGLIST_ITEM, tag);
  if (closing) NotifyCheliu(self, SDKMSG_GET_CHELIU_TAGLIST, result);
  // Covers failures of the transfer, the envelope and "data" alike, so RunTagChange can take the
  // code over as it is.
  return result.nCode;
}

// A tag change: on success 2531 and the new tag list, whose code the
// closing result then carries; always the closing `msgId`.
void RunTagChange(CCarLicenseInterface& self, const char* tag, const char* parserTag, const RequestUrl& url,
                  int msgId, int extra) {
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (SendOrMarkFailure(CheliuGet(tag, url), answer, result) && ReadCheliuAnswer(parserTag, answer, result, root)) {
    self.Notify(SDKMSG_DEL_CHELIU_TAG_ITEM, nullptr, nullptr, 0, 0);
    // Runs with `closing` false so that the list's own closing message does not appear inside a
    // tag change. The receiver sees 2531, the tag items, then `msgId`. If the change succeeds but
    // the reload cannot be sent, the closing code is 1 even though 2531 already announced the
    // change.
    result.nCode = RunTagList(self, false);
  }
  // Must follow the reading of the answer, which zeroes the result.
  result.nExtra = extra;
  NotifyCheliu(self, msgId, result);
}

// A request whose answer carries nothing but its result.
void RunPlain(CCarLicenseInterface& self, const WebCall& call, const char* parserTag, int msgId) {
  std::string answer;
  SdkResult result{};
  Json::Value root;
  // The returned bool is not needed: the mapped code is already in `result`, which is sent in
  // either case.
  if (SendOrMarkFailure(call, answer, result)) ReadCheliuAnswer(parserTag, answer, result, root);
  NotifyCheliu(self, msgId, result);
}

}  // namespace

void OnGetCheliuTaglistCommand(CCarLicenseInterface& self, void*, void*) { RunTagList(self, true); }

void OnDelCheliuTag(CCarLicenseInterface& self, void* param1, void*) {
  const int tagId = IntOf(param1);
  RequestUrl url(kServiceCheliu, "/tag/delete");
  url.Standard(1).Key("tag_id", tagId);
  // The tag id is handed back in nExtra, so the receiver knows which deletion the result closes,
  // also when it failed.
  RunTagChange(self, "[OnDelCheliuTag]", "[ParseDelCheliuTagResponse]", url, SDKMSG_DEL_CHELIU_TAG, tagId);
}

void OnAddCheliuTag(CCarLicenseInterface& self, void* param1, void*) {
  RequestUrl url(kServiceCheliu, "/tag/add");
  url.Standard(1).Key("tag_name", param1 != nullptr ? static_cast<const char*>(param1) : "");
  // Nothing is read from the answer beyond its envelope, so nExtra is 0; the new tag's id reaches
  // the receiver through the reloaded list.
  RunTagChange(self, "[OnAddCheliuTag]", "[ParseAddCheliuTagResponse]", url, SDKMSG_ADD_CHELIU_TAG, 0);
}

void OnBindCheliuTag(CCarLicenseInterface& self, void* param1, void* param2) {
  SdkCheliuRecordInfo record{};
  if (param1 != nullptr) std::memcpy(&record, param1, sizeof(record));
  RequestUrl url(kServiceCheliu, "/relation/bind");
  url.Standard(1);
  FormBody body(true);
  // The record is described to the service by es_id, pass time and plate; its `id` field is not
  // sent. Empty fields are left out of the body.
  if (record.es_id[0] != '\0') body.Key("es_id", vexbase::FieldText(record.es_id));
  if (record.szPassTime[0] != '\0') body.Key("szPassTime", vexbase::FieldText(record.szPassTime));
  if (record.szCarPlate[0] != '\0') body.Key("szCarPlate", vexbase::FieldText(record.szCarPlate));
  if (param2 != nullptr) body.Key("tag_ids", static_cast<const char*>(param2));
  RunPlain(self, CheliuPost("[OnBindCheliuTag]", url, body.Text()), "[ParseBindCheliuTagResponse]",
           SDKMSG_BIND_CHELIU_TAG);
}

void OnGetCheliuFilter(CCarLicenseInterface& self, void*, void*) {
  RequestUrl url(kServiceCheliu, "/filter/find");
  url.Standard(1);
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (SendOrMarkFailure(CheliuGet("[OnGetCheliuFilter]", url), answer, result) &&
      ReadCheliuAnswer("[ParseGetCheliuFilterResponse]", answer, result, root)) {
    const Json::Value* data = CheliuDataArray(root, result);
    // Only the first element matters. An empty array leaves nExtra at 0 with code 0, whereas a
    // "data" that is no array has already set code 3.
    if (data != nullptr && !data->empty()) result.nExtra = TextNumber(Member((*data)[0], "filter_time"));
  }
  NotifyCheliu(self, SDKMSG_GET_CHELIU_FILTER, result);
}

void OnFilterCheliu(CCarLicenseInterface& self, void* param1, void*) {
  RequestUrl url(kServiceCheliu, "/filter/filter");
  // A null block sends a filter time of 0.
  url.Standard(1).Key("filter_time", IntOf(param1));
  RunPlain(self, CheliuGet("[OnFilterCheliu]", url), "[ParseFilterCheliuResponse]", SDKMSG_FILTER_CHELIU);
}
