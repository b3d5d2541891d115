// A report event (1982) against a template and optionally one of its
// categories and items: the upload configuration, the pictures uploaded in
// slot order, then the event posted to the marking service.
#include <cstring>
#include <string>

#include "apigate/event_records.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/events/event_commands.h"
#include "requests/web_request.h"
#include "requests/reports/webinterface_reports.h"
#include "requests/widgets/widget_params.h"
#include "vexor/base/text.h"

namespace {


// Joins the stored addresses of the used slots with commas. The test on device_auto_id is the same
// one UploadSlots makes, so the list names just the pictures that were uploaded; change both
// together. With ids 5, 0 and 7 the text holds the first and third address and no empty entry
// between them.
std::string PictureAddresses(const SdkReportEventInfo& event, const EventUploadConfig& upload) {
  std::string list;
  for (const SdkEventPicture& slot : event.pictures) {
    if (slot.device_auto_id == 0) continue;
    if (!list.empty()) list += ',';
    list += upload.StoredAddress(vexbase::FieldText(slot.upload_name));
  }
  return list;
}

// The titles are JSON-escaped, so a quote in a title cannot end its value.
std::string EventContent(const SdkReportEventInfo& event) {
  // The members appear in the order of these calls, while a Json::Value object would sort them by
  // key.
  OrderedJsonObject content;
  content.Text("template_id", std::to_string(event.template_id))
      .Text("template_title", vexbase::FieldText(event.template_title));
  // An id of 0 means that the report names no category, and then both members are left out instead
  // of being sent as zero. The item below is tested on its own, not inside this branch.
  if (event.category_id != 0) {
    content.Text("categories_id", std::to_string(event.category_id))
        .Text("categories_title", vexbase::FieldText(event.category_title));
  }
  if (event.item_id != 0) {
    content.Text("items_id", std::to_string(event.item_id)).Text("items_title", vexbase::FieldText(event.item_title));
  }
  return content.Close();
}

// The service also reads the token from the body, in double quotes.
std::string ReportBody(const SdkReportEventInfo& event, const EventUploadConfig& upload) {
  CMainManager* manager = CMainManager::GetInstance();
  // Without a manager the token is empty and the body carries just the pair of quotes.
  const std::string token = manager != nullptr ? manager->GetToken() : std::string();
  FormBody body;
  body.Key("store_id", int64_t{event.store_id})
      .RawKey("av", "1")
      .Key("token", "\"" + token + "\"")
      .RawKey("platform", "pc")
      .Key("device_auto_id", int64_t{event.device_auto_id})
      .Key("channel_id", int64_t{event.channel_id})
      .Key("pic_urls", PictureAddresses(event, upload))
      .Key("event_remarks", vexbase::FieldText(event.remarks))
      .Key("event_content", EventContent(event));
  return body.Text();
}

}  // namespace

// Runs configuration, uploads and post strictly in that order, and each way out passes through the
// report lambda once, so the caller gets exactly one SDKMSG_CREATE_REPORT_EVENT2.
void OnReportEventReq(CEventInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnReportEventReq]";
  const SdkReportEventInfo event = CopyOrZero<SdkReportEventInfo>(param1);
  SdkResult result{};
  // Captures result by reference: whatever ReadAnswer stores there goes out too, and only nCode is
  // overwritten.
  const auto report = [&](int32_t code) {
    result.nCode = code;
    self.Notify(SDKMSG_CREATE_REPORT_EVENT2, &result, nullptr, sizeof(result), 0);
  };
  EventUploadConfig upload;
  if (!upload.Fetch(kTag)) return report(kSdkCodeTransportFailed);
  // The first picture that fails ends the request before anything is posted. The slot count has to
  // cover the whole pictures array, because PictureAddresses walks all of it.
  if (!upload.UploadSlots(event.pictures, kEventPictureSlots)) {
    WEB_LOG_ERROR("%s SendEventToUPYunReq error!", kTag);
    return report(kSdkCodeTransportFailed);
  }
  RequestUrl url(kServiceMarking, "/report/event/add");
  url.Standard(1);
  WebCall call = WebCall::Post("[OnCreateReportEventReq]", url.Text(), ReportBody(event, upload));
  // ReportBody has put the token into the body, so this must be set before SendRequest receives
  // the call.
  call.logRequest = false;
  std::string answer;
  if (!SendRequest(call, answer)) return report(kSdkCodeTransportFailed);
  Json::Value root;
  // The return value is not needed: success and refusal are both reported with the code left in
  // result.
  ReadAnswer("[ParaseReportEventDetailRespond]", answer, result, root, ServiceErrorLine::Comma);
  report(result.nCode);
}
