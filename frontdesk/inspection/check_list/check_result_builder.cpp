// The check list turned into result records: one group record per group
// row, one item record per item row with its pictures, and the videos and
// counters of the check. Every value is read from the row controls.
#include <vexor/base/text.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include <hublet/hublet.h>
#include <hublet/hublet_login.h>

#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

namespace {

using DirectUICore::Node;

// UTF-8 into a fixed field, cut to one byte less than the field at a
// character boundary.
template <size_t N>
void PutResultText(char (&field)[N], const std::string& text) {
  // The cut starts at N - 1 and moves back while the first dropped byte is a UTF-8 continuation
  // byte. With an 8-byte field and a three-byte character at bytes 5 to 7 of a longer text, length
  // goes 7, 6, 5 and the whole character is left out.
  size_t length = std::min(text.size(), N - 1);
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  // Zeroing the whole field first supplies the terminator, since at most N - 1 bytes are copied,
  // and leaves no stale bytes behind a short text.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), length);
}

// The wide text is converted before it is cut, so the field's limit is counted in UTF-8 bytes and
// not in wide characters.
template <size_t N>
void PutResultText(char (&field)[N], const std::wstring& text) {
  PutResultText(field, vexbase::WideToUtf8(text));
}

// The leading decimal fraction of a text; 0 when it begins otherwise.
float ResultNumber(const std::wstring& text) { return static_cast<float>(std::wcstod(text.c_str(), nullptr)); }

// A missing control reads like an empty one. A caller that must tell the two apart tests
// RowControl first, as FillScoreFields does with the score box.
std::wstring ResultControlText(const Node* row, const wchar_t* name) {
  const auto* control = RowControl(row, name);
  return control ? std::wstring(control->GetText()) : std::wstring();
}

std::wstring ResultUserData(const Node* row, const wchar_t* name) {
  const auto* control = RowControl(row, name);
  return control ? std::wstring(control->GetUserData()) : std::wstring();
}

// A missing control gives 0, which can't be told from a tag that is really 0.
uint64_t ResultTag(const Node* row, const wchar_t* name, int index = 0) {
  auto* control = RowControl(row, name);
  return control ? control->GetTagAt(index) : 0;
}

// Both separators are accepted. A path that ends in one gives an empty name, which NamePicture
// then replaces with a new one.
std::string ResultFileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The state of one build: the user who names pictures and the counters.
struct ResultBuildState {
  // Stays 0 when nobody is logged in; the build still runs and new picture names then carry 0 as
  // the user.
  int userId = 0;
  int items = 0;
  // Raised just for pass/fail rows marked invalid. An ignored score row is excluded from the score
  // but does not lower the valid item count.
  int invalid = 0;
  // Counts the pictures kept so far across the whole check, not per row. It is also the number
  // inside new file names, so it must be raised after a picture is named.
  int pictures = 0;
};

// A kept name when it is one of ours (holds "pc_" and no "#"), else a
// new one from the user, the picture's number in the check and the time.
void NamePicture(ResultBuildState& state, const std::string& localPath, ExamResultItem& item,
                 ExamResultPicture& picture) {
  const std::string name = ResultFileNameOf(localPath);
  if (name.find("pc_") == std::string::npos || name.find('#') != std::string::npos) {
    char made[64];
    // User 7 with two pictures already kept gets "pc_7_2_" followed by the seconds and ".jpg". The
    // running number keeps kept pictures apart when several are named within the same second. The
    // longest possible name has 41 characters, so the buffer does not cut it.
    std::snprintf(made, sizeof(made), "pc_%d_%d_%u.jpg", state.userId, state.pictures,
                  static_cast<uint32_t>(std::time(nullptr)));
    PutResultText(picture.fileName, std::string(made));
    PutResultText(item.fileName, std::string(made));
    return;
  }
  PutResultText(item.fileName, name);
  PutResultText(picture.fileName, name);
}

// Adds a picture record for each slot that passes the tests below, while the picture fields of the
// item itself are overwritten slot by slot and end up describing the last one that qualified.
void CollectRowPictures(ResultBuildState& state, const Node* row, ExamResultItem& item, ExamResultDetail& detail) {
  for (int slot = 1; slot <= CWidgetCheckItem::kPictureSlots; ++slot) {
    auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + std::to_wstring(slot)).c_str());
    if (!tile) continue;
    const std::string local = vexbase::WideToUtf8(tile->GetUserData());
    const std::string url = tile->GetUrl();
    std::error_code error;
    // The error_code overload makes a failed lookup count as absent instead of throwing. The file
    // name test turns away a path ending in a separator, which could otherwise pass as an existing
    // folder.
    const bool localHeld = !local.empty() && std::filesystem::exists(local, error) && PathHasFileName(tile->GetUserData());
    if (localHeld || !url.empty()) {
      ExamResultPicture picture;
      item.pictureOwnerId = tile->GetOwnerId();
      item.pictureKind = tile->GetPictureKind();
      picture.pictureOwnerId = tile->GetOwnerId();
      picture.pictureKind = tile->GetPictureKind();
      picture.channel = tile->GetChannel();
      picture.takenAt = static_cast<int32_t>(tile->GetTakenAt());
      PutResultText(item.localPath, local);
      PutResultText(picture.localPath, local);
      PutResultText(picture.url, url);
      NamePicture(state, local, item, picture);
      // A picture with an address is kept without opening its local file, so no file size is set
      // for it. One without an address must open, because its size is taken from the file.
      if (!url.empty()) {
        picture.pictureId = static_cast<int64_t>(tile->GetTag());
        ++state.pictures;
        item.pictures.push_back(picture);
      } else if (std::ifstream file{local, std::ios::binary | std::ios::ate}) {
        // The stream was opened at its end, so the read position is the file size in bytes.
        const auto size = static_cast<int32_t>(file.tellg());
        item.fileSize = size;
        picture.fileSize = size;
        ++state.pictures;
        item.pictures.push_back(picture);
      }
    }
    const std::wstring video = tile->GetFilePath();
    // Tested apart from the picture: a tile that holds a video and no usable picture still yields
    // a video record.
    if (!video.empty()) {
      ExamResultVideo record;
      record.tileTag = static_cast<int64_t>(tile->GetTag());
      PutResultText(record.videoPath, video);
      detail.videos.push_back(record);
    }
    // Runs for empty tiles too, so the value comes from the highest slot that has a tile control,
    // whether or not it holds a picture.
    item.lastTileTag = static_cast<int64_t>(tile->GetTag());
  }
}

