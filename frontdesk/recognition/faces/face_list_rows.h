#pragma once
// What the face list page and the blacklist arrivals dialog share: the
// texts of an arrival, its row in a list, emptying a list of rows with
// picture tiles, and the four-button pager of 20 rows a page. GUI thread
// only.
#include <apigate/face_list_api.h>

#include <string>

namespace DirectUICore {
class CControlUI;
class CListUI;
class CPaintManagerUI;
}  // namespace DirectUICore

constexpr int kFaceListPageSize = 20;
constexpr int kFaceListBlacklist = 4;

// A UTF-8 field of a service record as display text.
std::wstring FaceArrivalField(const char* text, size_t size);
// "--" while the service hides arrival counts, else "for %d times".
std::wstring FaceArrivalCountText(int count);
// ceil(total / 20); 0 for no arrivals.
int FaceListPageCount(int total);

// Fills a row built from an arrival row layout: the row and the video
// button carry the arrival id, the picture tile loads "black_<id>.jpg",
// the labels show the arrival; the columns a layout lacks are skipped.
void FillFaceArrivalRow(DirectUICore::CPaintManagerUI& manager, DirectUICore::CControlUI* row,
                        const SdkFaceListItem& item);
// Takes every row's picture tile out of the picture queue, then the rows.
void EmptyFaceArrivalList(DirectUICore::CPaintManagerUI& manager, DirectUICore::CListUI* list);

// The pager controls of a face list, found under one root by their names.
class FaceListPager {
 public:
  FaceListPager() = default;
  FaceListPager(DirectUICore::CPaintManagerUI& manager, DirectUICore::CControlUI* root);
  // The page box shows `page`, the total `pages` (nothing for 0); the
  // buttons follow the page.
  void Set(int pages, int page);
  void Enable(bool on);
  // The number in the page box (0 when none).
  int TypedPage() const;
  void ShowPage(int page);
  // The page a control of the pager asks for, from the current page and
  // the total of arrivals; any other control asks for the current page.
  static int PageFor(const std::wstring& control, bool returnInEdit, int current, int total, int typed);

 private:
  DirectUICore::CControlUI* edit_ = nullptr;
  DirectUICore::CControlUI* total_ = nullptr;
  DirectUICore::CControlUI* begin_ = nullptr;
  DirectUICore::CControlUI* previous_ = nullptr;
  DirectUICore::CControlUI* next_ = nullptr;
  DirectUICore::CControlUI* end_ = nullptr;
};
