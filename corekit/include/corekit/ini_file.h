#pragma once
// A settings file of [sections] and key=value lines, held in memory line by
// line. Sections and keys match without regard to ASCII letter case; values
// are kept exactly (blanks around '=' belong to the name or the value).
// Comments (from ';'), blank lines and any other lines are written back
// unchanged, so a file edited by hand keeps its layout.
#include <memory>
#include <string>
#include <vector>

#include "corekit/export.h"

struct IniLines;

class COREKIT_API lIniFile {
 public:
  // Loads the file (UTF-8 path); a missing or unreadable file gives an empty
  // store. CR LF and LF both end a line. A file that begins with the UTF-16LE
  // byte-order mark is read as UTF-16LE (and written back as UTF-8).
  explicit lIniFile(const std::string& path);
  // Discards the lines without saving.
  ~lIniFile();
  lIniFile(const lIniFile&) = delete;
  lIniFile& operator=(const lIniFile&) = delete;

  std::string readString(const std::string& section, const std::string& key, const std::string& defaultValue);
  // The value read the way atoi reads it; the default when the key is absent.
  int readInteger(const std::string& section, const std::string& key, int defaultValue);
  bool readBool(const std::string& section, const std::string& key, bool defaultValue);

  // Sets a value in memory: an existing key keeps its name and comment; a
  // new key becomes the first of its section; a missing section is appended
  // with the key. Texts are cut at their first line break, so a value can
  // never add lines to the file.
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, int value);
  void writeBool(const std::string& section, const std::string& key, bool value);

  // Rewrites the file whole, every line followed by CR LF. False when the
  // file could not be written (it then keeps its previous content); the
  // lines in memory are kept either way.
  bool updateToFile();
  bool findSection(const std::string& section);
  // The name of every section header line ("[name]", the whole line), in
  // file order; a name the file repeats is listed each time.
  std::vector<std::string> sectionNames() const;
  // The numbers n in [0, below) whose section "<prefix><n>" (n in decimal
  // without leading zeros, as "%d" writes it) the file holds, ascending and
  // each once. A list whose count the file itself claims is walked through
  // these: the claim may be anything, the sections present are bounded by
  // the file's size.
  std::vector<int> numberedSections(const std::string& prefix, int below) const;
  // Discards every line; a later updateToFile writes an empty file.
  void clear();

 private:
  std::unique_ptr<IniLines> m_pLines;
  std::string m_strPath;
};
