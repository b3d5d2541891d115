/*
 * Keeps the record in a function-local static; ResetAppContext destroys the previous one, so
 * pointers obtained earlier must be dropped.
 */
#include "base/app_context.h"

#include <memory>

namespace {

std::unique_ptr<AppContext>& ContextSlot() {
  static std::unique_ptr<AppContext> context;
  return context;
}

}  // namespace

AppContext* GetAppContext() { return ContextSlot().get(); }

AppContext* ResetAppContext() {
  ContextSlot() = std::make_unique<AppContext>();
  return ContextSlot().get();
}
