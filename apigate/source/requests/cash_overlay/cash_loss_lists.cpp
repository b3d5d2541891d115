// The cashier lists of loss prevention on the standard service: unusual
// cashiers with their sub trades (1952), cashiers (1953) and the viewed
// cashiers (1957). One page per request; the entries go out first, then
// the closing result with the page.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/cash_overlay_api.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/cash_overlay/loss_query.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace cashlists {

using cashsteps::ArrayOrEmpty;
using cashsteps::Has;
using cashsteps::Send;
using cashsteps::SendItem;

// A sub trade of this type outranks other unusual ones for the entry's place, and is reported as
// type 1 when nothing is unusual; see ApplySubTrades.
constexpr int32_t kMovingSubType = 6;

// Reads the fields the two kinds of list share. The id is left to the callers, which fill it in
// different ways, and so are the status, the event id and the unusual mark that only the unusual
// list sets.
void ReadHead(const Json::Value& entry, SdkCashUnusualInfo& head) {
  CopyJsonText(Member(entry, "trade_id"), head.achTradeId);
  head.nStoreId = TextNumber(Member(entry, "store_id"));
  CopyJsonText(Member(entry, "store_name"), head.achStoreName);
  CopyJsonText(Member(entry, "trade_no"), head.achTradeNo);
  CopyJsonText(Member(entry, "trade_time"), head.achTradeTime);
  CopyJsonText(Member(entry, "img_url"), head.achImgUrl);
  head.nDeviceAutoId = TextNumber(Member(entry, "device_auto_id"));
  head.nType = TextNumber(Member(entry, "type"));
}

// The digits of the keys "1" to "8" present in "title_json"; "1" when it
// is a text or holds none of them.
void ReadTitleKeys(const Json::Value& titleJson, char (&keys)[8], int32_t& count) {
  // An object with the keys "2" and "5" gives '2', '5' and count 2. With all eight keys the array
  // is full and has no closing zero, so readers must go by the count.
  std::memset(keys, 0, sizeof(keys));
  count = 0;
  if (titleJson.isObject()) {
    for (char digit = '1'; digit <= '8'; ++digit) {
      const char key[2] = {digit, '\0'};
      if (Has(titleJson, key)) keys[count++] = digit;
    }
  }
  if (count == 0) {
    keys[0] = '1';
    count = 1;
  }
}

// What a sub trade and an entry exchange under the sub-trade rules.
struct SubTradeView {
  // The members refer into the viewed record: writing through a view changes that record, and the
  // view must not outlive it. The array references keep their sizes, so sizeof in CopyView yields
  // the full field.
  char (&id)[32];
  int32_t& type;
  int32_t& unusual;
  char (&title)[512];
  char (&keys)[8];
  int32_t& keyCount;
};

SubTradeView EntryView(SdkCashExceptItem& item) {
  return {item.stHead.achId, item.stHead.nType, item.stHead.bUnusual, item.achTitle, item.achTitleKeys,
          item.nTitleKeyCount};
}

SubTradeView SlotView(SdkCashSubTradeItem& slot) {
  return {slot.achId, slot.nType, slot.bUnusual, slot.achTitle, slot.achTitleKeys, slot.nTitleKeyCount};
}

// Both views must show different records, since memcpy does not allow overlap. The target can be
// const because its references still write through. Only these six fields move; store, trade
// number, time and picture of the entry stay.
void CopyView(const SubTradeView& from, const SubTradeView& to) {
  std::memcpy(to.id, from.id, sizeof(to.id));
  to.type = from.type;
  to.unusual = from.unusual;
  std::memcpy(to.title, from.title, sizeof(to.title));
  std::memcpy(to.keys, from.keys, sizeof(to.keys));
  to.keyCount = from.keyCount;
}

SdkCashSubTradeItem ReadSubTrade(const Json::Value& element) {
  SdkCashSubTradeItem sub{};
  sub.bUnusual = TextNumber(Member(element, "is_unusual"));
  sub.nType = TextNumber(Member(element, "type"));
  CopyJsonText(Member(element, "id"), sub.achId);
  CopyJsonText(Member(element, "title"), sub.achTitle);
  ReadTitleKeys(Member(element, "title_json"), sub.achTitleKeys, sub.nTitleKeyCount);
  return sub;
}

