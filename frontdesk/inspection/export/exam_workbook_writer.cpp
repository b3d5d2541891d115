// The workbook is written with libxlsxwriter into a temporary file beside
// the target and renamed over it only once it is complete, so a failed
// write leaves nothing behind. Pictures and icons are anchored to their
// cells at fixed sizes (points at 96 dots per inch).
#include "inspection/export/exam_workbook_writer.h"

#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "inspection/check_list/check_texts.h"
#include "inspection/export/exam_text_format.h"
#include "inspection/records/record_texts.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Columns 0 to 2 hold title and scores, 3 to 8 pictures, and this last one the remark.
constexpr lxw_col_t kExamLastColumn = 9;  // J
constexpr double kExamRowHeight = 18;
// Equal to the picture height, so a picture fills its row without running into the next.
constexpr double kExamPictureRowHeight = 70;
constexpr double kExamPicturePointsWide = 120;
constexpr double kExamPicturePointsHigh = 70;
constexpr double kExamIconPoints = 18;
constexpr double kExamColumnWidth = 20;
// In bytes. A file of this size or less is not taken for a picture: it is fetched again and left
// out of the sheet.
constexpr uintmax_t kExamSmallestPicture = 256;
constexpr lxw_color_t kExamTitleFill = 0x1794C7;
constexpr lxw_color_t kExamHeaderFill = 0xF5912F;
constexpr lxw_color_t kExamSectionFill = 0xC6EBFB;

std::string ExamUtf8(const std::wstring& text) { return vexbase::WideToUtf8(text); }
std::string ExamLang(const char* key) { return ExamUtf8(LangText(key)); }
template <size_t N>
std::string ExamField(const char (&field)[N]) {
  return vexbase::FieldText(field);
}

// Gives for example "2024/03/07 09:05:02", in local time.
std::string ExamLocalStamp(int32_t seconds) {
  return ExamUtf8(FillExamText(L"%d/%02d/%02d %.2d:%.2d:%.2d", ExamLocalTimeValues(seconds)));
}

std::string ExamReviewerText(const SdkStoreExamDetail& detail) {
  if (detail.nAuditType != 2) return ExamField(detail.achAuditorName);
  std::string text;
  // The level count comes with the record, so it is held within the slots of the name array; zero
  // or less gives an empty text.
  const int levels = std::clamp(detail.nAuditLevel, 0, kExamAuditorSlots);
  for (int i = 0; i < levels; ++i) {
    const std::string name = ExamField(detail.achAuditRealNames[i]);
    // Empty slots are passed over, so "A", "" and "B" give "A-B" once the trailing dash is taken
    // off.
    if (!name.empty()) text += name + "-";
  }
  while (!text.empty() && text.back() == '-') text.pop_back();
  return text;
}

std::string ExamUsersText(const SdkStoreExamDetail& detail) {
  if (detail.lstAssessors.empty()) return ExamLang("STRING_EXAM_USER") + ExamLang("STRING_NO_ASS_USER");
  std::string names;
  for (const SdkUserInfo& user : detail.lstAssessors) {
    if (!names.empty()) names += ",";
    names += ExamField(user.achRealName);
  }
  return ExamLang("STRING_EXAM_USER") + names;
}

// Passed judged items of a judged inspection from its percentage of the
// valid items: the nearest whole count, since the single-precision
// percentage is rarely exact (2 of 3 is 66.666672).
int ExamPassedFromPercent(const SdkStoreExamInfo& record) {
  // Truncating would lose a pass: 1 of 3 arrives as about 33.333332, which makes 0.99999996 and
  // must become 1.
  return static_cast<int>(std::lround(double(record.fScore) * record.fTotalScore / 100));
}

// Writes one sheet from top to bottom. row_ is the cursor that the blocks share: each writes at it
// and then moves it on, so their call order is the layout. The record, detail and sources are held
// by reference and must outlive the object, which serves a single Write.
class ExamSheetWriter {
 public:
  ExamSheetWriter(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const ExamWorkbookSources& sources,
                  bool typed)
      : record_(record), detail_(detail), sources_(sources), typed_(typed) {}

