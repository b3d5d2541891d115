#pragma once
// The store events already linked to one check item
// ("OnlineCheck/CHECK_RELATION_EVENT_DLG.xml"), each with a box that takes
// it into the item's score; the average of the ticked events is shown and
// on OK handed back as the item's score. One per process; closing hides
// it. GUI thread only.
//
// Whether the item is scored or judged is the check item's own kind,
// given with the events: one judged event among scored ones does not turn
// the item into a judged one.
#include <apigate/event_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <functional>
#include <vector>

namespace inspection {

class CDlgCheckRelateEvent : public DirectUICore::CAppWindow {
 public:
  // The card layout of both event windows.
  static constexpr const wchar_t* kCardLayout = L"OnlineCheck/WIDGET_CHECK_RELATION_EVENT_ITEM.xml";
  static constexpr int kScored = 0;
  static constexpr int kJudged = 1;

  static CDlgCheckRelateEvent* GetInstance();
  static void DestroyInstance();

  // Who takes the average on OK: (score type, check-item key, average).
  using ScoreTaker = std::function<void(int scoreType, int itemKey, float average)>;
  static void SetScoreTaker(ScoreTaker taker);

  // Replaces the cards with the events of the item; the item's score type.
  void FillEvents(const std::vector<SdkExamEventItem>& events, int itemKey, int itemScoreType);
  int CardCount() const;
  int ItemKey() const { return itemKey_; }
  int ScoreType() const { return scoreType_; }

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  CDlgCheckRelateEvent();
  LPCWSTR GetWindowClassName() const override { return L"CDlgCheckRelateEvent"; }
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnPickChanged(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CDlgCheckRelateEvent)

 private:
  // Sum and count of the ticked cards' scores.
  void SumTicked(float* sum, int* count) const;
  void ShowScore();

  DirectUICore::CDialogBuilder cardBuilder_;
  int itemKey_ = 0;
  int scoreType_ = kScored;
};

}  // namespace inspection
