#pragma once
// The scan statistics spreadsheet the export route answers with: a real
// .xlsx workbook, one sheet, a heading row then one row per store (id,
// name, count as a number).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct ScanWorkbookRow {
  std::string storeId;
  std::string storeName;
  double count = 0;
};

// The workbook's bytes, stamped as made at `created` (seconds since 1970),
// so the same statistics give the same bytes; empty when it could not be
// made.
std::string MakeScanWorkbook(const std::vector<ScanWorkbookRow>& rows, int64_t created);

}  // namespace cloudsim
