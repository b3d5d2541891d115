#pragma once
// The score box of a check row: an edit box that takes only the characters
// of its filter and only texts whose number lies between its minimum and
// maximum (a text still being typed, such as "-" or "3.", counts by the
// number it begins with). Layout element `ScoreEdit`, class name
// "ScoreEditUI", interfaces "ScoreEdit" and "Edit".
#include <vexor/directui/edit.h>

namespace inspection {

class CScoreEditUI : public DirectUICore::CEditUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  void SetRange(float minimum, float maximum);
  float GetMinValue() const { return minimum_; }
  float GetMaxValue() const { return maximum_; }
  // Whether `text` may stand in the box: the allowed characters, a minus
  // sign only first, one decimal point, the length. The range is not
  // checked here: a number typed beyond it is moved into it by its window.
  bool AcceptsText(const DirectUICore::UIString& text) const;

  void DoEvent(DirectUICore::TEventUI& event) override;

 private:
  float minimum_ = 0;
  float maximum_ = 0;
};

// A score as the rows hold it: the number the text begins with, as the C
// runtime reads it (0 for an empty text or one that begins otherwise).
float ReadScoreText(const DirectUICore::UIString& text);

}  // namespace inspection
