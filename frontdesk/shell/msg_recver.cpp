/*
 * Turns each hublet notification into a UI message for one of the client's windows. The route list
 * is expanded twice, once into kRelayRoutes and once into the event table, so a message reaches
 * its handler through the table and OnTableRoute then looks up the target by id. Sent routes run
 * at once; posted ones wait in pending_ until the relay's own message brings OnDeliver to them.
 * CreateAndRegister has to run before that, since PostLater fails without a window.
 */
#include "shell/msg_recver.h"

#include <hublet/hublet.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/app_context.h"
#include "base/relay_delivery.h"
#include "base/wm_ui_ids.h"
#include "shell/inplace_notices.h"
#include "video/cells/play_window_notices.h"

// The heap address of a delivery is its identity in the queue, so it must not move while pending.
// When bytes were copied, wParam or lParam points into wCopy or lCopy; the copy is flat, and
// pointers inside a record are not followed.
struct CMsgRecver::Delivery {
  HWND target = nullptr;
  UINT ui = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::vector<unsigned char> wCopy;
  std::vector<unsigned char> lCopy;
};

namespace {

// Yields the address of the context field rather than its value, so the window handle is read when
// a notification arrives and not when the table is built.
#define RELAY_TARGET_OF(field) \
  []() -> HWND* {              \
    AppContext* context = GetAppContext(); \
    return context ? &context->field : nullptr; \
  }

const RelayRoute kRelayRoutes[] = {
#define RELAY_SEND(id, ui, field) {static_cast<unsigned>(id), static_cast<unsigned>(ui), 'S', RELAY_TARGET_OF(field)},
#define RELAY_POST(id, ui, field) {static_cast<unsigned>(id), static_cast<unsigned>(ui), 'P', RELAY_TARGET_OF(field)},
#define RELAY_OWN(id, handler) {static_cast<unsigned>(id), 0u, 'O', nullptr},
#define RELAY_NOTICE(id) {static_cast<unsigned>(id), 0u, 'L', nullptr},
#define RELAY_IGNORE(id) {static_cast<unsigned>(id), 0u, 'I', nullptr},
#include "shell/relay_routes.def"
#undef RELAY_SEND
#undef RELAY_POST
#undef RELAY_OWN
#undef RELAY_NOTICE
#undef RELAY_IGNORE
};

// The first row with the id wins; an id outside the list gives null.
const RelayRoute* FindRelayRoute(UINT id) {
  for (const RelayRoute& route : kRelayRoutes) {
    if (route.id == id) return &route;
  }
  return nullptr;
}

}  // namespace

const RelayRoute* RelayRoutes(size_t* count) {
  *count = sizeof(kRelayRoutes) / sizeof(kRelayRoutes[0]);
  return kRelayRoutes;
}

UI_BEGIN_EVENT_TABLE(CMsgRecver, DirectUICore::CAppWindow)
UI_ON_FULL_MESSAGE(CMsgRecver::kDeliverMessage, OnDeliver)
UI_ON_FULL_MESSAGE(WM_UI_RELAY_DELIVER_LATER, OnDeliverLater)
#define RELAY_SEND(id, ui, field) UI_ON_FULL_MESSAGE(id, OnTableRoute)
#define RELAY_POST(id, ui, field) UI_ON_FULL_MESSAGE(id, OnTableRoute)
#define RELAY_OWN(id, handler) UI_ON_FULL_MESSAGE(id, handler)
#define RELAY_NOTICE(id) UI_ON_FULL_MESSAGE(id, OnNotice)
#define RELAY_IGNORE(id) UI_ON_FULL_MESSAGE(id, OnIgnore)
#include "shell/relay_routes.def"
#undef RELAY_SEND
#undef RELAY_POST
#undef RELAY_OWN
#undef RELAY_NOTICE
#undef RELAY_IGNORE
UI_END_EVENT_TABLE()

