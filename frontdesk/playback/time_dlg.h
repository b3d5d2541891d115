#pragma once
// The small pop-up in which the user types an hour, a minute and a second:
// the playback page jumps there (mode 0); the record download edits the
// start (mode 1) or the end (mode 2) of a span, which must stay on the right
// side of the other end. Saving sends the time to whoever asked and closes;
// losing activation closes it too, except while it shows its own message
// (on this platform: a press in the window that opened it).
// A field that takes the focus shows its value until the first digit typed
// into it, which starts the field anew: the toolkit's edit only appends, so
// a digit typed into a shown "00" would otherwise make "004".
#include <vexor/directui/app_window.h>

#include <cstdint>

#include "base/helpers/local_date.h"

namespace DirectUICore {
class CEditUI;
class CPaintManagerUI;
}

class CTimeDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kModeJump = 0;
  static constexpr int kModeSpanStart = 1;
  static constexpr int kModeSpanEnd = 2;

  explicit CTimeDlg(const DirectUICore::UIString& layout = L"TIME_DLG.xml", bool selfDelete = true);

  // The dialog opens on `t` (seconds since 1970), shown as local time.
  void SetTime(uint32_t t);
  void ShowTime(int hour, int minute, int second);
  void SetMode(int mode) { mode_ = mode; }
  void SetLimitTime(const LocalSystemTime& limit) { limit_ = limit; }
  void Save();

  bool Notify(DirectUICore::TNotifyUI& msg) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CTimeDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnSave(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CTimeDlg)

 private:
  int FieldValue(DirectUICore::CEditUI* edit) const;
  void Refuse();
  // Before a key reaches the focused field: a digit empties a field still
  // showing the value it was focused with.
  void BeforeFieldKey(UINT msg, WPARAM key);

  // A press in the window that opened the dialog is a click outside it: the
  // platform's windows have no activation to lose.
  class OwnerPress : public DirectUICore::IMessageFilterUI {
   public:
    explicit OwnerPress(CTimeDlg& dialog) : dialog_(dialog) {}
    LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

   private:
    CTimeDlg& dialog_;
  };
  void WatchOwner();
  void StopWatchingOwner();

  DirectUICore::CEditUI* editHour_ = nullptr;
  DirectUICore::CEditUI* editMinute_ = nullptr;
  DirectUICore::CEditUI* editSecond_ = nullptr;
  // The focused field, while nothing has been typed into it since.
  DirectUICore::CEditUI* untouched_ = nullptr;
  LocalSystemTime base_{};
  LocalSystemTime limit_{};
  int mode_ = kModeJump;
  bool keepOpen_ = false;
  OwnerPress ownerPress_{*this};
  DirectUICore::CPaintManagerUI* ownerPm_ = nullptr;
};