  bool Write(const std::string& file) {
    workbook_ = workbook_new(file.c_str());
    if (!workbook_) return false;
    sheet_ = workbook_add_worksheet(workbook_, ExamLang("STRING_ELAV_INFO_AEP").c_str());
    // libxlsxwriter refuses sheet names that are too long or hold certain characters; a null name
    // makes it choose its own default.
    if (!sheet_) sheet_ = workbook_add_worksheet(workbook_, nullptr);
    // Must precede the blocks, which all pass these formats to the cells they write.
    MakeFormats();
    HeadBlock();
    if (typed_)
      TypedHead();
    else
      PlainHead();
    for (const SdkExamCategory& category : detail_.lstCategories) Section(category);
    TotalRow();
    worksheet_set_column(sheet_, 0, kExamLastColumn, kExamColumnWidth, base_);
    // Closing produces the file and frees the workbook with its sheet and formats, so none of
    // those pointers may be used afterwards. It runs even when ok_ is already false. Picture files
    // are read again here and must still exist.
    const bool closed = workbook_close(workbook_) == LXW_NO_ERROR;
    return ok_ && closed;
  }

 private:
  // LXW_COLOR_UNSET leaves the cell without a fill. The workbook owns the format.
  lxw_format* Format(lxw_color_t fill, bool wrap) {
    lxw_format* format = workbook_add_format(workbook_);
    format_set_align(format, LXW_ALIGN_LEFT);
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (fill != LXW_COLOR_UNSET) {
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_bg_color(format, fill);
    }
    if (wrap) format_set_text_wrap(format);
    return format;
  }
  void MakeFormats() {
    base_ = Format(LXW_COLOR_UNSET, false);
    wrap_ = Format(LXW_COLOR_UNSET, true);
    title_ = Format(kExamTitleFill, false);
    header_ = Format(kExamHeaderFill, false);
    section_ = Format(kExamSectionFill, false);
  }

  void Text(lxw_col_t column, const std::string& text, lxw_format* format) {
    worksheet_write_string(sheet_, row_, column, text.c_str(), format);
  }
  // `last` must be at least 1, because libxlsxwriter rejects a merge of a single cell.
  void Merged(lxw_col_t last, const std::string& text, lxw_format* format) {
    worksheet_merge_range(sheet_, row_, 0, row_, last, text.c_str(), format);
  }
  // Call this before writing the row's texts: a later write to a cell replaces the earlier one, so
  // the blanks would erase them.
  void FillRow(lxw_format* format) {
    for (lxw_col_t column = 0; column <= kExamLastColumn; ++column) worksheet_write_blank(sheet_, row_, column, format);
  }
  // Acts on the current row, so it has to come before row_ moves on; a second call for the same
  // row replaces the first height.
  void Height(double points) { worksheet_set_row(sheet_, row_, points, nullptr); }
  void HeadLine(const std::string& text) {
    Merged(1, text, base_);
    ++row_;
  }

  void HeadBlock() {
    Merged(kExamLastColumn, ExamLang("STRING_ELAV_INFO_AEP"), title_);
    Height(kExamRowHeight);
    ++row_;
    HeadLine(ExamLang("STRING_EXAM_TASK_COG") + ExamField(detail_.achMissionTitle));
    HeadLine(ExamLang("STRING_EXAM_FORM") +
             (detail_.nPlatform == 2 ? std::string("APP") : ExamLang("STRING_EXAM_FROM_PC")));
    HeadLine(ExamLang("STRING_EXAM_REVIEWER_COG") + ExamReviewerText(detail_));
    HeadLine(ExamLang("STRING_STORE_NAME_AEP") + ExamField(record_.achStoreName));
    HeadLine(ExamLang("STRING_STORE_CODE_AEP") + " " + ExamField(record_.achStoreCode));
    HeadLine(ExamLang("STRING_CREATE_TIME_AEP") + " " + ExamLocalStamp(record_.nStartExamine) + "-" +
             ExamLocalStamp(record_.nEndExamine));
  }

  std::string Labelled(const char* key, int value) { return ExamLang(key) + " " + std::to_string(value); }

