#pragma once
// The card of one store event in the event result and related-events
// windows ("OnlineCheck/WIDGET_CHECK_RELATION_EVENT_ITEM.xml").
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>

namespace DirectUICore {
class CContainerUI;
class CPaintManagerUI;
}  // namespace DirectUICore

namespace inspection {

struct EventCardInfo {
  int32_t eventId = 0;
  int32_t pictureId[2] = {};
  std::string pictureUrl;
  std::string pictureFileName;
  std::string scoreText;
  std::string storeName;
  int32_t status = 0;
  std::string timeText;
  int32_t scoreType = 0;  // 1: pass/fail
  std::string pictureLocalPath;
  std::string title;
  int32_t itemType = 0;  // 6: pass/fail in the result window
};

// "待处理", "已处理", "待验收" for 0, 1, 2; empty for any other status.
std::wstring EventStatusText(int status);
// A card built from `layout` with `builder` (the layout read once and
// kept), the fields both windows share set; null when the layout fails.
DirectUICore::CContainerUI* BuildEventCard(DirectUICore::CDialogBuilder& builder, const wchar_t* layout,
                                           DirectUICore::IDialogBuilderCallback* callback,
                                           DirectUICore::CPaintManagerUI* manager, const EventCardInfo& card,
                                           bool failed);

}  // namespace inspection
