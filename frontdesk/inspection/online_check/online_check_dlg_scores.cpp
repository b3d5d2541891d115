// The score line of the online check dialog: the classic score and total,
// the pass rate, a typed score with its clamps, a result taken from the
// related-event dialog and the mixed check's line.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <optional>
#include <string>

#include "base/notify_boxes.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Reads the leading number and ignores what follows: "3." gives 3. Text that does not start with a
// number, such as "" or "-", gives 0.
float ScoreTextValue(const std::wstring& text) { return static_cast<float>(std::wcstod(text.c_str(), nullptr)); }

// Going up from `from`, the first control named `name` among the children
// of each container passed.
DirectUICore::CControlUI* FindUpwards(DirectUICore::CControlUI* from, const wchar_t* name) {
  for (DirectUICore::CControlUI* level = from ? from->GetParent() : nullptr; level; level = level->GetParent()) {
    if (auto* container = dynamic_cast<DirectUICore::CContainerUI*>(level)) {
      if (DirectUICore::CControlUI* found = container->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

// A score being typed ("3", "3.", "-") keeps its keys: the box is
// rewritten only when its number had to be moved into the range. Leaving
// the box (or Return) writes the score with two decimals.
void KeepScoreInRange(CScoreEditUI* box, float typed, float kept) {
  // With a maximum of 10, a typed "12" is rewritten as the two-decimal text of 10, while "3."
  // stays, since both values are 3. Comparing floats exactly works because kept is a plain copy of
  // typed unless a clamp replaced it.
  if (kept != typed) box->SetText(TwoDecimals(kept));
}

void UntickCreateEvent(DirectUICore::CControlUI* box) {
  if (auto* create = dynamic_cast<DirectUICore::COptionUI*>(FindUpwards(box, L"BtnCreateEvent"))) {
    create->Selected(false, false);
  }
}

// The notice of a refused key closes by itself: the user goes on typing.
constexpr int kRefusedNoticeSeconds = 3;

}  // namespace

// When ScoreLineText has no text for the kind, the label keeps what it showed before.
void CDlgOnlineCheck::ShowScore(int kind, float value) {
  if (const std::optional<std::wstring> text = ScoreLineText(kind, value)) SetText(L"LbScore", *text);
}

void CDlgOnlineCheck::ShowTotalScore(int kind, float a, float b) {
  if (const std::optional<std::wstring> text = TotalLineText(kind, a, b)) SetText(L"LbTotalScore", *text);
}

// With 7 eligible rows out of 8 valid ones the rate is 700 / 8 = 87.5. No valid row gives 0
// instead of a division by zero.
void CDlgOnlineCheck::ShowPassRate() {
  if (!list_) return;
  const int eligible = list_->CountEligibleRows();
  const int valid = list_->CountValidRows();
  const float rate = valid == 0 ? 0.0f : static_cast<float>(eligible) * 100.0f / static_cast<float>(valid);
  const int kind = GetCheckKind();
  ShowScore(kind, rate);
  ShowTotalScore(kind, static_cast<float>(eligible), static_cast<float>(valid));
}

// The total is read back from the label, so it is the figure last written there; a missing label
// counts as 0.
float CDlgOnlineCheck::TotalShown() const {
  DirectUICore::CControlUI* total = FindControl(L"LbTotalScore");
  return total ? ScoreTextValue(total->GetText()) : 0.0f;
}

// With 105 points and a shown total of 100 the result is 100. The total label must be filled
// before this is called, since an empty one reads as 0 and would hold a positive score down to 0.
float CDlgOnlineCheck::CappedCheckScore() const {
  return list_ ? std::min(list_->GetCheckScore(), TotalShown()) : 0.0f;
}

// resultKind 0 carries a score and 1 a pass/fail result; each refreshes its own group figure and
// score line. Another value is still handed to the list, but neither the line nor modified_
// changes.
void CDlgOnlineCheck::SetItemScore(int resultKind, int itemKey, float score) {
  if (!list_) return;
  const int row = list_->SetItemResult(itemKey, score, resultKind);
  if (resultKind == 0) {
    const float checkScore = CappedCheckScore();
    list_->RefreshGroupScore(row);
    ShowScore(kCheckScored, checkScore);
    modified_ = true;
  } else if (resultKind == 1) {
    const int eligible = list_->CountEligibleRows();
    const int valid = list_->CountValidRows();
    const float rate = valid == 0 ? 0.0f : static_cast<float>(eligible) * 100.0f / static_cast<float>(valid);
    list_->RefreshGroupPassCount(row);
    ShowScore(kCheckPassFail, rate);
    ShowTotalScore(kCheckPassFail, static_cast<float>(eligible), static_cast<float>(valid));
    modified_ = true;
  }
}

// The box carries its item type in its tag and its row in tag 3. A mixed check is handed over
// whole to OnMixedScoreTyped, while a sender other than an EditExamScore box only refreshes the
// score line and sets modified_.
void CDlgOnlineCheck::OnScoreTyped(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<CScoreEditUI*>(msg.sender);
  if (box && msg.sender->GetName() == L"EditExamScore") {
    if (GetCheckKind() == kCheckMixed) return OnMixedScoreTyped(box);
    const std::wstring text = box->GetText();
    const int itemType = static_cast<int>(box->GetTag());
    // A taboo score is being typed.
    if (text == L"-" && itemType == kItemTabooType) return;
    const float typed = ScoreTextValue(text);
    float value = typed;
    const float max = box->GetMaxValue();
    // Only a taboo item is raised to its minimum here: with a minimum of -5, a typed "-8" becomes
    // -5.
    if (itemType == kItemTabooType && value < box->GetMinValue()) value = box->GetMinValue();
    // Equality counts as well: at a maximum of 10 a typed "10" keeps its text but still unticks
    // the event and hides the appointee part, just as "12" does after being cut to 10.
    if (value >= max) {
      value = max;
      // A full-marks item needs no event and no follow-up user.
      UntickCreateEvent(box);
      if (DirectUICore::CControlUI* appointee = FindUpwards(box, L"HLayOutAppointee")) appointee->SetVisible(false);
    }
    // The box must hold the clamped score before the row and group are refreshed below, so that
    // they do not work from an out-of-range text.
    KeepScoreInRange(box, typed, value);
    if (list_) {
      const int row = static_cast<int>(box->GetTagAt(3));
      list_->MarkRowChecked(row);
      list_->RefreshGroupScore(row);
    }
  }
  ShowScore(GetCheckKind(), CappedCheckScore());
  modified_ = true;
}

// Turns "3." into the two-decimal form of 3. An empty box or a lone "-" is left alone, because
// formatting it would turn a missing score into a zero.
void CDlgOnlineCheck::OnScoreLeft(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<CScoreEditUI*>(msg.sender);
  if (!box) return;
  const std::wstring text = box->GetText();
  if (text.empty() || text == L"-") return;
  const std::wstring shown = TwoDecimals(ScoreTextValue(text));
  if (shown != text) box->SetText(shown);
}

// The sign of the box's minimum picks the message, and both limits are filled into it with two
// decimals.
void CDlgOnlineCheck::OnScoreRefused(DirectUICore::TNotifyUI& msg) {
  const auto* box = dynamic_cast<CScoreEditUI*>(msg.sender);
  if (!box) return;
  const char* key = box->GetMinValue() < 0 ? "STRING_SCORE_KEY_REFUSED_NEGATIVE" : "STRING_SCORE_KEY_REFUSED";
  ShowNotifyMsg(FillPlaceholders(LangText(key),
                                 {TwoDecimals(box->GetMinValue()), TwoDecimals(box->GetMaxValue())}),
                GetHWND(), 0, kRefusedNoticeSeconds);
  // The notice only tells: the keys go on into the box.
  ::SetFocus(GetHWND());
}

// Clamps as OnScoreTyped does, but refreshes the row through RefreshEndItemMultiple and the mixed
// line instead of the group score. A full score unticks the event and leaves the appointee part as
// it is.
void CDlgOnlineCheck::OnMixedScoreTyped(DirectUICore::CControlUI* control) {
  auto* box = dynamic_cast<CScoreEditUI*>(control);
  if (!box) return;
  const std::wstring text = box->GetText();
  const int itemType = static_cast<int>(box->GetTag());
  if (text == L"-" && itemType == kItemTabooType) return;
  const float typed = ScoreTextValue(text);
  float value = typed;
  const float max = box->GetMaxValue();
  if (itemType == kItemTabooType && box->GetMinValue() >= value) value = box->GetMinValue();
  if (max <= value) {
    value = max;
    UntickCreateEvent(box);
  }
  KeepScoreInRange(box, typed, value);
  if (list_) {
    const int row = static_cast<int>(box->GetTagAt(3));
    list_->MarkRowChecked(row);
    list_->RefreshEndItemMultiple(row);
  }
  RefreshMixedScores();
  modified_ = true;
}

// Nothing is switched unless both bars exist, so a layout with only one of them never ends up with
// its single bar hidden.
void CDlgOnlineCheck::ShowMultipleScoreBar(bool multiple) {
  DirectUICore::CControlUI* classic = FindControl(L"lyScore");
  DirectUICore::CControlUI* mixed = FindControl(L"lyScoreMultiple");
  if (!classic || !mixed) return;
  classic->SetVisible(!multiple);
  mixed->SetVisible(multiple);
}

// Updates the score and the count but not the total. OnIgnoreClicked uses ShowMixedScoreAndTotal
// instead, as ignoring an item can change the total.
void CDlgOnlineCheck::RefreshMixedScores() {
  if (!list_) return;
  const MixedSums sums = SumWholeCheck();
  ShowMixedScoreAndCount(sums.score, sums.eligible, sums.valid);
}

// SumScores also reports flags that are of no use here and are dropped. Without a list the sums
// keep their initial values.
CDlgOnlineCheck::MixedSums CDlgOnlineCheck::SumWholeCheck() const {
  MixedSums sums;
  if (!list_) return sums;
  unsigned flags = 0;
  bool anyScored = false;
  bool anyJudged = false;
  list_->SumScores(&sums.score, &sums.total, &sums.eligible, &sums.valid, &flags, &anyScored, &anyJudged, nullptr);
  return sums;
}

// Widths are fitted after both texts are set, since they depend on the new text; the count reads
// like "7/8".
void CDlgOnlineCheck::ShowMixedScoreAndCount(float score, int eligible, int valid) {
  SetText(L"LbScoreMultiple", FillPlaceholders(LangText("STRING_SCORE_VALUE_MULTIPLE"), {TwoDecimals(score)}));
  SetText(L"LblItemMultiple", std::to_wstring(eligible) + L"/" + std::to_wstring(valid));
  for (const wchar_t* name : {L"LbScoreMultiple", L"LblItemMultiple"}) {
    if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(name))) FitLabelWidthToText(label);
  }
}

// The total is written twice, once inside a phrase and once as a bare number; only the phrase
// labels are fitted to their text.
void CDlgOnlineCheck::ShowMixedScoreAndTotal(float score, float total) {
  SetText(L"LbScoreMultiple", FillPlaceholders(LangText("STRING_SCORE_VALUE_MULTIPLE"), {TwoDecimals(score)}));
  SetText(L"LbScoreTotalMultiple", FillPlaceholders(LangText("STRING_SCORE_VALUE_TOTAL"), {TwoDecimals(total)}));
  SetText(L"LbScoreTotalMultiple2", TwoDecimals(total));
  for (const wchar_t* name : {L"LbScoreMultiple", L"LbScoreTotalMultiple"}) {
    if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(name))) FitLabelWidthToText(label);
  }
}

// The count texts are written only when there are pass/fail rows; otherwise both labels are hidden
// and keep their old text.
void CDlgOnlineCheck::ShowMixedLine(bool hasScoreRows, bool hasPassFailRows, int eligible, int valid) {
  ShowControl(L"LbScoreMultiple", hasScoreRows);
  ShowControl(L"LbScoreTotalMultiple", hasScoreRows);
  if (hasPassFailRows) {
    SetText(L"LblItemMultipleDesc", LangText("STRING_ITEM_VALUE_DESC"));
    SetText(L"LblItemMultiple", std::to_wstring(eligible) + L"/" + std::to_wstring(valid));
    for (const wchar_t* name : {L"LblItemMultipleDesc", L"LblItemMultiple"}) {
      if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(name))) FitLabelWidthToText(label);
    }
  }
  ShowControl(L"LblItemMultipleDesc", hasPassFailRows);
  ShowControl(L"LblItemMultiple", hasPassFailRows);
}

}  // namespace inspection