  void PlainHead() {
    // Stays empty for any other type, and the line is still written, so the rows below keep their
    // places.
    std::string result;
    const std::string score = ExamLang("STRING_EVA_RES_AEP") + " " + ExamUtf8(TwoDecimals(record_.fScore));
    if (record_.nType == 0 || record_.nType == 2) result = score;
    if (record_.nType == 1) result = score + "%";
    HeadLine(result);
    HeadLine(Labelled("STRING_ELAV_ITEM_AEP", record_.nItemCount));
    HeadLine(Labelled("STRING_SNAP_ITEM_AEP", record_.nPicItemCount));
    if (record_.nType == 1) {
      Height(kExamRowHeight);
      // Here nFullMark serves as the number of valid items: 10 items with a value of 8 leave 2
      // invalid.
      HeadLine(Labelled("STRING_INVALID_ITEM_COG", record_.nItemCount - record_.nFullMark));
    }
    // A judged inspection gets no heading over column 1, since its item titles are merged across
    // columns 0 and 1.
    TemplateUsersHeader(record_.nType == 1 ? std::string() : ExamLang("STRING_SCORES_AEP"));
  }

  void TypedHead() {
    HeadLine(ExamLang("STRING_EVA_RES_AEP") + " " + ExamUtf8(TypedScoreSummary(detail_)));
    HeadLine(Labelled("STRING_ELAV_ITEM_AEP", record_.nItemCount));
    HeadLine(Labelled("STRING_SNAP_ITEM_AEP", record_.nPicItemCount));
    HeadLine(Labelled("STRING_INVALID_ITEM_COG", record_.nIgnoreItemCount));
    TemplateUsersHeader(ExamLang("STRING_SCORES_AEP"));
  }

  void TemplateUsersHeader(const std::string& scoresHeading) {
    Merged(kExamLastColumn, ExamLang("STRING_EVA_TEM_AEP") + ExamField(record_.achTitle), base_);
    ++row_;
    Merged(kExamLastColumn, ExamUsersText(detail_), base_);
    ++row_;
    // The fill colours the whole row first, including columns 4 to 8, which get no heading of
    // their own.
    FillRow(header_);
    Text(0, ExamLang("STRING_ELAV_CONTENT_AEP"), header_);
    Text(1, scoresHeading, header_);
    Text(2, ExamLang("STRING_SCORE_AEP"), header_);
    Text(3, ExamLang("STRING_PIC_AEP"), header_);
    Text(kExamLastColumn, ExamLang("STRING_DEC_AEP"), header_);
    ++row_;
  }

  void Section(const SdkExamCategory& category) {
    Merged(kExamLastColumn, ExamField(category.achTitle), section_);
    Height(kExamRowHeight);
    ++row_;
    for (const SdkExamResultItem& item : category.lstItems) Item(item);
  }

  // An untyped inspection decides by the record's type, so its items are all alike; a typed one
  // decides item by item and can mix scored and judged rows.
  bool ScoredItem(const SdkExamResultItem& item) const {
    if (!typed_) return record_.nType == 0 || record_.nType == 2;
    return item.nItemType >= 2 && item.nItemType <= 5;
  }
  bool JudgedItem(const SdkExamResultItem& item) const {
    return typed_ ? item.nItemType == 6 : record_.nType == 1;
  }

  // Starts with the plain row height and raises it once a picture entry with a file name turns up.
  // An item that is neither judged nor scored gets its title, pictures and remark only.
  void Item(const SdkExamResultItem& item) {
    Height(kExamRowHeight);
    if (JudgedItem(item)) {
      Merged(1, ExamField(item.achTitle), base_);
      JudgementIcon(item);
    } else {
      Text(0, ExamField(item.achTitle), base_);
    }
    if (ScoredItem(item)) {
      Text(1, ExamUtf8(TwoDecimals(item.fTotalScore)), base_);
      Text(2, item.nIgnore == 1 ? std::string("--") : ExamUtf8(TwoDecimals(item.fScore)), base_);
    }
    int index = 0;
    for (const SdkExamItemPicture& picture : item.lstPictures) {
      if (ExamField(picture.achFileName).empty()) {
        // An entry without a file name still uses up its column, so the later pictures keep their
        // positions.
        ++index;
        continue;
      }
      Height(kExamPictureRowHeight);
      // The first six entries get columns 3 to 8. Further ones share column 8, so that the remark
      // column stays free: index 7 also lands in 8.
      Picture(picture, static_cast<lxw_col_t>(3 + std::min(index, 5)));
      ++index;
    }
    Text(kExamLastColumn, ExamField(item.achRemark), base_);
    ++row_;
  }

