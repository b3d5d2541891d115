#pragma once
// hublet's calls into its activity reporter. By default they go to the
// process-wide CActReport; tests install a recording link.
class IActReportLink {
 public:
  virtual ~IActReportLink() = default;
  // true: reporting becomes active; false: the last report of the process.
  virtual void ReportLast(bool start) = 0;
};

IActReportLink& ActReportLink();
// Installs `link` (not owned); nullptr restores the reporter's own link.
void SetActReportLink(IActReportLink* link);
