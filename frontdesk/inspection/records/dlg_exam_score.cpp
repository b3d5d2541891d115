/*
 * Shows a modal box with a score, a passed count or both, and returns the user's choice as a
 * number. The three Show functions differ only in which values they fill in; they all go through
 * Run, which keeps the box on the stack for as long as it is open. Init picks the texts from the
 * values that are above zero, and Notify turns button clicks into the result that ends the modal
 * loop.
 */
#include "inspection/records/dlg_exam_score.h"

#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cwctype>

#include "inspection/check_list/check_texts.h"
#include "inspection/records/record_texts.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// A missing control or one that is not a label is passed over, since the cast gives null for both.
// The text is set before the width is fitted to it.
void SetFittedText(DirectUICore::CControlUI* control, const std::wstring& text) {
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(control);
  if (!label) return;
  label->SetText(text);
  FitLabelWidthToText(label);
}

}  // namespace

DlgExamScore::DlgExamScore(float score, float total, int passed, int judged)
    : CAppWindow(L"DLG_EXAM_SCORE.xml", 255, false), score_(score), total_(total), passed_(passed), judged_(judged) {}

// -1 marks the counts as not given; Init tests for values above 0, so they are ignored.
int DlgExamScore::ShowScores(HWND owner, float score, float total) { return Run(owner, score, total, -1, -1); }

int DlgExamScore::ShowCounts(HWND owner, int passed, int judged) { return Run(owner, -1, -1, passed, judged); }

int DlgExamScore::ShowScoresAndCounts(HWND owner, float score, float total, int passed, int judged) {
  return Run(owner, score, total, passed, judged);
}

int DlgExamScore::Run(HWND owner, float score, float total, int passed, int judged) {
  DlgExamScore box(score, total, passed, judged);
  // A box that cannot be created reports the same result as a cancelled one, so the caller does
  // not go on to submit.
  if (!box.Create(owner, L"Vexor", WS_POPUP, WS_EX_LAYERED)) return kCancel;
  box.CenterWindow();
  return static_cast<int>(box.ShowModal());
}

// Chooses between four cases by total_ and judged_. If neither is above 0, both labels end up
// empty.
void DlgExamScore::Init() {
  DirectUICore::CControlUI* current = FindControl(L"lbCurScore");
  DirectUICore::CControlUI* total = FindControl(L"lbTotal");
  std::wstring currentText;
  std::wstring totalText;
  if (total_ > 0 && judged_ > 0) {
    totalText = FillPlaceholders(
        LangText("STRING_EXAM_SCORE_AND_JUDGED"),
        {TwoDecimals(score_), TwoDecimals(total_), std::to_wstring(passed_), std::to_wstring(judged_)});
    // The combined sentence with all four numbers goes into the total label, so the other label is
    // not needed.
    if (current) current->SetVisible(false);
  } else if (total_ > 0) {
    currentText = FillPlaceholders(LangText("STRING_SCORE_VALUE"), {TwoDecimals(score_)});
    totalText = FillPlaceholders(LangText("STRING_SCORE_VALUE_TOTAL"), {TwoDecimals(total_)});
  } else if (judged_ > 0) {
    currentText = FillPlaceholders(LangText("STRING_ITEM_VALUE"), {std::to_wstring(passed_), std::to_wstring(judged_)});
    // Pass rate in percent: 7 of 8 gives 87.50. The literal 100.0 keeps the division from being
    // done in integers, and this branch guarantees a divisor above 0.
    totalText = FillPlaceholders(LangText("STRING_ITEM_VALUE_TOTAL"), {TwoDecimals(passed_ * 100.0 / judged_)});
  }
  SetFittedText(current, currentText);
  SetFittedText(total, totalText);
}

// Control names are compared without regard to case. Clicks on other controls, and other
// notifications, go on to the base class.
bool DlgExamScore::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"click" && msg.sender) {
    const std::wstring name = msg.sender->GetName();
    if (SameNameNoCase(name.c_str(), L"btn_close") || SameNameNoCase(name.c_str(), L"btnCancel")) {
      Close(kCancel);
      return true;
    }
    if (SameNameNoCase(name.c_str(), L"btnCheck")) {
      Close(kReview);
      return true;
    }
    if (SameNameNoCase(name.c_str(), L"btnOK")) {
      Close(kSubmit);
      return true;
    }
  }
  return CAppWindow::Notify(msg);
}

}  // namespace inspection
