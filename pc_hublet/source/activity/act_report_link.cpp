/*
 * Hands out the installed link or, while there is none, one that looks up the process-wide
 * reporter on each call, creating it if needed.
 */
#include "activity/act_report_link.h"

#include <atomic>

#include "activity/act_report.h"

namespace {

class ReporterLink final : public IActReportLink {
 public:
  void ReportLast(bool start) override { CActReport::GetInstance()->ReportLast(start); }
};

ReporterLink g_reporter;
std::atomic<IActReportLink*> g_actReportLink{nullptr};

}  // namespace

IActReportLink& ActReportLink() {
  IActReportLink* link = g_actReportLink.load();
  return link ? *link : g_reporter;
}

void SetActReportLink(IActReportLink* link) { g_actReportLink = link; }
