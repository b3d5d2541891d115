/*
 * Turns one trade's query into the record-stream module's parameter record and hands it over, with
 * no return value even when there is no stream to take it.
 */
#include "cash/protect/cash_protect_record_query.h"

#include <hublet/hublet.h>
#include <netlet/netlet.h>
#include <vexor/base/text.h>

#include "cash/protect/cash_protect_rules.h"

void QueryCashTradeRecords(const CashTradeRecordQuery& query) {
  RecordQueryParam record{};
  record.key.emType = 1;
  vexbase::CopyToField(query.serial, record.key.achDeviceSn, sizeof(record.key.achDeviceSn));
  vexbase::CopyToField(query.secondText, record.key.achSn, sizeof(record.key.achSn));
  record.key.dwAutoID = query.deviceId;
  record.key.dwChannel = query.channel;
  // The purpose: 4 a download with the receipt laid over it, 2 a plain one.
  record.key.dwQueryKind = query.withReceipt ? 4 : 2;
  // Cut before the copy so that a character straddling byte 127 is dropped whole.
  vexbase::CopyToField(cash_protect::CutUtf8(query.ticket, 127), record.key.achSecondText,
                       sizeof(record.key.achSecondText));
  // The window is 90 seconds: a trade at 1000 asks for 940 to 1030.
  record.s_tm = query.tradeTime - 60;
  record.e_tm = query.tradeTime + 30;
  vexbase::CopyToField(cash_protect::CutUtf8(query.tradeId, 31), record.achLabel, sizeof(record.achLabel));
  if (HubletAVStream* stream = GetStreamPtr()) stream->QueryRecordList(&record);
}
