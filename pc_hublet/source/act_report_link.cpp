/*
 * Holds the installed link in an atomic pointer; while that is null, callers get a shared link
 * that does nothing.
 */
#include "act_report_link.h"

#include <atomic>

namespace {

class SilentActReportLink final : public IActReportLink {
 public:
  void ReportLast(bool) override {}
};

SilentActReportLink g_silent;
std::atomic<IActReportLink*> g_link{nullptr};

}  // namespace

IActReportLink& ActReportLink() {
  IActReportLink* link = g_link.load();
  return link ? *link : g_silent;
}

void SetActReportLink(IActReportLink* link) { g_link = link; }
