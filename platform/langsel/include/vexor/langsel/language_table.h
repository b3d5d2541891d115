#pragma once
// The texts of one language, looked up by key (the `STRING_` keys of
// layouts and code). A language is the file "<name>.lang" in a language
// folder; both the folder's last component and the file name are matched
// without regard to ASCII case when the exact spelling does not exist, so
// "i18n/" finds "I18N/" and "english" finds "English.lang". The file format
// is described in this library's README.
//
// Thread safety: every member may be called from any thread. Change
// listeners run on the thread that loaded, after the new texts are in
// place, with no lock held: a listener may look texts up or (un)register.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vexor/langsel/export.h"

namespace langsel {

// A line of a language file that was not taken, and why.
struct SkippedLine {
  int lineNumber = 0;
  std::string reason;
};

class LANGSEL_API LanguageTable {
 public:
  LanguageTable();
  ~LanguageTable();
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;

  // Reads the language `name` from `folder`. On success the texts are
  // replaced (malformed lines are skipped and listed in SkippedLines()) and
  // listeners are told when anything changed. On failure (no such file, not
  // readable, too large) the texts in force stay and false is returned.
  bool Load(const std::string& folder, const std::string& name);
  // Reads the language `name` from the folder of the loaded language as the
  // fallback: a key the loaded language lacks takes its text there. False
  // (and no fallback) when it cannot be read; a later Load keeps it.
  bool LoadFallback(const std::string& name);
  // Reads the current language's file again; false when none was loaded or
  // it cannot be read (the texts in force stay).
  bool Reload();

  // The text of `key` in UTF-8; a key that the language lacks takes the
  // fallback's text, and one that both lack (or any key before a language
  // is loaded) returns the key itself, so a missing text shows up visibly
  // instead of as a blank.
  std::string Text(std::string_view key) const;
  std::wstring WideText(std::string_view key) const;
  bool Has(std::string_view key) const;
  size_t Size() const;

  // Name as asked for, and the file actually read; empty before a load.
  std::string Name() const;
  std::string FilePath() const;
  // Lines skipped by the last successful read, and why the last failed
  // Load or Reload failed (empty after a success).
  std::vector<SkippedLine> SkippedLines() const;
  std::string LastError() const;

  // Told once per key and loaded language, with no lock held, of a key the
  // language lacks (and whether the fallback had it); null for nobody.
  using MissingKeyReporter = std::function<void(const std::string& file, const std::string& key, bool fellBack)>;
  void SetMissingKeyReporter(MissingKeyReporter reporter);

  // Registers a listener for language changes; returns its id (> 0).
  int AddChangeListener(std::function<void()> listener);
  void RemoveChangeListener(int id);

 private:
  struct Impl;
  bool Read(const std::string& folder, const std::string& path, const std::string& name, bool& changed);
  std::unique_ptr<Impl> impl_;
};

// The process-wide language the client and the window toolkit share.
LANGSEL_API LanguageTable& CurrentLanguage();

}  // namespace langsel
