#pragma once
// Event tables. A class that handles notifications and window messages
// through a table derives from CNotifyUIImpl and declares its table:
//
//   class CMyDlg : public CAppWindow {
//     UI_DECLARE_EVENT_TABLE(CMyDlg)
//     void OnOk(TNotifyUI& msg);
//     LRESULT OnData(WPARAM wParam, LPARAM lParam, bool& handled);
//   };
//   UI_BEGIN_EVENT_TABLE(CMyDlg, CAppWindow)
//     UI_ON_NOTIFY(L"click", L"OK", OnOk)
//     UI_ON_MESSAGE(5105, OnData)
//   UI_END_EVENT_TABLE()
//
// An entry matches a notification by type and control name (an empty name
// matches any control), or a window message by id. Entries are searched in
// order, then the base class's table; the first match handles it. A
// message handler sets `handled` itself; one that leaves it false lets the
// message go on to the message filters and the default handling.
#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

class CNotifyUIImpl;

enum class UISignature : int {
  End = 0,
  Notify = 1,        // void (TNotifyUI&)
  Message = 2,       // LRESULT (WPARAM, LPARAM, bool& handled)
  FullMessage = 3,   // LRESULT (UINT, WPARAM, LPARAM, bool& handled)
};

using UINotifyHandler = void (CNotifyUIImpl::*)(TNotifyUI&);
using UIMessageHandler = LRESULT (CNotifyUIImpl::*)(WPARAM, LPARAM, bool&);
using UIFullMessageHandler = LRESULT (CNotifyUIImpl::*)(UINT, WPARAM, LPARAM, bool&);

struct UIEventEntry {
  UINT message;           // window message id, 0 for a notification
  const wchar_t* type;    // notification type
  const wchar_t* control; // control name; empty: any
  UISignature signature;
  UINotifyHandler onNotify;
  UIMessageHandler onMessage;
  UIFullMessageHandler onFullMessage;
};

struct UIEventTable {
  const UIEventTable* base;
  const UIEventEntry* entries;  // ends with an entry of signature End
};

class DUI_API CNotifyUIImpl : public INotifyUI, public IMessageFilterUI {
 public:
  // Runs the first table entry matching the notification; true when one did.
  bool Notify(TNotifyUI& msg) override;
  // Runs the first table entry matching the message (as a message filter).
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  virtual const UIEventTable* GetMessageMap() const;

 protected:
  static const UIEventTable eventTable_;
  static const UIEventEntry eventEntries_[];
};

}  // namespace DirectUICore

#define UI_DECLARE_EVENT_TABLE(theClass)                         \
 protected:                                                      \
  using ThisEventClass = theClass;                               \
  static const ::DirectUICore::UIEventTable eventTable_;         \
  static const ::DirectUICore::UIEventEntry eventEntries_[];     \
                                                                 \
 public:                                                         \
  const ::DirectUICore::UIEventTable* GetMessageMap() const override;

#define UI_BEGIN_EVENT_TABLE(theClass, baseClass)                                                        \
  const ::DirectUICore::UIEventTable* theClass::GetMessageMap() const { return &theClass::eventTable_; } \
  const ::DirectUICore::UIEventTable theClass::eventTable_ = {&baseClass::eventTable_,                   \
                                                               &theClass::eventEntries_[0]};             \
  const ::DirectUICore::UIEventEntry theClass::eventEntries_[] = {
#define UI_ON_NOTIFY_TYPE(type, handler) UI_ON_NOTIFY(type, L"", handler)
#define UI_ON_NOTIFY(type, control, handler)                                                     \
  {0, type, control, ::DirectUICore::UISignature::Notify,                                       \
   static_cast<::DirectUICore::UINotifyHandler>(&ThisEventClass::handler), nullptr, nullptr},
#define UI_ON_MESSAGE(id, handler)                                                                \
  {static_cast<UINT>(id), L"", L"", ::DirectUICore::UISignature::Message, nullptr,                \
   static_cast<::DirectUICore::UIMessageHandler>(&ThisEventClass::handler), nullptr},
#define UI_ON_FULL_MESSAGE(id, handler)                                                           \
  {static_cast<UINT>(id), L"", L"", ::DirectUICore::UISignature::FullMessage, nullptr, nullptr,   \
   static_cast<::DirectUICore::UIFullMessageHandler>(&ThisEventClass::handler)},
#define UI_END_EVENT_TABLE() \
  { 0, L"", L"", ::DirectUICore::UISignature::End, nullptr, nullptr, nullptr } \
  }                          \
  ;
