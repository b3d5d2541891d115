#include "testkit/layout_check.h"

#include <dirent.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/langsel/language_table.h>
#include <vexor/testsupport/temp_dir.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

const char kDialogTitleBlue[] = "#FF2D6CDF";

std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      files.push_back(folder + name);
  }
  closedir(dir);
  return files;
}

// The layouts of the resource folder and of its sub-folders ("Config_mgr/").
std::vector<std::string> LayoutFilesIn(const std::string& folder) {
  std::vector<std::string> files = FilesIn(folder, ".xml");
  DIR* dir = opendir(folder.c_str());
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (entry->d_type != DT_DIR || name == "." || name == "..") continue;
    for (const std::string& file : FilesIn(folder + name + "/", ".xml")) files.push_back(file);
  }
  closedir(dir);
  return files;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern, int group = 1) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[group]);
  return found;
}

const std::regex kFolderIncludePattern("#include \"(?:[A-Za-z0-9_]+/)*([A-Za-z0-9_]+\\.h)\"");

// The header whose names count as a source file's own: the one of its
// stem, or, for a part of a class split over several files, the header of
// its folder that declares the class whose members it defines.
std::string StemOrClassHeaderText(const std::string& file, const std::string& source) {
  const std::string stemHeader = vextest::ReadFile(file.substr(0, file.size() - 4) + ".h");
  if (!stemHeader.empty()) return stemHeader;
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  const std::regex classPattern("(?:^|\\n)class ([A-Za-z0-9_]+)[^;{]*\\{");
  for (const std::string& name : Matches(source, kFolderIncludePattern)) {
    const std::string header = vextest::ReadFile(folder + name);
    for (const std::string& declared : Matches(header, classPattern))
      if (source.find(declared + "::") != std::string::npos) return header;
  }
  return std::string();
}

// The own header with the client's headers it includes (`root`: the folder
// the include paths start from): a window's page classes and parts, and
// the files of a window split over several, name the window's layout
// through the header of what they are built on.
std::string OwnHeaderText(const std::string& root, const std::string& file, const std::string& source) {
  std::string text = StemOrClassHeaderText(file, source);
  const std::regex clientInclude("#include \"([A-Za-z0-9_/]+\\.h)\"");
  for (const std::string& path : Matches(text, clientInclude)) text += vextest::ReadFile(root + path);
  return text;
}

bool IsCjk(char32_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Decodes one UTF-8 sequence at `i` (advancing it); a broken byte counts as
// itself.
char32_t NextCodePoint(const std::string& text, size_t& i) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (i + extra >= text.size()) extra = 0;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  i += 1 + extra;
  return c;
}

// The face names of fonts are names, not texts.
bool IsFontFaceName(const std::string& literal) { return literal == "微软雅黑" || literal == "宋体"; }

std::string LineOf(const std::string& text, size_t at) {
  return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Comments blanked out (line breaks kept), so a Chinese comment is no
// finding and line numbers stay.
std::string WithoutComments(const std::string& source) {
  std::string out = source;
  for (size_t i = 0; i + 1 < out.size();) {
    if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i++];
      while (i < out.size() && out[i] != quote && out[i] != '\n') i += out[i] == '\\' ? 2 : 1;
      ++i;
    } else if (out[i] == '/' && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out[i] == '/' && out[i + 1] == '*') {
      while (i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/')) {
        if (out[i] != '\n') out[i] = ' ';
        ++i;
      }
      if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// Texts that read the same in every language: names, units and codes.
bool IsLanguageNeutral(const std::string& text) {
  static const std::set<std::string> neutral = {"Vexor", "English", "AI", "UDP", "TCP", ".jpg"};
  return neutral.count(text) > 0;
}

// A word of Latin letters (two or more in a row) outside character
// references ("&lt;" is a sign, not a word).
bool HasLatinWord(const std::string& text) {
  int run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const size_t semicolon = text.find(';', i);
      if (semicolon != std::string::npos) {
        i = semicolon;
        run = 0;
        continue;
      }
    }
    run = std::isalpha(static_cast<unsigned char>(text[i])) ? run + 1 : 0;
    if (run >= 2) return true;
  }
  return false;
}

