#pragma once
// The score confirmation box ("DLG_EXAM_SCORE.xml") shown before an
// inspection report is submitted: the score the report gets, and submit
// (1), review the lost-score items (2) or cancel (0). A value of exactly 0
// counts as not given. GUI thread only.
#include <vexor/directui/app_window.h>

#include <string>

namespace inspection {

class DlgExamScore : public DirectUICore::CAppWindow {
 public:
  static constexpr int kSubmit = 1;
  static constexpr int kReview = 2;
  static constexpr int kCancel = 0;

  static int ShowScores(HWND owner, float score, float total);
  static int ShowCounts(HWND owner, int passed, int judged);
  static int ShowScoresAndCounts(HWND owner, float score, float total, int passed, int judged);

  DlgExamScore(float score, float total, int passed, int judged);
  bool Notify(DirectUICore::TNotifyUI& msg) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"DlgExamScore"; }
  void Init() override;

 private:
  static int Run(HWND owner, float score, float total, int passed, int judged);

  float score_ = -1;
  float total_ = -1;
  int passed_ = -1;
  int judged_ = -1;
};

}  // namespace inspection
