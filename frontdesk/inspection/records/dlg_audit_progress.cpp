/*
 * Shows how far the audit of an inspection has come in a modal pop-up beneath an anchor control.
 * Show creates the window, lets Load fill and resize it, places it by its final size and then
 * blocks until it closes. Load reads the details once and, for each audit level, shows a row and
 * picks its tab page by that level's status.
 */
#include "inspection/records/dlg_audit_progress.h"

#include <apigate/inspection_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstring>

#include "inspection/records/record_texts.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

constexpr size_t kAuditorTipFromChars = 10;
constexpr int kAuditorTipWidth = 512;

// Depth-first search that starts with the control itself. A null control fails both casts and
// gives null, so the result of FindControl can be passed in unchecked.
DirectUICore::CTabLayoutUI* FirstTabLayout(DirectUICore::CControlUI* control) {
  if (auto* tab = dynamic_cast<DirectUICore::CTabLayoutUI*>(control)) return tab;
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(control);
  if (!container) return nullptr;
  for (int i = 0; i < container->GetCount(); ++i) {
    if (auto* tab = FirstTabLayout(container->GetItemAt(i))) return tab;
  }
  return nullptr;
}

// Levels count from 0 here: 0 gives "STRING_ONE", 4 gives "STRING_FIVE", and anything outside
// gives null.
const char* LevelWordKey(int level) {
  static const char* const kWords[] = {"STRING_ONE", "STRING_TWO", "STRING_THREE", "STRING_FOUR", "STRING_FIVE"};
  return level >= 0 && level < 5 ? kWords[level] : nullptr;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgAuditProgress, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"close", OnCloseClick)
UI_END_EVENT_TABLE()

CDlgAuditProgress::CDlgAuditProgress() : CAppWindow(L"OnlineCheck/DLG_AUDIT_PROGRESS.xml", 255, false) {}

int CDlgAuditProgress::Show(DirectUICore::CControlUI* anchor, int examineId) {
  if (!anchor || !anchor->GetManager()) return 0;
  HWND owner = anchor->GetManager()->GetPaintWindow();
  CDlgAuditProgress popup;
  if (!popup.Create(owner, L"", WS_POPUP, WS_EX_TOOLWINDOW)) return 0;
  // Must come before the client area is measured, because Load changes the height.
  popup.Load(examineId);
  RECT client{};
  ::GetClientRect(popup.GetHWND(), &client);
  const RECT& at = anchor->GetPos();
  // Aligns the right edges, in the owner's client coordinates: an anchor with right 500 and bottom
  // 80 and a pop-up 300 wide give (200, 85). ClientToScreen then converts this for SetWindowPos.
  POINT corner{at.right - (client.right - client.left), at.bottom + kGapBelowAnchor};
  ::ClientToScreen(owner, &corner);
  ::SetWindowPos(popup.GetHWND(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return static_cast<int>(popup.ShowModal());
}

void CDlgAuditProgress::Load(int examineId) {
  HubletQzSdk* player = GetQzSdkPtr();
  SdkStoreExamDetail detail;
  // Without details the rows and the size stay as the layout made them; Show still opens the
  // pop-up.
  if (!player || player->GetExamDetail(&detail, examineId) == 0) return;
  const int levels = detail.nAuditLevel;
  if (levels <= 0) return;
  // Three levels give 35 * 3 + 60 = 165; the rejection line below adds another 35.
  int height = kRowHeight * levels + kBaseHeight;
  for (int row = 1; row <= kExamAuditorSlots; ++row) {
    if (auto* line = FindControl(L"lyAudit" + std::to_wstring(row))) line->SetVisible(row <= levels);
  }
  // The stored level counts from 1 and 0 means no rejection: 2 becomes 1 and reads "STRING_TWO",
  // while 0 becomes -1 and hides the line.
  const int failed = detail.nLastDenyLevel - 1;
  if (DirectUICore::CControlUI* failure = FindControl(L"lbAuditFaild")) {
    failure->SetVisible(failed >= 0);
    if (failed >= 0) {
      const char* word = LevelWordKey(failed);
      failure->SetText(word ? FillPlaceholders(LangText("STRING_AUDIT_FAILD_DESC"), {LangText(word)}) : std::wstring());
      height += kRowHeight;
    }
  }
  // Bounded by the slots as well as the level count, since the count comes from the data and there
  // are rows only for the slots.
  for (int i = 0; i < levels && i < kExamAuditorSlots; ++i) {
    DirectUICore::CTabLayoutUI* pages = FirstTabLayout(FindControl(L"lyAudit" + std::to_wstring(i + 1)));
    if (!pages) continue;
    // Status 1 shows the first page with the auditor's name and role, status 0 the second; any
    // other status leaves the page as it was.
    if (detail.anAuditStatus[i] == 1) {
      pages->SelectItem(0);
      auto* page = dynamic_cast<DirectUICore::CContainerUI*>(pages->GetItemAt(0));
      DirectUICore::CControlUI* name = page ? page->FindSubControl(L"lbAuditUseName") : nullptr;
      if (!name) continue;
      const std::wstring text =
          WideField(detail.achAuditRealNames[i]) + L"[" + WideField(detail.achAuditRoleNames[i]) + L"]";
      name->SetText(text);
      // Counts the whole text with role and brackets: "Anna[Lead]" has 10 characters and gets a
      // tooltip.
      if (text.size() >= kAuditorTipFromChars) {
        name->SetToolTip(text);
        name->SetToolTipWidth(kAuditorTipWidth);
      }
    } else if (detail.anAuditStatus[i] == 0) {
      pages->SelectItem(1);
    }
  }
  RECT client{};
  ::GetClientRect(GetHWND(), &client);
  // Only the height changes; the current client width is passed back in.
  ResizeClient(client.right - client.left, height);
}

}  // namespace inspection
