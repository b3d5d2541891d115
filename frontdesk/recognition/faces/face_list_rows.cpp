/*
 * Turns service arrival records into list rows and works out page numbers for lists that show
 * them. A row is filled by looking up its controls by name under the row itself, and its picture
 * then loads through the shared picture queue, which is why emptying a list has to deal with that
 * queue first. The pager keeps pointers to its controls but no page or total, so callers pass both
 * in and do the fetching themselves.
 */
#include "recognition/faces/face_list_rows.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <cwchar>

#include "cash/protect/cash_protect_rules.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

// Takes the size separately, so callers must apply sizeof to the record's own array; on a plain
// pointer it would give the pointer's size.
std::wstring FaceArrivalField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

// The count is hidden only when the hublet is there and its setting is 1; without a hublet the
// number is shown.
std::wstring FaceArrivalCountText(int count) {
  HubletMain* main = GetMainPtr();
  if (main && main->GetFacePrivacySetting(1) == 1) return L"--";
  return LangFormat("STRING_COUNT_FORMAT_FL", count);
}

// Adding 19 before dividing rounds up: 41 arrivals give 60 / 20 = 3 pages, 40 give 59 / 20 = 2.
int FaceListPageCount(int total) { return total <= 0 ? 0 : (total + kFaceListPageSize - 1) / kFaceListPageSize; }

void FillFaceArrivalRow(DirectUICore::CPaintManagerUI& manager, DirectUICore::CControlUI* row,
                        const SdkFaceListItem& item) {
  if (!row) return;
  auto in = [&](const wchar_t* name) { return manager.FindSubControlByName(row, name); };
  const std::wstring id = FaceArrivalField(item.id, sizeof(item.id));
  const std::wstring user = FaceArrivalField(item.user_id, sizeof(item.user_id));
  row->SetUserData(id);
  if (DirectUICore::CControlUI* index = in(L"LbIndex")) index->SetText(user);
  if (auto* tile = dynamic_cast<CBlackPicUI*>(in(L"blackPic"))) {
    // Address and id are set before the tile is queued, so the download has both when it starts.
    tile->SetUrl(vexbase::FieldText(item.arrive_imgurl, sizeof(item.arrive_imgurl)));
    tile->SetPictureId(vexbase::FieldText(item.id, sizeof(item.id)));
    tile->QueueDownload();
  }
  if (DirectUICore::CControlUI* sex = in(L"lbSex"))
    sex->SetText(LangText(item.sex == 1 ? "STRING_SEX_MAN" : "STRING_SEX_WOMAN"));
  if (DirectUICore::CControlUI* mark = in(L"lbPassports")) mark->SetText(FaceArrivalField(item.mark, sizeof(item.mark)));
  // This button carries the customer's id, unlike the row and the video button, which carry the
  // arrival's; a click handler must not mix them up.
  if (DirectUICore::CControlUI* count = in(L"btnBlackCount")) {
    count->SetText(FaceArrivalCountText(item.arrive_num));
    count->SetUserData(user);
  }
  if (DirectUICore::CControlUI* time = in(L"LbBlackTime"))
    time->SetText(FaceArrivalField(item.arrive_time, sizeof(item.arrive_time)));
  const std::pair<const wchar_t*, std::wstring> named[] = {
      {L"LbStoreName", FaceArrivalField(item.group_name, sizeof(item.group_name))},
      {L"LbIpcName", FaceArrivalField(item.alias, sizeof(item.alias))}};
  for (const auto& [name, text] : named) {
    if (DirectUICore::CControlUI* label = in(name)) {
      label->SetText(text);
      label->SetToolTip(text);
    }
  }
  if (DirectUICore::CControlUI* video = in(L"btnLookVideo")) video->SetUserData(id);
}

// The queue is given tile pointers, so the tiles are taken out while the rows still exist; after
// RemoveAll they could no longer be found through the list.
void EmptyFaceArrivalList(DirectUICore::CPaintManagerUI& manager, DirectUICore::CListUI* list) {
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (auto* tile = dynamic_cast<CDownLoadPicUI*>(manager.FindSubControlByName(list->GetItemAt(i), L"blackPic")))
      PicLoadQueue::Get().Remove(tile);
  }
  list->RemoveAll();
}

FaceListPager::FaceListPager(DirectUICore::CPaintManagerUI& manager, DirectUICore::CControlUI* root) {
  auto find = [&](const wchar_t* name) { return manager.FindSubControlByName(root, name); };
  edit_ = find(L"edBlackNum");
  total_ = find(L"lbBlackTotalPage");
  begin_ = find(L"btnBlackBegin");
  previous_ = find(L"btnBlackPre");
  next_ = find(L"btnBlackNext");
  end_ = find(L"btnBlackEnd");
}

void FaceListPager::ShowPage(int page) {
  if (edit_) edit_->SetText(std::to_wstring(page));
}

void FaceListPager::Set(int pages, int page) {
  ShowPage(page);
  if (total_) total_->SetText(pages == 0 ? std::wstring() : std::to_wstring(pages));
  const cash_protect::PagerButtons on = cash_protect::PagerEnables(page, pages);
  if (begin_) begin_->SetEnabled(on.first);
  if (previous_) previous_->SetEnabled(on.previous);
  if (next_) next_->SetEnabled(on.next);
  if (end_) end_->SetEnabled(on.last);
}

// Sets the page box and all four buttons alike, whatever the page, so Set has to follow for the
// buttons to match the position again.
void FaceListPager::Enable(bool on) {
  for (DirectUICore::CControlUI* control : {edit_, begin_, previous_, next_, end_}) {
    if (control) control->SetEnabled(on);
  }
}

int FaceListPager::TypedPage() const {
  if (!edit_) return 0;
  const std::wstring text = edit_->GetText();
  wchar_t* end = nullptr;
  // Parsing stops at the first character that is no digit: "12a" gives 12 and "abc" gives 0. A
  // number too long for a long comes back as the largest long, which the limit below turns into 0.
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (text.empty() || value < 0 || value > 1000000) return 0;
  return static_cast<int>(value);
}

// A typed page is capped at the last one: with 45 arrivals there are 3 pages, so 9 becomes 3,
// while 0 stays 0. Previous and next are not capped here, so the caller or the buttons' enabled
// state must keep them in range.
int FaceListPager::PageFor(const std::wstring& control, bool returnInEdit, int current, int total, int typed) {
  const int pages = FaceListPageCount(total);
  if (returnInEdit) return std::min(typed, pages);
  if (control == L"btnBlackBegin") return 1;
  if (control == L"btnBlackPre") return current - 1;
  if (control == L"btnBlackNext") return current + 1;
  if (control == L"btnBlackEnd") return pages;
  return current;
}