// The first unusual sub trade speaks for the entry; a later unusual one of
// the moving type takes its place and the former moves into the slots.
void ApplySubTrades(const Json::Value& entry, SdkCashExceptItem& item) {
  // An entry with a type of its own is itself the one unusual trade; its sub trades are not read
  // and the slots stay empty.
  if (item.stHead.nType != 0) {
    item.stHead.bUnusual = 1;
    item.nUnusualSubTradeCount = 1;
    return;
  }
  if (Has(entry, "sub_trade")) {
    const Json::Value& subs = entry["sub_trade"];
    // Counts the sub trades read, including the one that moves up into the entry, so it can be one
    // more than the slots in use.
    item.nSubTradeCount = static_cast<int32_t>(cashsteps::BoundedSize(subs, kCashSubTrades));
    bool entryTaken = false;
    // Example: A (unusual, type 2), B (usual), C (unusual, type 6). A becomes the entry, B goes to
    // slot 0, then C takes the entry and A moves to slot 1. The count stays 3, the unusual count
    // is 2.
    for (int32_t i = 0; i < item.nSubTradeCount; ++i) {
      SdkCashSubTradeItem sub = ReadSubTrade(subs[static_cast<Json::ArrayIndex>(i)]);
      const bool unusual = sub.bUnusual == 1;
      if (unusual && item.nUnusualSubTradeCount == 0) {
        CopyView(SlotView(sub), EntryView(item));
        entryTaken = true;
      } else {
        // Once a sub trade has become the entry it leaves no slot behind, so later ones move down
        // by one. That happened in an earlier round, so i is at least 1 and the index is not
        // negative.
        SdkCashSubTradeItem& slot = item.stSubTrades[entryTaken ? i - 1 : i];
        if (unusual && sub.nType == kMovingSubType) {
          // The entry must be saved into the slot before it is overwritten; the other order would
          // lose the former one.
          CopyView(EntryView(item), SlotView(slot));
          CopyView(SlotView(sub), EntryView(item));
        } else {
          slot = sub;
        }
      }
      // Raised after the placing, because the test for the first unusual sub trade relies on the
      // count still being 0.
      if (unusual) ++item.nUnusualSubTradeCount;
    }
  }
  // With nothing unusual the first slot lends its type to the entry: 6 becomes 1, others pass
  // unchanged. Without sub trades the slot is zeroed and the type stays 0.
  if (item.nUnusualSubTradeCount == 0) {
    const int32_t first = item.stSubTrades[0].nType;
    item.stHead.nType = first == kMovingSubType ? 1 : first;
  }
}

// ApplySubTrades has to come last: it decides by the type ReadHead stored, and a sub trade may
// replace the id, title and title keys read before it. The item starts zeroed, which its counters
// rely on.
SdkCashExceptItem ReadExceptItem(const Json::Value& entry) {
  SdkCashExceptItem item{};
  CopyJsonText(Member(entry, "id"), item.stHead.achId);
  ReadHead(entry, item.stHead);
  item.stHead.nStatus = TextNumber(Member(entry, "status"));
  item.stHead.nEventId = TextNumber(Member(entry, "event_id"));
  CopyJsonText(Member(entry, "title"), item.achTitle);
  ReadTitleKeys(Member(entry, "title_json"), item.achTitleKeys, item.nTitleKeyCount);
  ApplySubTrades(entry, item);
  return item;
}

// Viewed entries get their place in this list as id, so the entry at index 2 has id "3". Such an
// id is no service id and means nothing outside its page; the original trade number stays empty.
SdkCashHouseItem ReadHouseItem(const Json::Value& entry, bool viewed, size_t position) {
  SdkCashHouseItem item{};
  if (viewed) {
    vexbase::CopyToField(std::to_string(position + 1), item.stHead.achId, sizeof(item.stHead.achId));
  } else {
    CopyJsonText(Member(entry, "id"), item.stHead.achId);
    CopyJsonText(Member(entry, "original_trade_no"), item.achOriginalTradeNo);
  }
  ReadHead(entry, item.stHead);
  CopyJsonText(Member(entry, "cashier_name"), item.achCashierName);
  item.dOriginPrice = cashsteps::AmountFromText(Member(entry, "origin_price"));
  item.dDiscount = cashsteps::AmountFromText(Member(entry, "discount"));
  item.dFactPrice = cashsteps::AmountFromText(Member(entry, "fact_price"));
  item.nGoodsCount = TextNumber(Member(entry, "goods_count"));
  item.nTradeType = TextNumber(Member(entry, "trade_type"));
  CopyJsonText(Member(entry, "coupon"), item.achCoupon);
  CopyJsonText(Member(entry, "vip_code"), item.achVipCode);
  CopyJsonText(Member(entry, "device_title"), item.achDeviceTitle);
  return item;
}

}  // namespace cashlists

