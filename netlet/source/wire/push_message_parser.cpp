/*
 * Turns the JSON of a push message into the fixed fields of a PushMessage. ParsePushMessage finds
 * data.message, reads its type and sub-type, and for type 2 lets ParseSubType choose the kind and
 * the fields to fill. The small helpers accept null, so a missing object or key leaves a field as
 * it was or reads as 0. What achDetail holds depends on the sub-type: an image address, a number
 * or a detail struct copied in as raw bytes.
 */
#include "push_message_parser.h"

#include <cjson/cJSON.h>
#include <vexor/base/json_number.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net_text.h"

namespace netlet {
namespace {

constexpr size_t kUrlLimit = 1023;

const cJSON* Item(const cJSON* object, const char* key) { return cJSON_GetObjectItemCaseSensitive(object, key); }

// Takes 42 and "42" alike. Null, other JSON types and text without leading digits give 0, so
// callers cannot tell these from a real 0.
int Number(const cJSON* item) {
  if (cJSON_IsNumber(item)) return vexbase::JsonNumberAs<int>(item->valuedouble).value_or(0);
  if (cJSON_IsString(item)) return std::atoi(item->valuestring);
  return 0;
}

const char* Text(const cJSON* item) { return cJSON_IsString(item) ? item->valuestring : nullptr; }

// A missing or non-string item leaves the field untouched, so an earlier value survives.
template <size_t N>
void CopyIfText(char (&field)[N], const cJSON* item) {
  if (const char* text = Text(item)) CopyText(field, text);
}

// Only a missing item keeps the old value; one that is present but not numeric, such as true,
// writes 0.
void CopyIfNumber(int32_t* field, const cJSON* item) {
  if (item) *field = Number(item);
}

// The image count, and the first image's address into `first`.
template <size_t N>
void Images(const cJSON* message, PushMessage* out, char (&first)[N]) {
  const cJSON* images = Item(message, "images");
  if (!cJSON_IsArray(images)) return;
  // Counts the whole array, whatever its entries are. An empty array gives 0 and leaves `first`
  // alone, because its item 0 is null.
  out->nImageCount = cJSON_GetArraySize(images);
  CopyIfText(first, cJSON_GetArrayItem(images, 0));
}

void StoreDeviceChannel(const cJSON* r, PushMessage* out) {
  CopyIfNumber(&out->nStoreId, Item(r, "store_id"));
  CopyIfNumber(&out->nDeviceAutoId, Item(r, "device_auto_id"));
  CopyIfNumber(&out->nChannelId, Item(r, "channel_id"));
}

// Fills the first four bytes of achDetail with the number in the machine's own byte order, not as
// text.
void WriteDetailNumber(PushMessage* out, int32_t value) { std::memcpy(out->achDetail, &value, sizeof value); }

// Text and primary text, the primary only when it fits whole.
void TextAndPrimary(const cJSON* message, PushMessage* out) {
  const char* text = Text(Item(message, "text"));
  if (!text) return;
  CopyText(out->achText, text);
  const size_t length = std::strlen(text);
  // A text of 1024 bytes still goes to achText but leaves achPrimary as it was.
  if (length >= 1 && length <= kUrlLimit) CopyText(out->achPrimary, text);
}

void EventParser(const cJSON* message, const cJSON* r, PushMessage* out) {
  // The number goes in before the images because both use achDetail: a first image address
  // replaces it, and without one the number stays.
  if (const cJSON* event = Item(r, "event_id")) WriteDetailNumber(out, Number(event));
  Images(message, out, out->achDetail);
  TextAndPrimary(message, out);
}

// Handles two shapes. With an examine_id, that number replaces the message id in nRelationId and
// the store is kept as a number. Without one, nRelationId is cleared and the start time, end time
// and store id travel as text in achGroupName, achAlias and achText.
void ExamineParser(const cJSON* message, const cJSON* r, PushMessage* out) {
  Images(message, out, out->achDetail);
  if (const cJSON* examine = Item(r, "examine_id")) {
    out->nRelationId = Number(examine);
    CopyIfNumber(&out->nStoreId, Item(r, "store_id"));
    return;
  }
  out->nRelationId = 0;
  CopyIfText(out->achGroupName, Item(r, "start_time"));
  CopyIfText(out->achAlias, Item(r, "end_time"));
  // The store id may come as text or as a number; 12 and "12" both end up as "12".
  const cJSON* store = Item(r, "store_id");
  if (const char* text = Text(store)) {
    CopyText(out->achText, text);
  } else if (const auto number = cJSON_IsNumber(store) ? vexbase::JsonNumberAs<int64_t>(store->valuedouble) : std::nullopt) {
    CopyText(out->achText, std::to_string(*number));
  }
  CopyIfText(out->achPrimary, Item(message, "text"));
}

// An alarm of sub-type 3 carries the building alarm as a JSON document in
// its text: the code's content is the title, the source's content the
// text, and the numbers go to the detail block. A text that is no such
// document stays the plain text.
void BuildingAlarm(const cJSON* message, PushMessage* out) {
  const char* text = Text(Item(message, "text"));
  cJSON* document = text ? cJSON_Parse(text) : nullptr;
  // A null document fails the object test and may be passed to cJSON_Delete, so missing text and
  // text that does not parse both leave here.
  if (!cJSON_IsObject(document) || !Item(document, "ccd_id")) {
    cJSON_Delete(document);
    return;
  }
  // Either object may be missing; the lookups on it then give null, the numbers become 0 and the
  // content fields are not written.
  const cJSON* code = Item(document, "message_code");
  const cJSON* source = Item(document, "message_source");
  PushAlarmDetail8 detail{};
  detail.nAddress = Number(Item(document, "ccd_id"));
  detail.nMessageId = Number(Item(document, "message_id"));
  detail.nCode = Number(Item(code, "number"));
  detail.nKind = Number(Item(source, "number"));
  std::memcpy(out->achDetail, &detail, sizeof detail);
  CopyIfText(out->achPrimary, Item(code, "content"));
  // ParseSubType has already copied the raw JSON here; clearing it keeps that JSON from showing
  // when the source has no content.
  out->achText[0] = '\0';
  CopyIfText(out->achText, Item(source, "content"));
  CopyIfText(out->achTime, Item(document, "time"));
  cJSON_Delete(document);
}

// Runs the sub-type's parser; false for a sub-type that is not handled.
// *fillTime tells whether an empty time takes the arrival time.
bool ParseSubType(int subType, const cJSON* message, const cJSON* r, PushMessage* out, bool* fillTime) {
  *fillTime = true;
  // The kind is not the sub-type: 0, 1, 47 and 58 share kind 2, while 17 becomes 11 and 37 becomes
  // 10.
  switch (subType) {
    case 0:
    case 1:
      out->nKind = 2;
      Images(message, out, out->achDetail);
      CopyIfText(out->achText, Item(message, "text"));
      // The key here is storeid, without the underscore that the other sub-types use.
      CopyIfNumber(&out->nStoreId, Item(r, "storeid"));
      return true;
    case 2:
    case 3:
      out->nKind = 8;
      CopyIfText(out->achText, Item(message, "text"));
      if (subType == 3) BuildingAlarm(message, out);
      return true;
    case 8:
      out->nKind = 7;
      Images(message, out, out->achPrimary);
      CopyIfText(out->achText, Item(message, "text"));
      StoreDeviceChannel(r, out);
      CopyIfText(out->achTime, Item(r, "start_time"));
      return true;
    case 17:
    case 37:
      out->nKind = subType == 17 ? 11 : 10;
      EventParser(message, r, out);
      return true;
    case 18: {
      *fillTime = false;
      out->nKind = 6;
      // The first image goes to achPrimary because achDetail is taken by the arrival struct below.
      Images(message, out, out->achPrimary);
      CopyIfText(out->achText, Item(message, "text"));
      StoreDeviceChannel(r, out);
      PushArriveDetail6 detail{};
      detail.nArriveNum = Number(Item(r, "arrive_num"));
      CopyIfText(detail.achUserId, Item(r, "user_id"));
      std::memcpy(out->achDetail, &detail, sizeof detail);
      CopyIfText(out->achTime, Item(r, "arrive_time"));
      CopyIfText(out->achAlias, Item(r, "alias"));
      CopyIfText(out->achGroupName, Item(r, "group_name"));
      return true;
    }
    case 20:
    case 22:
    case 43:
      *fillTime = false;
      out->nKind = 4;
      ExamineParser(message, r, out);
      return true;
    case 21:
      *fillTime = false;
      out->nKind = 3;
      Images(message, out, out->achDetail);
      CopyIfNumber(&out->nRelationId, Item(r, "id"));
      StoreDeviceChannel(r, out);
      CopyIfText(out->achAlias, Item(r, "alias"));
      CopyIfText(out->achTime, Item(r, "alarm_time"));
      return true;
    case 23: {
      *fillTime = false;
      out->nKind = 5;
      Images(message, out, out->achPrimary);
      StoreDeviceChannel(r, out);
      PushArriveDetail5 detail{};
      detail.nArriveNum = Number(Item(r, "arrive_num"));
      // The user id is a number in this detail struct, while sub-type 18 carries it as text.
      detail.nUserId = Number(Item(r, "user_id"));
      CopyIfText(detail.achMark, Item(r, "mark"));
      std::memcpy(out->achDetail, &detail, sizeof detail);
      CopyIfText(out->achTime, Item(r, "arrive_time"));
      CopyIfText(out->achAlias, Item(r, "alias"));
      CopyIfText(out->achGroupName, Item(r, "group_name"));
      return true;
    }
    case 36: {
      out->nKind = 9;
      const char* url = Text(Item(r, "url"));
      if (url && std::strlen(url) >= 1 && std::strlen(url) <= kUrlLimit) {
        CopyText(out->achPrimary, url);
        out->nImageCount = 1;
      }
      // Here the number does not compete with an image, since the address went to achPrimary.
      if (const cJSON* event = Item(r, "event_id")) WriteDetailNumber(out, Number(event));
      return true;
    }
    case 42:
      out->nKind = 12;
      Images(message, out, out->achDetail);
      CopyIfText(out->achText, Item(message, "text"));
      return true;
    case 47:
    case 50:
      *fillTime = false;
      out->nKind = subType == 47 ? 2 : 13;
      Images(message, out, out->achDetail);
      CopyIfText(out->achText, Item(message, "text"));
      CopyIfText(out->achTime, Item(r, "time"));
      return true;
    case 58:
      out->nKind = 2;
      CopyIfText(out->achText, Item(message, "text"));
      CopyIfText(out->achPrimary, Item(message, "text"));
      if (const char* url = Text(Item(r, "url"))) {
        CopyText(out->achDetail, url);
        out->nImageCount = 1;
      }
      return true;
    default:
      return false;
  }
}

void WriteTime(PushMessage* out, const std::tm& local) {
  char text[64];
  // tm counts years from 1900 and months from 0, so 124, 0, 5 prints as 2024-01-05.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  CopyText(out->achTime, text);
}

}  // namespace

// The output is reset before the input is checked, so no field survives from an earlier message.
// On false it may still be partly filled, for example with the widget id and type of a message
// whose type is not 2.
bool ParsePushMessage(const char* text, size_t length, uint32_t messageId, const std::tm& local, PushMessage* out) {
  *out = PushMessage{};
  if (!text || length == 0) return false;
  cJSON* root = cJSON_ParseWithLength(text, length);
  if (!root) return false;
  bool report = false;
  // A missing data object gives null, which the outer lookup passes on, so the object test below
  // covers both levels.
  const cJSON* message = Item(Item(root, "data"), "message");
  if (cJSON_IsObject(message)) {
    out->nWidgetId = Number(Item(message, "widget_id"));
    out->nType = Number(Item(message, "type"));
    out->nSubType = Number(Item(message, "sub_type"));
    if (out->nType == 2) {
      out->dwMsgId = messageId;
      out->nRelationId = static_cast<int32_t>(messageId);
      // Printed as signed to match nRelationId: an id of 4294967295 becomes "-1" in the text and
      // -1 in the number.
      std::snprintf(out->achMsgId, sizeof out->achMsgId, "%d", static_cast<int32_t>(messageId));
      const cJSON* relation = Item(message, "relation");
      bool fillTime = false;
      report = ParseSubType(out->nSubType, message, relation, out, &fillTime) && out->nKind != 0;
      // A time that the sub-type's parser copied from the message wins; the local time fills in
      // only when the field is still empty. An unhandled sub-type gets the time too, although it
      // is not reported.
      if (fillTime && out->achTime[0] == '\0') WriteTime(out, local);
      const bool examine = out->nSubType == 20 || out->nSubType == 22 || out->nSubType == 43;
      // Only the presence of create_time counts: its value is not read, and the local time is
      // written instead.
      if (examine && Item(relation, "create_time")) WriteTime(out, local);
    }
  }
  // This frees the strings that the lookups pointed into, so everything needed must already have
  // been copied to the output.
  cJSON_Delete(root);
  return report;
}

}  // namespace netlet