// The attributes whose values a user reads.
bool IsShownText(const std::string& attribute) {
  return attribute == "text" || attribute == "tooltip" || attribute == "emptytext";
}

// A text of signs only ("×", "&lt;&lt;"): no letter or digit outside
// character references.
bool IsSignsOnly(const std::string& text) {
  if (text.empty() || text.compare(0, 7, "STRING_") == 0 || !CjkCharactersOf(text).empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const size_t semicolon = text.find(';', i);
      if (semicolon != std::string::npos) {
        i = semicolon;
        continue;
      }
    }
    if (std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Pictures on buttons that are no icons: the replay cell's play-state
// picture tells a state its cell's text names.
bool IsStatePicture(const std::string& attributes) {
  return attributes.find("name=\"REVideoShowPic\"") != std::string::npos;
}

// A button that shows only a sign, or only a picture, tells what it does in
// its tooltip.
void CheckIconButtonTip(const std::string& where, const std::string& tag, const std::string& attributes,
                        std::vector<std::string>* findings) {
  if (tag != "Button" && tag != "Option") return;
  if (attributes.find("tooltip=\"") != std::string::npos) return;
  const std::regex textPattern("\\btext=\"([^\"]*)\"");
  std::smatch text;
  const bool hasText = std::regex_search(attributes, text, textPattern) && !std::string(text[1]).empty();
  if (hasText && IsSignsOnly(text[1])) {
    findings->push_back(where + ": a " + tag + " showing only \"" + std::string(text[1]) + "\" has no tooltip");
  } else if (!hasText && std::regex_search(attributes, std::regex("\\b(normal|bk|fore)image=\"")) &&
             !IsStatePicture(attributes)) {
    findings->push_back(where + ": a " + tag + " showing only a picture has no tooltip");
  }
}

// The colour of a dialog's title bar: the first row of a window with a
// caption band, when it paints one; empty otherwise.
std::string TitleBarColour(const std::string& xml) {
  std::smatch caption;
  if (!std::regex_search(xml, caption, std::regex("<Window\\b[^>]*\\bcaption=\"0,0,0,[1-9]"))) return std::string();
  const std::string rest = caption.suffix();
  std::smatch row;
  if (!std::regex_search(rest, row, std::regex("<HorizontalLayout\\b[^>]*>"))) return std::string();
  const std::string tag = row[0];
  std::smatch colour;
  return std::regex_search(tag, colour, std::regex("\\bbkcolor=\"(#[0-9A-Fa-f]{8})\"")) ? std::string(colour[1])
                                                                                           : std::string();
}

// A pale header (every channel at 0xE0 or more) with dark text is the
// light dialogs' look, not a colour of its own.
bool IsPale(const std::string& colour) {
  for (size_t at = 3; at < 9; at += 2)
    if (std::strtoul(colour.substr(at, 2).c_str(), nullptr, 16) < 0xE0) return false;
  return true;
}

// Dialogs carry the one blue title bar, but where their own colour is
// given (the alarm video's #FF1795C7); the main window's row is its tab
// strip.
void CheckTitleBar(const std::string& name, const std::string& xml, std::vector<std::string>* findings) {
  static const std::map<std::string, std::string> ownColours = {{"DLG_ALARM_VEDIO.xml", "#FF1795C7"},
                                                                {"MAIN_WND.xml", "#FF1F2A3C"}};
  const std::string colour = TitleBarColour(xml);
  if (colour.empty() || colour == kDialogTitleBlue || IsPale(colour)) return;
  const auto own = ownColours.find(name);
  if (own != ownColours.end() && own->second == colour) return;
  findings->push_back("layout " + name + ": a title bar of " + colour + ", not the dialogs' " + kDialogTitleBlue);
}

void CheckLayoutTexts(const std::string& name, const std::string& xml, std::vector<std::string>* findings) {
  // Elements other than fonts; a font's name attribute is its face.
  const std::regex elementPattern("<([A-Za-z]+)\\b([^>]*)>");
  const std::regex attributePattern("([A-Za-z_]+)=\"([^\"]*)\"");
  for (std::sregex_iterator it(xml.begin(), xml.end(), elementPattern), end; it != end; ++it) {
    if ((*it)[1] == "Font") continue;
    const std::string attributes = (*it)[2];
    CheckIconButtonTip("layout " + name + ":" + LineOf(xml, static_cast<size_t>(it->position())), (*it)[1], attributes,
                       findings);
    for (std::sregex_iterator at(attributes.begin(), attributes.end(), attributePattern); at != end; ++at) {
      const std::string value = (*at)[2];
      const std::string where = "layout " + name + ":" + LineOf(xml, static_cast<size_t>(it->position())) + ": " +
                                std::string((*at)[1]) + "=\"" + value + "\"";
      if (!CjkCharactersOf(value).empty()) {
        findings->push_back(where + " is a Chinese text of its own, not a STRING_ key");
      } else if (IsShownText((*at)[1]) && value.compare(0, 7, "STRING_") != 0 && HasLatinWord(value) &&
                 !IsLanguageNeutral(value)) {
        findings->push_back(where + " is a word of its own, not a STRING_ key");
      }
    }
  }
}

void CheckSourceTexts(const std::string& file, std::vector<std::string>* findings) {
  const std::string source = WithoutComments(vextest::ReadFile(file));
  const std::regex literalPattern("(?:L|u8|u|U)?\"((?:[^\"\\\\\n]|\\\\.)*)\"");
  for (std::sregex_iterator it(source.begin(), source.end(), literalPattern), end; it != end; ++it) {
    const std::string literal = (*it)[1];
    if (IsFontFaceName(literal) || CjkCharactersOf(literal).empty()) continue;
    findings->push_back(file + ":" + LineOf(source, static_cast<size_t>(it->position())) + ": \"" + literal +
                        "\" is a Chinese text in the code, not a language lookup");
  }
}

void CheckEnglishFile(const std::string& path, std::vector<std::string>* findings) {
  std::istringstream lines(vextest::ReadFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos || line.compare(0, 7, "STRING_") != 0) continue;
    const std::string key = line.substr(0, equals);
    // The languages' own names are in their own script.
    if (key.compare(0, 11, "STRING_CHN_") == 0) continue;
    // Full-width punctuation is tolerated; Chinese words are not.
    const std::u32string cjk = CjkCharactersOf(line.substr(equals + 1));
    const bool words = std::any_of(cjk.begin(), cjk.end(), [](char32_t c) { return c >= 0x3400 && c < 0xFF00; });
    if (words) findings->push_back("English " + key + " holds Chinese: " + line);
  }
}

// The texts of a language file by key.
std::map<std::string, std::string> LanguageTexts(const std::string& path) {
  std::map<std::string, std::string> texts;
  std::istringstream lines(vextest::ReadFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos || line.compare(0, 7, "STRING_") != 0) continue;
    texts[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return texts;
}

// A key whose Chinese is its English sentence shows the Chinese user
// English.
void CheckOneLanguageAtATime(const std::string& folder, std::vector<std::string>* findings) {
  const std::map<std::string, std::string> english = LanguageTexts(folder + "English.lang");
  for (const auto& [key, text] : LanguageTexts(folder + "chinese.lang")) {
    const auto same = english.find(key);
    if (same == english.end() || same->second != text || !HasLatinWord(text) || IsLanguageNeutral(text)) continue;
    findings->push_back("chinese " + key + " is the English text: " + text);
  }
}

// A language's texts by key, for each language file of the client.
using LanguageFiles = std::map<std::string, std::map<std::string, std::string>>;

// Two buttons or options side by side (children of one container) whose
// keys differ in one language but read the same in another give that
// language's user two choices of one name.
void CheckSideBySideChoices(const std::string& where, const std::vector<std::string>& keys,
                            const LanguageFiles& languages, std::vector<std::string>* findings) {
  for (size_t i = 0; i < keys.size(); ++i) {
    for (size_t j = i + 1; j < keys.size(); ++j) {
      std::set<std::string> sameIn;
      bool differSomewhere = false;
      for (const auto& [language, texts] : languages) {
        const auto first = texts.find(keys[i]);
        const auto second = texts.find(keys[j]);
        if (first == texts.end() || second == texts.end()) continue;
        if (first->second == second->second) sameIn.insert(language);
        else differSomewhere = true;
      }
      if (!differSomewhere) continue;
      for (const std::string& language : sameIn) {
        findings->push_back(where + ": " + keys[i] + " and " + keys[j] + " side by side both read \"" +
                            languages.at(language).at(keys[i]) + "\" in " + language);
      }
    }
  }
}

void CheckSideBySideLayoutChoices(const std::string& name, const std::string& xml, const LanguageFiles& languages,
                                  std::vector<std::string>* findings) {
  const std::regex tagPattern("<(/?)([A-Za-z]+)\\b((?:[^>\"]|\"[^\"]*\")*?)(/?)>");
  const std::regex keyPattern("\\btext=\"(STRING_[A-Za-z0-9_]+)\"");
  // The keys of each open element's buttons and options, and where it opens.
  std::vector<std::pair<std::string, std::vector<std::string>>> open = {{"layout " + name, {}}};
  for (std::sregex_iterator it(xml.begin(), xml.end(), tagPattern), end; it != end; ++it) {
    const std::string tag = (*it)[2];
    if ((*it)[1] == "/") {
      if (open.size() < 2) continue;
      CheckSideBySideChoices(open.back().first, open.back().second, languages, findings);
      open.pop_back();
      continue;
    }
    const std::string attributes = (*it)[3];
    std::smatch key;
    if ((tag == "Button" || tag == "Option") && std::regex_search(attributes, key, keyPattern))
      open.back().second.push_back(key[1]);
    if ((*it)[4] != "/") open.push_back({"layout " + name + ":" + LineOf(xml, static_cast<size_t>(it->position())), {}});
  }
}

// Control name -> class of every control of a built layout.
void CollectControls(DirectUICore::CControlUI* control, std::map<std::string, std::string>* out) {
  if (!control) return;
  if (!control->GetName().empty()) (*out)[vexbase::WideToUtf8(control->GetName())] = vexbase::WideToUtf8(control->GetClass());
  if (auto* container = dynamic_cast<DirectUICore::CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) CollectControls(container->GetItemAt(i), out);
  }
}

// The toolkit class a cast in the client's code asks for.
std::string ClassOfCast(const std::string& castType) {
  static const std::map<std::string, std::string> classes = {
      {"CComboUI", "ComboUI"}, {"CEditUI", "EditUI"}, {"CCheckBoxUI", "CheckBoxUI"}, {"COptionUI", "OptionUI"},
      {"CLabelUI", "LabelUI"}, {"CAnimationUI", "AnimationUI"}, {"CButtonUI", "ButtonUI"}};
  auto found = classes.find(castType);
  return found == classes.end() ? std::string() : found->second;
}

bool CastFits(const std::string& wanted, const std::string& actual) {
  if (wanted.empty() || wanted == actual) return true;
  // Check boxes are options, options are buttons, buttons and texts are labels.
  static const std::map<std::string, std::set<std::string>> derived = {
      {"OptionUI", {"CheckBoxUI"}},
      {"ButtonUI", {"OptionUI", "CheckBoxUI"}},
      {"LabelUI", {"ButtonUI", "OptionUI", "CheckBoxUI", "TextUI", "EditUI"}}};
  auto found = derived.find(wanted);
  return found != derived.end() && found->second.count(actual);
}

// Stands in for the client's own control classes (tiles, cells, charts),
// which their owners create, so that their names count as well.
class LayoutCheckControlFactory : public DirectUICore::IDialogBuilderCallback {
 public:
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::unique_ptr<DirectUICore::CControlUI> builtin{DirectUICore::CDialogBuilder::CreateBuiltinControl(className)})
      return nullptr;
    return new DirectUICore::CContainerUI;
  }
};

}  // namespace

