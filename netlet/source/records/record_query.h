#pragma once
// The answer to a record query (query_record_ack): its files as segments,
// sorted by end time; for the merged query kinds (2 and 4) one segment
// clipped to the asked range with its size scaled to what is left.
#include <cstdint>
#include <string>
#include <vector>

#include "netlet/netlet.h"

namespace netlet {

struct QueryAnswer {
  uint32_t code = 0;     // 0, or the NetResult code of the failure
  std::string text;      // the server's reason, or what was wrong
  std::vector<RecordSegment> segments;  // kind 0: every file; 2 and 4: one merged segment
};

// `text` is the answer's frame text (empty when it carried none);
// `sessionKey` names the device in the ids of kind-0 segments.
QueryAnswer ReadQueryAnswer(const std::string& text, const RecordQueryParam& query, const ServerKey& sessionKey);

}  // namespace netlet
