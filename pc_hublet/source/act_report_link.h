#pragma once
// hublet's calls into its activity reporter, which joins with its own
// module; until then the link sends nothing. Tests install a recording one.
class IActReportLink {
 public:
  virtual ~IActReportLink() = default;
  // The last report of a session; `final` false at process exit.
  virtual void ReportLast(bool final) = 0;
};

IActReportLink& ActReportLink();
// Installs `link` (not owned); nullptr restores the silent link.
void SetActReportLink(IActReportLink* link);