std::u32string CjkCharactersOf(const std::string& text) {
  std::u32string found;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    size_t semicolon = std::string::npos;
    if (text.compare(i, 3, "&#x") == 0 || text.compare(i, 3, "&#X") == 0) {
      semicolon = text.find(';', i);
      if (semicolon != std::string::npos) c = static_cast<char32_t>(std::strtoul(text.c_str() + i + 3, nullptr, 16));
    } else if (text.compare(i, 2, "&#") == 0) {
      semicolon = text.find(';', i);
      if (semicolon != std::string::npos) c = static_cast<char32_t>(std::strtoul(text.c_str() + i + 2, nullptr, 10));
    } else if (text.compare(i, 2, "\\u") == 0 && i + 6 <= text.size()) {
      c = static_cast<char32_t>(std::strtoul(text.substr(i + 2, 4).c_str(), nullptr, 16));
      semicolon = i + 5;
    }
    if (semicolon != std::string::npos) {
      i = semicolon + 1;
    } else {
      c = NextCodePoint(text, i);
    }
    if (IsCjk(c)) found.push_back(c);
  }
  return found;
}

std::vector<std::string> CodeFolders(const std::string& folder) {
  std::vector<std::string> folders = {folder};
  for (size_t next = 0; next < folders.size(); ++next) {
    DIR* dir = opendir(folders[next].c_str());
    if (!dir) continue;
    std::vector<std::string> found;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (entry->d_type != DT_DIR || name == "." || name == ".." || name == "tests") continue;
      found.push_back(folders[next] + name + "/");
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    folders.insert(folders.end(), found.begin(), found.end());
  }
  return folders;
}