// An empty score box gives unscored 1 and score 0, while "7.50" gives unscored 0 and score 7.5.
// This keeps a typed zero apart from a missing answer. Without a score box both fields keep the
// values they had.
void FillScoreFields(const Node* row, ExamResultItem& item) {
  item.totalScore = ResultNumber(ResultControlText(row, L"LblExamTotalScore"));
  if (RowControl(row, L"EditExamScore")) {
    const std::wstring score = ResultControlText(row, L"EditExamScore");
    item.unscored = score.empty() ? 1 : 0;
    item.score = ResultNumber(score);
  }
  item.passed = 0;
}

void FillPassFailFields(ResultBuildState& state, const Node* row, ExamResultItem& item) {
  if (IsRowOptionSelected(row, L"BtnInvalid")) {
    item.excluded = 1;
    ++state.invalid;
  }
  const bool eligible = IsRowOptionSelected(row, L"BtnEligible");
  // Without this button the score is left untouched; with it, the score is 1 for eligible and 0
  // for anything else, including a row with no answer.
  if (RowControl(row, L"BtnEligible")) {
    if (eligible) {
      item.score = 1.0f;
    } else {
      item.score = 0.0f;
      item.passed = 0;
    }
  }
  // A missing option reads as not selected, so a row that has none of the three choices is
  // recorded as unscored as well.
  if (!IsRowOptionSelected(row, L"BtnInvalid") && !eligible && !IsRowOptionSelected(row, L"BtnIneligible")) {
    item.unscored = 1;
  }
}

// What every kind shares: name, item id, batch tag, pictures, remark,
// appointees and the row's tag.
void FillCommonFields(ResultBuildState& state, const Node* row, ExamResultItem& item, ExamResultDetail& detail) {
  // The name is taken from the label's user data, not from the text it displays.
  PutResultText(item.itemName, ResultUserData(row, L"LblExamItemName"));
  item.itemId = static_cast<int32_t>(ResultTag(row, L"BtnRelateEvent"));
  item.batchTag = static_cast<int32_t>(ResultTag(row, L"ckBatchAssign", 1));
  CollectRowPictures(state, row, item, detail);
  PutResultText(item.remark, ResultControlText(row, L"EditRemark"));
  item.appointeeIds = vexbase::WideToUtf8(ResultUserData(row, L"LblAppointeeName"));
  item.secondAppointeeIds = vexbase::WideToUtf8(ResultUserData(row, L"LblAppointeeName2"));
  // The tag sits on the row element itself, so the row must have a list element here; the
  // RowControl helpers would tolerate a missing one.
  item.rowTag = static_cast<int32_t>(row->data().listElement->GetTagAt(1));
}

