#pragma once
// Settings models: each reads its values from the business layer's modules
// (Load), a tab sets fields and raises `changed`, and Apply writes them back
// when changed (the modules store them) and clears the flag. One instance
// of each per process, made on first use.
#include <apigate/sdk_result.h>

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

// The alarm sound of one alarm type (1 motion, 2 device failure, 3 arming):
// loop the sound (1), open the video automatically (0) or by hand (1), with
// sound (0) or without (1), and the sound file (UTF-8 path).
class CAlarmParam final : public CCfgBase {
 public:
  static CAlarmParam& Get();
  // Reads the settings of `alarmType`.
  void Load() override;
  bool Apply() override;

  int32_t playContinue = 0;
  int32_t alarmType = 1;
  int32_t openVideoWay = 0;
  int32_t startVolume = 0;
  std::string volumeFile;
};

// The snapshot and recording folders.
class CCfgFile final : public CCfgBase {
 public:
  static CCfgFile& Get();
  void Load() override;
  bool Apply() override;

  std::wstring snapshotFolder;
  std::wstring recordFolder;
};

// Start at login, the last login record (its auto-login flag) and what
// closing the main window does (non-zero: minimise only, 0: quit).
class CCfgLogin final : public CCfgBase {
 public:
  static CCfgLogin& Get();
  void Load() override;
  // Saves the record back; the copy's password is wiped afterwards.
  bool Apply() override;
  // The copy held the password in clear: it goes once the tab is done.
  void WipePassword();

  bool autorun = false;
  SdkLoginParam loginParam{};
  int32_t quitMode = 0;
};

// The other settings: streams (0 the first, 1 the second of the stream
// list), the language (2 English, anything else Chinese) and the video
// options.
class CCfgParam final : public CCfgBase {
 public:
  static CCfgParam& Get();
  void Load() override;
  // Writes the values; a changed language is loaded at once and every
  // window re-reads its texts; the main window is told.
  bool Apply() override;

  int32_t defaultStream = 0;
  int32_t languageType = 1;
  int32_t showCameraNames = 0;
  int32_t reopenLastVideos = 0;
  int32_t hardwareDecoding = 0;
  int32_t softwareRendering = 0;
  int32_t batchStream = 0;
  int32_t rememberDeviceStream = 0;
};

// Which messages are received (the push filter's on/off word of each of
// its nine groups) and which of four kinds sound.
class CMsgRcv final : public CCfgBase {
 public:
  static constexpr int kReceiveFlags = 9;
  static constexpr int kSoundFlags = 4;
  static CMsgRcv& Get();
  void Load() override;
  // Sends the filter through the main module (the service keeps it) and
  // stores the sound flags of message types 1-4.
  bool Apply() override;

  // Store events, alarms, system, human alarms, inspections, blacklist
  // arrivals, shop-guide faces, post absence, spot inspections.
  int32_t receive[kReceiveFlags] = {};
  // Human alarms, blacklist arrivals, shop-guide faces, post absence.
  int32_t sound[kSoundFlags] = {};
};

// Start at login under the name "Vexor" (an autostart entry that runs this
// program); failures are silent.
bool IsAutoRunEnabled();
void SetAutoRun(const CCfgLogin& model);
