#pragma once
// A face arrival list as the main module keeps it (list 0 or 1, by the
// kind of the query): the paging of the last answer and its entries.
#include <apigate/face_list_api.h>

#include <cstdint>
#include <vector>

// The code of a face list answer (its notification's wParam) when the
// service answered but the page held no arrival. It lies apart from every
// failure code of the request (1 unsent, 2 unreadable, the service's own),
// so that an empty page is not taken for a failure nor a failure for an
// empty page.
inline constexpr uintptr_t kFaceListNoArrival = 0x10000;

struct FaceListPage {
  int32_t nPageNo = 0;
  int32_t nPageSize = 0;
  int32_t nTotal = 0;
  int32_t nCount = 0;
  std::vector<SdkFaceListItem> entries;
};