void OnGetCashExceptListReq(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashlists;
  const SdkLossPreventParam query = lossquery::QueryOf(param1);
  WebCall call = lossquery::ListPost("[OnGetCashExceptListReq]", "/pos/loss_prevent/get_unusual_cashier_list",
                                     lossquery::ExceptListBody(query, param2));
  // The entries are collected first and sent only once the result code is known, so a failed
  // request delivers none of them.
  std::vector<SdkCashExceptItem> items;
  lossquery::ListAnswer page = lossquery::RunList(call, "[ParseCashExceptListResponse]", query, "total", true,
                                                  [&](const Json::Value& list) {
                                                    for (const Json::Value& entry : list) {
                                                      items.push_back(ReadExceptItem(entry));
                                                    }
                                                  });
  // The client's request tag goes into the closing result and along with each entry, so both can
  // be matched to the request.
  page.result.nExtra = query.nRequestTag;
  if (page.result.nCode == 0) {
    // A copy that can be changed, since the query is const and the item is sent with a plain
    // pointer to the tag.
    int32_t tag = query.nRequestTag;
    for (SdkCashExceptItem& item : items) SendItem(self, SDKMSG_GET_CASH_EXCEPT_LIST_ITEM, item, &tag, sizeof(tag));
  }
  // The closing result goes out on failure too. If the request was not sent there is no page: the
  // pointer is null, although the size is still passed.
  Send(self, SDKMSG_GET_CASH_EXCEPT_LIST, page.result, page.sent ? &page.page : nullptr, sizeof(page.page));
}

// Same course as the unusual list, but with house items, and the request tag is not attached to
// the entries or set in the closing result here.
void OnGetCashHouseListReq(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashlists;
  const SdkLossPreventParam query = lossquery::QueryOf(param1);
  WebCall call = lossquery::ListPost("[OnGetCashHouseListReq]", "/pos/loss_prevent/get_cashier_list",
                                     lossquery::HouseListBody(query, param2));
  std::vector<SdkCashHouseItem> items;
  lossquery::ListAnswer page =
      lossquery::RunList(call, "[ParseCashHouseListResponse]", query, "total", true, [&](const Json::Value& list) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) items.push_back(ReadHouseItem(list[i], false, i));
      });
  if (page.result.nCode == 0) {
    for (SdkCashHouseItem& item : items) SendItem(self, SDKMSG_GET_CASH_HOUSE_LIST_ITEM, item);
  }
  Send(self, SDKMSG_GET_CASH_HOUSE_LIST, page.result, page.sent ? &page.page : nullptr, sizeof(page.page));
}

// Reads by GET from the query alone; the second block is not used. Its entries go out under the
// same item id as those of the house list, so only the closing id distinguishes the two.
void OnViewCashListReq(CCashOverlayInterface& self, void* param1, void*) {
  using namespace cashlists;
  const SdkLossPreventParam query = lossquery::QueryOf(param1);
  WebCall call = WebCall::Get("[OnViewCashListReq]", lossquery::ViewListUrl(query));
  call.logLimit = 2000;
  call.failureLine = SendFailureLine::SendFailed;
  std::vector<SdkCashHouseItem> items;
  lossquery::ListAnswer page =
      lossquery::RunList(call, "[ParseViewCashListResponse]", query, "count", false, [&](const Json::Value& list) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) items.push_back(ReadHouseItem(list[i], true, i));
      });
  // The header names the query's type, whatever the service wrote.
  page.result.nExtra = query.nRequestTag;
  // Cleared as a whole before the copy, so no rest of the service's longer text can remain behind
  // a shorter type.
  std::memset(page.result.achReserved, 0, sizeof(page.result.achReserved));
  vexbase::CopyToField(vexbase::FieldText(query.achType), page.result.achReserved, sizeof(page.result.achReserved));
  if (page.result.nCode == 0) {
    for (SdkCashHouseItem& item : items) SendItem(self, SDKMSG_GET_CASH_HOUSE_LIST_ITEM, item);
  }
  Send(self, SDKMSG_VIEW_TRADE_LIST, page.result, page.sent ? &page.page : nullptr, sizeof(page.page));
}
