#pragma once
// What the alarm-message requests share: the URLs of the message list and
// of a state change, and the parsers of their answers. The option performs
// no transfer.
#include <string>
#include <vector>

#include "apigate/alarm_records.h"

class AlarmPlanOption {
 public:
  AlarmPlanOption();

  void BuildQueryAlarmUrl(std::string* out, const SdkAlarmInfoParam* query) const;
  void BuildModifyAlarmUrl(std::string* out, const std::string& id, int status) const;
  // -1 for an answer that is no JSON object (or has members of the wrong
  // kind), else "code"; messages are appended only for code 0.
  int ParseQueryAlarmResponse(const std::string& answer);
  // -1 for no JSON object, else "code"; a non-zero code puts "msg" into *msg.
  static int ParseModifyAlarmResponse(const std::string& answer, std::string* msg);

  std::vector<SdkAlarmInfoItem> items;

 private:
  SdkAlarmInfoParam query_;
};
