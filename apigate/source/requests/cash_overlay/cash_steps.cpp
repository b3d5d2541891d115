/*
 * Supplies the steps from which handlers build their answer side: ReadCashAnswer turns the text
 * into a result and a JSON tree, the small readers take values from that tree, and Send passes the
 * result on with an optional record. The reading belongs inside Guarded, which turns an exception
 * into a log line and false. Nothing is kept between calls except one constant empty array.
 */
#include "requests/cash_overlay/cash_steps.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"
#include "vexor/base/clock.h"

namespace cashsteps {

Envelope ReadCashAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                        bool copyMessage, bool keepResult) {
  AnswerRules rules;
  rules.clearResult = !keepResult;
  rules.copyMessage = copyMessage;
  rules.line = ServiceErrorLine::Comma;
  const AnswerEnvelope read = ReadEnvelope(rules, parserTag, answer, &result, root);
  return Envelope{read.parsed, read.serviceCode};
}

double AmountFromText(const Json::Value& value) {
  if (!value.isString() && !value.isNumeric()) return 0;
  // The conversion stops at the first character that does not fit, so "12.50 net" gives 12.5.
  const std::string text = value.asString().substr(0, 255);
  if (text.empty()) return 0;
  return std::strtod(text.c_str(), nullptr);
}

std::string LocalDateAfter(int64_t seconds, int days) {
  const auto moment = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&moment, &local);
  // The calendar does the carrying: day 33 of December is 2 January.
  local.tm_mday += days;
  // Lets mktime work out daylight saving for the new date; the start day's flag could shift the
  // hour and, near midnight, the date.
  local.tm_isdst = -1;
  mktime(&local);
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::string LocalDate(int64_t seconds) { return LocalDateAfter(seconds, 0); }

// The clock counts milliseconds, the date functions seconds.
std::string Today() { return LocalDate(vexbase::Clock().WallTimeMs() / 1000); }

Json::ArrayIndex BoundedSize(const Json::Value& array, Json::ArrayIndex limit) {
  if (!array.isArray()) return 0;
  return array.size() < limit ? array.size() : limit;
}

const Json::Value& ArrayOrEmpty(const Json::Value& array) {
  // Static, so the returned reference outlives the call.
  static const Json::Value kEmpty(Json::arrayValue);
  return array.isArray() ? array : kEmpty;
}

bool Has(const Json::Value& object, const char* key) { return !Member(object, key).isNull(); }

bool IsEmptyData(const Json::Value& value) {
  if (value.isNull()) return true;
  return (value.isArray() || value.isObject()) && value.empty();
}

int32_t PageCount(int32_t total, int32_t pageSize) {
  if (pageSize <= 0 || total <= 0) return 0;
  // Rounds up in 64 bits, so a total near the int32_t limit cannot overflow: 101 entries at 20 per
  // page give 120 / 20 = 6.
  return static_cast<int32_t>((static_cast<int64_t>(total) + pageSize - 1) / pageSize);
}

std::string BlockText(const void* block) { return block != nullptr ? static_cast<const char*>(block) : ""; }

bool Guarded(const char* tag, const char* what, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    WEB_LOG_ERROR("%s %s code=%s", tag, what, error.what());
  } catch (...) {
    WEB_LOG_ERROR("%s %s code=%s", tag, what, "unknown");
  }
  return false;
}

void Send(CCashOverlayInterface& self, int msgId, SdkResult& result, const void* extra, size_t extraSize) {
  self.Notify(msgId, &result, const_cast<void*>(extra), static_cast<int>(sizeof(result)),
              extra != nullptr ? static_cast<int>(extraSize) : 0);
}

}  // namespace cashsteps
