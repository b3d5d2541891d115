#pragma once
// The texts the online check's filters give its list requests: comma-joined
// ids of the chosen creators, stores and auditors, the chosen audit status
// and template ids, and the date-time range. Empty text: not filtered.
#include <string>

struct ExamFilterTexts {
  std::string creatorIds;
  std::string storeIds;
  std::string auditorIds;
  std::string auditStatus;
  std::string templateIds;
  std::string startTime;
  std::string endTime;
};
