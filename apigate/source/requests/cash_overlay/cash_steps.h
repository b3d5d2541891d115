#pragma once
// What the handlers of the cash overlay family share beyond the request
// steps of web_request.h: reading the answer's envelope, the readers of
// amounts and bounded arrays, calendar dates, paging and the guard that
// keeps a worker alive when an answer holds a value of an unexpected type.
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>

#include "apigate/cash_records.h"
#include "apigate/sdk_result.h"
#include "core/interface_classes.h"

namespace cashsteps {

// Reads the answer's envelope into `result` (zeroed first unless
// `keepResult`): "msg" (when `copyMessage`), the mapped "code"; a service
// code other than 0 is written as "<tag> parse error, code=%d
// achReserved=%s"; an answer that is no JSON object gives code 2 and "<tag>
// Parse Failed!". True when the service's code is 0.
struct Envelope {
  bool parsed = false;
  int serviceCode = 0;
  bool ok() const { return parsed && serviceCode == 0; }
};
Envelope ReadCashAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                        bool copyMessage = true, bool keepResult = false);

// The value read as text: at most its first 255 characters converted by the
// C library's text-to-double conversion; 0 for an empty text, a text
// without a leading number, or a value that is neither text nor number.
double AmountFromText(const Json::Value& value);

// The local calendar date ("%d-%02d-%02d") of a moment, and of the day
// `days` calendar days later (carrying into the next month and year).
std::string LocalDate(int64_t seconds);
std::string LocalDateAfter(int64_t seconds, int days);
// Today's local date by the process clock.
std::string Today();

// The number of elements of `array` to read, at most `limit`; 0 for
// anything that is not an array.
Json::ArrayIndex BoundedSize(const Json::Value& array, Json::ArrayIndex limit);
// `array` when it is one, else an empty array, for range loops.
const Json::Value& ArrayOrEmpty(const Json::Value& array);
// True when `object` has the member and it is not null.
bool Has(const Json::Value& object, const char* key);
// Absent, null, an empty array or an empty object.
bool IsEmptyData(const Json::Value& value);

// Total and page count (total / page size rounded up, 0 for a page size
// below 1).
int32_t PageCount(int32_t total, int32_t pageSize);

// The text of a parameter block, empty for none.
std::string BlockText(const void* block);

// Runs `body`; an exception (a value of an unexpected type somewhere in an
// answer) is caught and written as "<tag> <what> code=%s". False then.
bool Guarded(const char* tag, const char* what, const std::function<void()>& body);

// Sends a result with an optional extra record.
void Send(CCashOverlayInterface& self, int msgId, SdkResult& result, const void* extra = nullptr,
          size_t extraSize = 0);
template <typename Record>
void SendItem(CCashOverlayInterface& self, int msgId, Record& item, const void* extra = nullptr,
              size_t extraSize = 0) {
  self.Notify(msgId, &item, const_cast<void*>(extra), static_cast<int>(sizeof(Record)),
              static_cast<int>(extraSize));
}

}  // namespace cashsteps
