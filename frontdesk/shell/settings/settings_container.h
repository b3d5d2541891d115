#pragma once
// The base of the settings dialog's tab views. A tab finds its controls in
// the dialog's paint manager, fills them from its settings model (InitTab)
// and, when the user confirms, reads them back into the model and applies
// it (SaveTab; false keeps the dialog open). The dialog registers each tab
// as notifier and message filter, so its event table sees the dialog's
// control notifications. GUI thread only.
#include <vexor/directui/notify_impl.h>

#include <initializer_list>

namespace DirectUICore {
class CControlUI;
class CPaintManagerUI;
}  // namespace DirectUICore

class CBaseContainer : public DirectUICore::CNotifyUIImpl {
 public:
  ~CBaseContainer() override = default;
  virtual void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) = 0;
  virtual bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) = 0;

 protected:
  void Attach(DirectUICore::CPaintManagerUI* paintManager, HWND owner);
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  template <class Control>
  static Control* As(DirectUICore::CControlUI* control) {
    return dynamic_cast<Control*>(control);
  }
  // The selected state of an option or check box; false when it is missing.
  bool IsSelected(const wchar_t* name) const;
  void Select(const wchar_t* name, bool selected) const;
  // Fills a combo with the texts of `keys` and selects `selected` (the
  // first item when out of range), without a notification.
  void FillCombo(const wchar_t* name, std::initializer_list<const char*> keys, int selected) const;
  // The selected item of a combo; 0 when none or missing.
  int ComboIndex(const wchar_t* name) const;

  DirectUICore::CPaintManagerUI* paintManager_ = nullptr;
  HWND owner_ = nullptr;

  UI_DECLARE_EVENT_TABLE(CBaseContainer)
};