// In the classic kinds the kind of the whole check decides which result fields are read, not the
// row.
ExamResultItem BuildClassicItem(ResultBuildState& state, const Node* row, int kind, ExamResultDetail& detail) {
  ExamResultItem item;
  if (IsScoreRow(row) && IsRowIgnored(row)) item.excluded = 1;
  // An event is asked for when the box is ticked, the row has an ignore box and that box is not
  // ticked. Mixed rows need just the ticked event box.
  if (IsRowOptionSelected(row, L"BtnCreateEvent") && RowControl(row, L"BtnIgnoreItem") && !IsRowIgnored(row)) {
    item.createEvent = 1;
  }
  FillCommonFields(state, row, item, detail);
  item.checkKind = kind;
  if (kind == kCheckScored || kind == kCheckTaboo) {
    FillScoreFields(row, item);
  } else {
    FillPassFailFields(state, row, item);
  }
  return item;
}

// In a mixed check each row decides for itself: one whose score area carries tag 1 is read as
// scored, any other as pass/fail.
ExamResultItem BuildMixedItem(ResultBuildState& state, const Node* row, int kind, ExamResultDetail& detail) {
  ExamResultItem item;
  FillCommonFields(state, row, item, detail);
  item.checkKind = kind;
  item.itemType = static_cast<int32_t>(ResultTag(row, L"lyItemType", 1));
  if (IsScoreRow(row)) {
    FillScoreFields(row, item);
    if (IsRowIgnored(row)) item.excluded = 1;
  } else {
    FillPassFailFields(state, row, item);
  }
  if (IsRowOptionSelected(row, L"BtnCreateEvent")) item.createEvent = 1;
  return item;
}

}  // namespace

// A negative kind is refused before the record or the detail is touched.
bool CWidgetCheckItem::BuildExamResult(StoreExamRecord& record, ExamResultDetail& detail, int kind) {
  if (kind < 0) return false;
  if (kind == kCheckMixed) return BuildMixedCheckRecords(record, detail, kind);
  return BuildResultRecords(record, detail, kind, false);
}

bool CWidgetCheckItem::BuildMixedCheckRecords(StoreExamRecord& record, ExamResultDetail& detail, int kind) {
  return BuildResultRecords(record, detail, kind, true);
}

// Groups and videos are appended to the detail and nothing is cleared, so a caller that wants this
// check alone must pass an empty detail. Each group is moved in after its rows, which keeps the
// order of the list.
bool CWidgetCheckItem::BuildResultRecords(StoreExamRecord& record, ExamResultDetail& detail, int kind, bool mixed) {
  ResultBuildState state;
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  if (user) state.userId = user->dwUserId;
  for (Node* group : GroupRows()) {
    ExamResultGroup result;
    PutResultText(result.name, group->data().text);
    for (int i = 0; i < group->num_children(); ++i) {
      const Node* row = group->child(i);
      // The end row shows the group's figures and is no item, so it must not enter the item count.
      if (IsEndRow(row)) continue;
      ++state.items;
      ExamResultItem item =
          mixed ? BuildMixedItem(state, row, kind, detail) : BuildClassicItem(state, row, kind, detail);
      // Done after the item is built, because the score may be read before or after the exclusion
      // is known. An ignored row with 8.00 in its box is stored with score 0.
      if (item.excluded == 1) item.score = 0;
      result.items.push_back(std::move(item));
    }
    detail.groups.push_back(std::move(result));
  }
  record.itemCount = state.items;
  // With 10 item rows of which 2 are marked invalid this gives 8; ignored score rows remain
  // counted.
  record.validItemCount = state.items - state.invalid;
  record.pictureCount = state.pictures;
  record.pictureState = HasFailedItemWithEvidence(nullptr) ? 1 : 2;
  return true;
}

}  // namespace inspection
