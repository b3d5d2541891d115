/*
 * Keeps one process-wide opener callback and runs it on request; while it is empty, a request does
 * nothing.
 */
#include "base/password_settings.h"

#include <utility>

namespace {

std::function<void()>& PasswordSettingsOpenerSlot() {
  static std::function<void()> opener;
  return opener;
}

}  // namespace

void SetPasswordSettingsOpener(std::function<void()> opener) { PasswordSettingsOpenerSlot() = std::move(opener); }

void OpenPasswordSettings() {
  if (PasswordSettingsOpenerSlot()) PasswordSettingsOpenerSlot()();
}