CMsgRecver* CMsgRecver::GetInstance() {
  static CMsgRecver* relay = new CMsgRecver();
  return relay;
}

// A repeated call keeps the existing window and just registers it again.
HWND CMsgRecver::CreateAndRegister() {
  CMsgRecver* relay = GetInstance();
  HWND hwnd = relay->GetHWND();
  if (!hwnd) {
    hwnd = relay->Create(nullptr, L"CMsgRecver", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_WINDOWEDGE);
  }
  SetNotifyWnd(0, hwnd);
  SetRelayWindow(hwnd);
  return hwnd;
}

CMsgRecver::CMsgRecver() : CAppWindow(L"MESSAGE_RECEIVER_WND.xml", 255, false) {}

CMsgRecver::~CMsgRecver() = default;

bool CMsgRecver::PostLater(HWND target, UINT ui, WPARAM wParam, LPARAM lParam, size_t wBytes, size_t lBytes) {
  auto delivery = std::make_unique<Delivery>();
  delivery->target = target;
  delivery->ui = ui;
  delivery->wParam = wParam;
  delivery->lParam = lParam;
  // Copying needs both a length and a non-null pointer; otherwise the parameter travels as the
  // plain value it is.
  if (wBytes && wParam) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(wParam);
    delivery->wCopy.assign(bytes, bytes + wBytes);
    delivery->wParam = reinterpret_cast<WPARAM>(delivery->wCopy.data());
  }
  if (lBytes && lParam) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(lParam);
    delivery->lCopy.assign(bytes, bytes + lBytes);
    delivery->lParam = reinterpret_cast<LPARAM>(delivery->lCopy.data());
  }
  Delivery* raw = delivery.get();
  // Listed before it is posted, because OnDeliver accepts only addresses found in pending_. If
  // posting fails, the entry just added is still the last one and is taken off again.
  pending_.push_back(std::move(delivery));
  if (hwnd_ && ::PostMessageW(hwnd_, kDeliverMessage, 0, reinterpret_cast<LPARAM>(raw))) return true;
  pending_.pop_back();
  return false;
}

// The request is read during this call alone, and the result tells the sender whether the delivery
// was queued.
LRESULT CMsgRecver::OnDeliverLater(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* request = reinterpret_cast<const RelayDeliveryRequest*>(lParam);
  if (!request) return 0;
  return PostLater(request->target, request->ui, request->wParam, request->lParam, request->wBytes, request->lBytes);
}

LRESULT CMsgRecver::OnDeliver(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  // The address is compared with the pending entries before it is used, so a value that matches
  // none of them is dropped without being dereferenced.
  auto found = std::find_if(pending_.begin(), pending_.end(),
                            [lParam](const auto& item) { return reinterpret_cast<LPARAM>(item.get()) == lParam; });
  if (found == pending_.end()) return 0;
  // Taken off the list first: a receiver that runs a modal loop may reach
  // later deliveries meanwhile.
  std::unique_ptr<Delivery> delivery = std::move(*found);
  pending_.erase(found);
  if (delivery->target) ::SendMessageW(delivery->target, delivery->ui, delivery->wParam, delivery->lParam);
  return 0;
}

// Returns 1 whether or not a window was there; a notification whose target is not open is dropped.
LRESULT CMsgRecver::OnTableRoute(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const RelayRoute* route = FindRelayRoute(msg);
  if (!route || !route->target) return 1;
  HWND* target = route->target();
  if (!target || !*target) return 1;
  if (route->kind == 'P') {
    PostLater(*target, route->ui, wParam, lParam);
  } else {
    ::SendMessageW(*target, route->ui, wParam, lParam);
  }
  return 1;
}

// The in-place handler sees a notice only after the play-window handler has declined it.
LRESULT CMsgRecver::OnNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (!HandlePlayWindowNotice(msg, wParam, lParam)) HandleInPlaceNotice(msg, wParam, lParam);
  return 1;
}

LRESULT CMsgRecver::OnIgnore(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 1;
}
