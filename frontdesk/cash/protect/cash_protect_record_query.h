#pragma once
// The record query of a loss-prevention trade's download: the camera's
// records from a minute before the trade to half a minute after it. Built
// on its own, as the record client's records are not the client's.
#include <cstdint>
#include <string>

struct CashTradeRecordQuery {
  std::string serial;      // the camera's serial
  std::string secondText;  // the device text of the camera, or of its recorder
  uint32_t deviceId = 0;
  uint32_t channel = 0;  // as the record-stream module numbers channels (from 1)
  bool withReceipt = false;
  std::string ticket;   // at most 127 bytes are sent
  std::string tradeId;  // at most 31 bytes are sent
  int64_t tradeTime = 0;
};

// Hands the query to the record-stream module.
void QueryCashTradeRecords(const CashTradeRecordQuery& query);
