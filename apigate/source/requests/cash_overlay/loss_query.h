#pragma once
// The loss-prevention query as the cashier lists and the analyses send it,
// and the reading of their paged answers ("data" with a "list" and a total).
#include <json/json.h>

#include <functional>
#include <string>

#include "apigate/cash_records.h"
#include "requests/web_request.h"

namespace lossquery {

// A copy of the query block, zeroed for none.
SdkLossPreventParam QueryOf(const void* block);

// A POST to the standard service's `path` with its form body.
WebCall ListPost(const char* tag, const char* path, const std::string& body);

// The date range of a query, both keys only when it has a start time.
void AddDateRange(FormBody& body, const SdkLossPreventParam& query);

// Form bodies of the unusual-cashier list and the cashier list; the store
// ids text (`storeIds`, a parameter block or null) whenever it is given.
std::string ExceptListBody(const SdkLossPreventParam& query, const void* storeIds);
std::string HouseListBody(const SdkLossPreventParam& query, const void* storeIds);
// The address of the viewed-cashier list with its query keys.
std::string ViewListUrl(const SdkLossPreventParam& query);

struct ListAnswer {
  SdkResult result{};
  SdkCashPageInfo page{};
  bool sent = false;  // an answer arrived (the page goes with the result)
};

// Sends the call and reads its answer: code 2 for no JSON object, the
// mapped code of a refusal, 3 when "data" or its "list" is missing or
// empty, else 0 with `totalKey` as the page's total and `readList` given
// the list. An exception while reading is code 2.
ListAnswer RunList(const WebCall& call, const char* parserTag, const SdkLossPreventParam& query, const char* totalKey,
                   bool copyMessage, const std::function<void(const Json::Value& list)>& readList);

}  // namespace lossquery
