#pragma once
#include <memory>
// Today's customer flow of a store, in a small borderless pop-up that a
// video cell shows at its bottom-left corner while it plays a camera of
// that store: the entries of the day in orange. The passers-by line is in
// the layout but stays hidden. Shown without activation; GUI thread.
#include <vexor/directui/app_window.h>

#include "base/stores/keliu_logic.h"

namespace DirectUICore {
class CLabelUI;
}

class CDlgTodayFlow : public DirectUICore::CAppWindow {
 public:
  static constexpr int kOpacity = 175;
  static constexpr int kSize = 80;

  CDlgTodayFlow();

  void Init() override;
  // Fills `popup` (the cell's pop-up) with the record's counts.
  static void SetStoreCount(const SdkKeliuDailyInfo& record, CDlgTodayFlow* popup);

  // The cell's use: creates the pop-up owned by `cell` when there is none,
  // fills it, puts it at the cell's bottom-left corner and shows it
  // without activation while `shown`.
  static void ShowFor(std::unique_ptr<CDlgTodayFlow>& popup, HWND cell, const SdkKeliuDailyInfo& record, bool shown);
  // The steps of ShowFor, for a cell that decides the showing itself.
  static bool Ensure(std::unique_ptr<CDlgTodayFlow>& popup, HWND cell);
  static void Place(CDlgTodayFlow* popup, HWND cell);
  static void Show(CDlgTodayFlow* popup, bool shown);
  static void Hide(CDlgTodayFlow* popup) { Show(popup, false); }
  static void SetTopmost(CDlgTodayFlow* popup, bool on);
  static bool Shown(const CDlgTodayFlow* popup);

 private:
  DirectUICore::CLabelUI* passCount_ = nullptr;
  DirectUICore::CLabelUI* enterCount_ = nullptr;
  DirectUICore::CLabelUI* leaveCount_ = nullptr;
};