  // Ignored is tested first and hides the score. Only exactly 0 and 1 have an icon; a score of 0.5
  // leaves the cell empty.
  void JudgementIcon(const SdkExamResultItem& item) {
    const char* icon = nullptr;
    if (item.nIgnore == 1)
      icon = "BTN_INVALID_EXCEL.png";
    else if (item.fScore == 0)
      icon = "BTN_NO.png";
    else if (item.fScore == 1)
      icon = "BTN_YES.png";
    // A missing icon fails the whole workbook, unlike a missing picture, which only leaves its
    // cell empty.
    if (icon && !Image(2, sources_.iconFolder + icon, kExamIconPoints, kExamIconPoints)) ok_ = false;
  }

  // The pointer leads into detail_; when several videos name the same picture, the first one wins.
  const SdkExamVideo* VideoOf(int64_t pictureId) const {
    for (const SdkExamVideo& video : detail_.lstVideos)
      if (video.nExaminePicId == pictureId) return &video;
    return nullptr;
  }

  // A video is written as its address in wrapped text. The video list is asked first, then the
  // picture's own address, and only what neither claims is fetched and inserted as an image.
  void Picture(const SdkExamItemPicture& picture, lxw_col_t column) {
    const std::string url = ExamField(picture.achUrl);
    if (const SdkExamVideo* video = VideoOf(picture.nExaminePicId)) {
      Text(column, ExamField(video->achUrl), wrap_);
      return;
    }
    if (IsVideoAddress(url)) {
      Text(column, url, wrap_);
      return;
    }
    const std::string file = ExamPictureFile(sources_.pictureFolder, picture.achFileName);
    // The result is not looked at: the file on disk decides below, so a copy from an earlier
    // export still serves when the download fails.
    if (sources_.download && !url.empty()) sources_.download(url, file);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size <= kExamSmallestPicture) return;
    // An image the library cannot insert is passed over, and the rest of the sheet is still
    // written.
    Image(column, file, kExamPicturePointsWide, kExamPicturePointsHigh);
  }

  // The insert call returns only a status, so the new image is found as the tail of the sheet's
  // own list. This relies on libxlsxwriter's internal structures and on its appending at the end.
  lxw_object_properties* LastImage() const {
    lxw_object_properties* last = nullptr;
    if (!sheet_->image_props) return nullptr;
    for (lxw_object_properties* at = sheet_->image_props->stqh_first; at; at = at->list_pointers.stqe_next) last = at;
    return last;
  }

  // Anchors the image to the cell of this row and scales it to the size in
  // points, whatever its pixel size and resolution.
  bool Image(lxw_col_t column, const std::string& file, double widthPoints, double heightPoints) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    lxw_image_options options{};
    // Neutral for now: the pixel size that the real scale depends on is known only after the
    // library has read the file.
    options.x_scale = 1;
    options.y_scale = 1;
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    if (worksheet_insert_image_opt(sheet_, row_, column, file.c_str(), &options) != LXW_NO_ERROR) return false;
    lxw_object_properties* image = LastImage();
    // A zero width or height would make the scale below divide by zero.
    if (!image || image->width <= 0 || image->height <= 0) return false;
    const double xDpi = image->x_dpi > 0 ? image->x_dpi : 96;
    const double yDpi = image->y_dpi > 0 ? image->y_dpi : 96;
    // Points to pixels at 96 dpi; the writer divides by the file's own dpi.
    image->x_scale = widthPoints * 96.0 / 72.0 / (image->width * 96.0 / xDpi);
    // For a height of 70 points the goal is 93.3 pixels. An image 280 pixels high at 96 dpi gets a
    // scale of 0.333; at 192 dpi it counts as 140 pixels and gets 0.667. The change takes effect
    // because the library places images only when the workbook is closed.
    image->y_scale = heightPoints * 96.0 / 72.0 / (image->height * 96.0 / yDpi);
    return true;
  }

  void TotalRow() {
    FillRow(section_);
    Text(0, ExamLang("STRING_SCORE_COUNT_OKG"), section_);
    if (typed_) {
      Text(1, ExamUtf8(TypedScoreSummary(detail_)), section_);
    } else if (record_.nType == 0 || record_.nType == 2) {
      Text(1, ExamUtf8(TwoDecimals(record_.fTotalScore)), section_);
      Text(2, ExamUtf8(TwoDecimals(record_.fScore)), section_);
    } else if (record_.nType == 1) {
      // Passed items, a backslash, then the valid items, as in "2\3"; the percentage follows in
      // the next column.
      Text(1, std::to_string(ExamPassedFromPercent(record_)) + "\\" + std::to_string(record_.nFullMark), section_);
      Text(2, ExamUtf8(TwoDecimals(record_.fScore)) + "%", section_);
    }
    ++row_;
  }

  const SdkStoreExamInfo& record_;
  const SdkStoreExamDetail& detail_;
  const ExamWorkbookSources& sources_;
  const bool typed_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* base_ = nullptr;
  lxw_format* wrap_ = nullptr;
  lxw_format* title_ = nullptr;
  lxw_format* header_ = nullptr;
  lxw_format* section_ = nullptr;
  lxw_row_t row_ = 0;
  // Cleared only by a judgement icon that could not be placed; Write then reports failure although
  // the file was produced.
  bool ok_ = true;
};

