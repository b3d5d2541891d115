/*
 * Builds an .xlsx workbook by letting libxlsxwriter write to a temporary file and then reading
 * that file back as a string. MakeScanWorkbook declares the file object before it opens the
 * workbook, so the file outlives both the writing and the reading, and its destructor removes it
 * on each way out.
 */
#include "routes/scan_workbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace cloudsim {

namespace {

// The workbook writer works on a file: a private temporary one, removed
// once its bytes are read.
class ScanWorkbookFile {
 public:
  ScanWorkbookFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scan_export_XXXXXX").string();
    // mkstemp fills in the XXXXXX in place and creates the file. On failure path_ stays empty,
    // which MakeScanWorkbook answers with an empty string.
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      path_ = pattern;
    }
  }
  ~ScanWorkbookFile() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string MakeScanWorkbook(const std::vector<ScanWorkbookRow>& rows, int64_t created) {
  ScanWorkbookFile file;
  if (file.path().empty()) return {};
  lxw_workbook* workbook = workbook_new(file.path().c_str());
  if (!workbook) return {};
  lxw_doc_properties properties{};
  // Without a creation time the library stamps the current one, and equal rows would give
  // different bytes.
  properties.created = static_cast<time_t>(created);
  workbook_set_properties(workbook, &properties);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "scan statistics");
  const char* headings[] = {"store_id", "store_name", "count"};
  for (lxw_col_t column = 0; column < 3; ++column) worksheet_write_string(sheet, 0, column, headings[column], nullptr);
  lxw_row_t row = 1;
  for (const ScanWorkbookRow& store : rows) {
    worksheet_write_string(sheet, row, 0, store.storeId.c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, store.storeName.c_str(), nullptr);
    worksheet_write_number(sheet, row, 2, store.count, nullptr);
    ++row;
  }
  // Closing writes the file and frees the workbook, so the bytes can be read only after it, and
  // neither workbook nor sheet may be used again.
  if (workbook_close(workbook) != LXW_NO_ERROR) return {};
  std::ifstream in(file.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace cloudsim
