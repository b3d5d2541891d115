#pragma once
// Settings models: each reads its values from the business layer's modules
// (Load), a tab sets fields and raises `changed`, and Apply writes them back
// when changed (the modules store them) and clears the flag. One instance
// of each per process, made on first use.
#include <cstdint>
#include <string>

class CCfgBase {
 public:
  virtual ~CCfgBase() = default;
  virtual void Load() = 0;
  // Always true; writes only when `changed`.
  virtual bool Apply() = 0;

  int32_t changed = 0;
};

// The password change: the current password from the last login record,
// the new one typed in the password tab.
class CCfgModifyPwd final : public CCfgBase {
 public:
  static CCfgModifyPwd& Get();
  void Load() override;
  // Sends the change request; its answer comes as a notification.
  bool Apply() override;

  std::wstring currentPassword;
  std::wstring newPassword;
};

// The update mode: 0 installs updates without asking, 1 only reminds.
class CCfgUpdate final : public CCfgBase {
 public:
  static CCfgUpdate& Get();
  void Load() override;
  bool Apply() override;

  int32_t updateMode = 1;
};
