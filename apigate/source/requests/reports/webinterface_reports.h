#pragma once
// Activity reports and operation logs of the general family: what the user
// did goes to the service; nothing comes back to the host.
#include <string>
#include <vector>

#include "apigate/sdk_records.h"

class CWebInterface;

inline constexpr int kServiceMarking = 20;
// Reports that could not be sent wait for the next report request, up to
// this many (the oldest beyond it are dropped).
inline constexpr size_t kMaxKeptActReports = 1000;

// "%d-%02d-%02d %02d:%02d:%02d" of the seconds in local time.
std::string ReportTimeText(int32_t seconds);
// The form body "data=[...]" of the activity report; updates the remembered
// login time from login reports with a start time.
std::string BuildReportActBody(const std::vector<SdkActReportItem>& reports);
std::string BuildReportActQuellinBody(const SdkActReportItem& report);

void OnReportAct(CWebInterface& self, void* param1, void* param2);
void OnReportAct_Quellin(CWebInterface& self, void* param1, void* param2);
void OnReportLogOperation(CWebInterface& self, void* param1, void* param2);