std::vector<std::string> CheckLayoutsAndTexts(const LayoutCheckInput& input) {
  std::vector<std::string> findings;
  std::map<std::string, std::map<std::string, std::string>> layouts;
  std::set<std::string> keys;
  const std::regex keyPattern("(STRING_[A-Za-z0-9_]+)");

  LayoutCheckControlFactory ownControls;
  const LanguageFiles languages = {{"English", LanguageTexts(input.languageFolder + "English.lang")},
                                   {"chinese", LanguageTexts(input.languageFolder + "chinese.lang")}};
  for (const std::string& file : LayoutFilesIn(input.resourceFolder)) {
    const std::string name = file.substr(input.resourceFolder.size());
    DirectUICore::CDialogBuilder builder;
    // Built into a holder, so every top-level element of a page's layout
    // counts, not only the first.
    auto root = std::make_unique<DirectUICore::CVerticalLayoutUI>();
    const std::string xml = vextest::ReadFile(file);
    CheckLayoutTexts(name, xml, &findings);
    CheckTitleBar(name, xml, &findings);
    CheckSideBySideLayoutChoices(name, xml, languages, &findings);
    if (!builder.Create(vexbase::Utf8ToWide(name), &ownControls, nullptr, root.get())) {
      findings.push_back("layout " + name + " does not build");
      continue;
    }
    CollectControls(root.get(), &layouts[name]);
    for (const std::string& key : Matches(xml, keyPattern)) keys.insert(key);
  }

  // The include paths start at the folder that holds the resources.
  const std::string root = input.resourceFolder.substr(0, input.resourceFolder.rfind('/', input.resourceFolder.size() - 2) + 1);
  const std::regex layoutPattern("L\"([A-Za-z0-9_/]+\\.xml)\"");
  const std::regex lookupPattern("(?:FindControl|Find)\\(L\"([A-Za-z0-9_]+)\"\\)");
  const std::regex tablePattern("UI_ON_NOTIFY\\(L\"[a-z]+\", L\"([A-Za-z0-9_]+)\"");
  const std::regex madePattern("SetName\\(L\"([A-Za-z0-9_]+)\"\\)");
  // A control built from a layout text in the code.
  const std::regex builtPattern("name=\\\\\"([A-Za-z0-9_]+)\\\\\"");
  const std::regex castPattern("dynamic_cast<DirectUICore::(C[A-Za-z]+)\\*>\\(FindControl\\(L\"([A-Za-z0-9_]+)\"\\)\\)");
  for (const std::string& folder : input.sourceFolders) {
    for (const std::string& table : FilesIn(folder, ".inc")) {
      for (const std::string& key : Matches(vextest::ReadFile(table), keyPattern)) keys.insert(key);
    }
    // Controls a file of the folder makes and names itself, or builds from
    // a layout text of its own, are in no layout (one part of a split
    // window may make what another handles).
    std::set<std::string> made;
    for (const std::string& file : FilesIn(folder, ".cpp")) {
      const std::string source = vextest::ReadFile(file);
      for (const std::string& name : Matches(source, madePattern)) made.insert(name);
      for (const std::string& name : Matches(source, builtPattern)) made.insert(name);
    }
    for (const std::string& file : FilesIn(folder, ".cpp")) {
      if (std::find(input.skippedSources.begin(), input.skippedSources.end(), file) != input.skippedSources.end())
        continue;
      const std::string source = vextest::ReadFile(file);
      const std::string text = source + OwnHeaderText(root, file, source);
      for (const std::string& key : Matches(text, keyPattern)) keys.insert(key);
      const std::set<std::string> named = Matches(text, layoutPattern);
      std::set<std::string> wanted = Matches(source, lookupPattern);
      for (const std::string& name : Matches(source, tablePattern)) wanted.insert(name);
      for (const std::string& name : made) wanted.erase(name);
      if (named.empty()) continue;
      for (const std::string& control : wanted) {
        bool found = false;
        for (const std::string& layout : named) found = found || layouts[layout].count(control);
        if (!found) findings.push_back(file + ": no control " + control + " in its layouts");
      }
      for (std::sregex_iterator it(source.begin(), source.end(), castPattern), end; it != end; ++it) {
        const std::string wantedClass = ClassOfCast((*it)[1]);
        for (const std::string& layout : named) {
          auto control = layouts[layout].find((*it)[2]);
          if (control != layouts[layout].end() && !CastFits(wantedClass, control->second))
            findings.push_back(file + ": " + std::string((*it)[2]) + " is " + control->second + ", cast to " +
                               std::string((*it)[1]));
        }
      }
    }
  }

  for (const std::string& folder : input.textFolders) {
    for (const char* suffix : {".cpp", ".h", ".inc"}) {
      for (const std::string& file : FilesIn(folder, suffix)) {
        CheckSourceTexts(file, &findings);
        for (const std::string& key : Matches(vextest::ReadFile(file), keyPattern)) keys.insert(key);
      }
    }
  }
  CheckEnglishFile(input.languageFolder + "English.lang", &findings);
  CheckOneLanguageAtATime(input.languageFolder, &findings);

  for (const char* language : {"English", "chinese"}) {
    langsel::LanguageTable table;
    if (!table.Load(input.languageFolder, language)) {
      findings.push_back(std::string("language ") + language + " does not load");
      continue;
    }
    for (const std::string& key : keys) {
      if (!table.Has(key)) findings.push_back(std::string(language) + " lacks " + key);
    }
  }
  return findings;
}
