#pragma once
// A face arrival list as the main module keeps it (list 0 or 1, by the
// kind of the query): the paging of the last answer and its entries.
#include <apigate/face_list_api.h>

#include <cstdint>
#include <vector>

struct FaceListPage {
  int32_t nPageNo = 0;
  int32_t nPageSize = 0;
  int32_t nTotal = 0;
  int32_t nCount = 0;
  std::vector<SdkFaceListItem> entries;
};
