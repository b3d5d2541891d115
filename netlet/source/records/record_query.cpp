/*
 * Parses the JSON answer of a record query into segments. ReadQueryAnswer returns early with a
 * code and a text for an empty answer, a server error or a list without a usable element.
 * Otherwise ReadSegment turns the elements into segments with their ids, the segments are sorted
 * by end time, and the query kind decides whether they are returned as they are or reduced to one.
 * The functions keep no state between calls.
 */
#include "record_query.h"

#include <cjson/cJSON.h>
#include <vexor/base/json_number.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "net_text.h"

namespace netlet {
namespace {

constexpr int64_t kClipSlackSeconds = 10;
constexpr int64_t kMergedIdOffsetSeconds = 60;

// Frees the whole tree, so the pointers taken from root end with it; texts that outlive the call
// are copied out.
struct JsonFree {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};

// The factor for the sizes in the list: a size of 3 with "MB" is 3145728 bytes. No unit means KB,
// while an unknown text, "kb" in lower case included, means plain bytes.
uint64_t UnitBytes(const cJSON* data) {
  const cJSON* unit = cJSON_GetObjectItemCaseSensitive(data, "unit");
  if (!cJSON_IsString(unit)) return 1024;
  const std::string text = unit->valuestring;
  if (text == "KB") return 1024;
  if (text == "MB") return 1024 * 1024;
  if (text == "GB") return 1024ULL * 1024 * 1024;
  return 1;
}

// A member read as the service's 32-bit number; false when it is absent or
// no 32-bit number.
bool Number(const cJSON* item, const char* name, int64_t* out) {
  const cJSON* member = cJSON_GetObjectItemCaseSensitive(item, name);
  if (!cJSON_IsNumber(member)) return false;
  const std::optional<int32_t> number = vexbase::JsonNumberAs<int32_t>(member->valuedouble);
  if (!number) return false;
  *out = *number;
  return true;
}

// Needs achRecordName to be set, as a kind-0 id ends in it: device "D7", auto id 3, channel 1 and
// name "a.mp4" give "D7#3@1&a.mp4". Kinds 2 and 4 build the id from the query alone, so the
// segments of one answer share it: second text "S2" and start 1000 give "D7#S2#1060", with
// "#overlay" added for kind 4. For other kinds the id is not written.
void SetRecordId(RecordSegment* segment, const RecordQueryParam& query, const ServerKey& sessionKey) {
  const uint32_t kind = query.key.dwQueryKind;
  if (kind == 0) {
    std::snprintf(segment->achRecordID, sizeof segment->achRecordID, "%s#%d@%d&%s",
                  FieldText(sessionKey.achDeviceSn).c_str(), static_cast<int32_t>(sessionKey.dwAutoID),
                  static_cast<int32_t>(sessionKey.dwChannel), segment->achRecordName);
  } else if (kind == 2 || kind == 4) {
    std::snprintf(segment->achRecordID, sizeof segment->achRecordID, kind == 2 ? "%s#%s#%lld" : "%s#%s#%lld#overlay",
                  FieldText(query.key.achDeviceSn).c_str(), FieldText(query.key.achSecondText).c_str(),
                  static_cast<long long>(query.s_tm + kMergedIdOffsetSeconds));
  }
}

// Elements with a missing field, a size of 0 or a negative time are skipped.
bool ReadSegment(const cJSON* item, uint64_t unitBytes, const RecordQueryParam& query, const ServerKey& sessionKey,
                 RecordSegment* segment) {
  const cJSON* name = cJSON_GetObjectItemCaseSensitive(item, "record_name");
  int64_t size = 0, start = 0, end = 0;
  if (!cJSON_IsString(name) || !Number(item, "size", &size) || !Number(item, "s_tm", &start) ||
      !Number(item, "e_tm", &end) || size == 0 || start < 0 || end < 0) {
    return false;
  }
  *segment = RecordSegment{};
  segment->key = query.key;
  CopyText(segment->achRecordName, name->valuestring);
  segment->tStart = start;
  segment->tEnd = end;
  segment->dwFileSize = static_cast<uint64_t>(size) * unitBytes;
  SetRecordId(segment, query, sessionKey);
  return true;
}

// The earliest-ending file clipped to the asked range (a file reaching
// less than 10 s past it is left as it is), its size scaled to the part
// kept. The clipped span stays inside the file, so an asked range beside it
// or reversed gives an empty span rather than one that runs backwards, and
// the scaling cannot overflow.
RecordSegment Merged(const RecordSegment& first, const RecordQueryParam& query) {
  RecordSegment merged = first;
  // The start is settled first because the end is held against it. A file from 1000 to 1800 asked
  // for 1100 to 1300 becomes 1100 to 1300, a quarter of its length, so 8000 bytes become 2000.
  // Asked for 2000 to 2100 it becomes 1800 to 1800 with size 0.
  if (merged.tStart + kClipSlackSeconds < query.s_tm) merged.tStart = std::min(query.s_tm, first.tEnd);
  if (merged.tEnd - kClipSlackSeconds > query.e_tm) merged.tEnd = std::max(query.e_tm, merged.tStart);
  const bool clipped = merged.tStart != first.tStart || merged.tEnd != first.tEnd;
  // The second test keeps a file of zero length from causing a division by zero.
  if (clipped && first.tEnd > first.tStart) {
    const long double kept = static_cast<long double>(merged.tEnd - merged.tStart) / (first.tEnd - first.tStart);
    merged.dwFileSize = static_cast<uint64_t>(kept * first.dwFileSize);
  }
  CopyText(merged.achLabel, FieldText(query.achLabel));
  return merged;
}

}  // namespace

QueryAnswer ReadQueryAnswer(const std::string& text, const RecordQueryParam& query, const ServerKey& sessionKey) {
  QueryAnswer answer;
  if (text.empty()) {
    answer.code = kNetNoText;
    answer.text = "has no data";
    return answer;
  }
  // Text that is not JSON gives a null root. The cJSON lookups return null for it, so such an
  // answer ends below as one without a record_list.
  std::unique_ptr<cJSON, JsonFree> root(cJSON_ParseWithLength(text.data(), text.size()));
  const cJSON* reason = cJSON_GetObjectItemCaseSensitive(root.get(), "reason");
  // Taken before the error check so that a server error carries its reason; the later failures
  // replace it with their own text.
  if (cJSON_IsString(reason)) answer.text = reason->valuestring;
  const cJSON* error = cJSON_GetObjectItemCaseSensitive(root.get(), "error");
  if (cJSON_IsNumber(error) && error->valuedouble != 0) {
    answer.code = kNetServerError;
    return answer;
  }
  const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
  const cJSON* list = cJSON_GetObjectItemCaseSensitive(data, "record_list");
  if (!cJSON_IsArray(list)) {
    answer.code = kNetEmptyList;
    answer.text = "has no record_list";
    return answer;
  }
  if (cJSON_GetArraySize(list) == 0) {
    answer.code = kNetEmptyList;
    answer.text = "record_list no data";
    return answer;
  }
  const uint64_t unitBytes = UnitBytes(data);
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, list) {
    RecordSegment segment;
    if (ReadSegment(item, unitBytes, query, sessionKey, &segment)) answer.segments.push_back(segment);
  }
  if (answer.segments.empty()) {
    answer.code = kNetEmptyList;
    answer.text = "record_list size zero";
    return answer;
  }
  // Merged kinds use the front element, so the order decides which file is kept. Files with the
  // same end time stay in the server's order.
  std::stable_sort(answer.segments.begin(), answer.segments.end(),
                   [](const RecordSegment& a, const RecordSegment& b) { return a.tEnd < b.tEnd; });
  const uint32_t kind = query.key.dwQueryKind;
  if (kind == 2 || kind == 4) {
    answer.segments = {Merged(answer.segments.front(), query)};
  } else if (kind != 0) {
    answer.segments = {RecordSegment{}};
  }
  return answer;
}

}  // namespace netlet