bool WriteExamSheet(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                    const ExamWorkbookSources& sources, bool typed) {
  const std::filesystem::path target(vexbase::WideToUtf8(path));
  // Catches an empty path and one that ends in a slash, where there is no file name to build on.
  if (target.filename().empty()) return false;
  // Placed in the target's folder so the rename stays within one file system. The process id keeps
  // two processes that export the same report from writing into one partial file.
  const std::filesystem::path partial =
      target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) + ".part");
  std::error_code error;
  const bool written = ExamSheetWriter(record, detail, sources, typed).Write(partial.string());
  if (written) std::filesystem::rename(partial, target, error);
  if (!written || error) std::filesystem::remove(partial, error);
  return written && !error;
}

}  // namespace

bool DownloadExamPicture(const std::string& url, const std::string& file) {
  HubletMain* main = GetMainPtr();
  // Only a return of 1 counts as success; without a main object nothing is fetched.
  return main && main->DownloadPic(url.c_str(), file.c_str()) == 1;
}

ExamWorkbookSources DefaultExamWorkbookSources() {
  ExamWorkbookSources sources;
  // The icon names are appended directly, so the folder has to end with its separator.
  sources.iconFolder = vexbase::ProgramFolder() + "ResCfg/";
  sources.pictureFolder = CKeepPicUI::PictureFolder();
  sources.download = [](const std::string& url, const std::string& file) {
    std::error_code error;
    // On an error file_size returns the largest possible value, which would pass the size test;
    // the error check is what sends a missing file to the download.
    if (std::filesystem::file_size(file, error) > kExamSmallestPicture && !error) return true;
    return DownloadExamPicture(url, file);
  };
  return sources;
}

// A null or empty name gives an empty path. No separator is added, so `folder` must end with one.
// The service's name goes through MakeSafeComponent first and is not used as received.
std::string ExamPictureFile(const std::string& folder, const char* serviceFileName) {
  const std::string name = serviceFileName ? std::string(serviceFileName) : std::string();
  if (name.empty()) return {};
  return folder + vexbase::MakeSafeComponent(name);
}

bool WriteExamWorkbook(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                       const ExamWorkbookSources& sources) {
  // Value type 3 marks an inspection whose items each carry their own kind; it gets the typed
  // layout.
  if (detail.nValueType == 3) return WriteTypedExamWorkbook(record, detail, path, sources);
  return WriteExamSheet(record, detail, path, sources, false);
}

// Uses the typed layout without looking at the value type, so a direct caller must have made that
// choice.
bool WriteTypedExamWorkbook(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                            const ExamWorkbookSources& sources) {
  return WriteExamSheet(record, detail, path, sources, true);
}

}  // namespace inspection
