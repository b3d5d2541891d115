#include "testkit/layout_check.h"

#include <dirent.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/langsel/language_table.h>
#include <vexor/testsupport/temp_dir.h>

#include <map>
#include <memory>
#include <regex>
#include <set>

namespace {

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

std::vector<std::string> CheckLayoutsAndTexts(const LayoutCheckInput& input) {
  std::vector<std::string> findings;
  std::map<std::string, std::map<std::string, std::string>> layouts;
  std::set<std::string> keys;
  const std::regex keyPattern("(STRING_[A-Za-z0-9_]+)");

  LayoutCheckControlFactory ownControls;
  for (const std::string& file : LayoutFilesIn(input.resourceFolder)) {
    const std::string name = file.substr(input.resourceFolder.size());
    DirectUICore::CDialogBuilder builder;
    // Built into a holder, so every top-level element of a page's layout
    // counts, not only the first.
    auto root = std::make_unique<DirectUICore::CVerticalLayoutUI>();
    if (!builder.Create(vexbase::Utf8ToWide(name), &ownControls, nullptr, root.get())) {
      findings.push_back("layout " + name + " does not build");
      continue;
    }
    CollectControls(root.get(), &layouts[name]);
    for (const std::string& key : Matches(vextest::ReadFile(file), keyPattern)) keys.insert(key);
  }

  const std::regex layoutPattern("L\"([A-Za-z0-9_/]+\\.xml)\"");
  const std::regex lookupPattern("(?:FindControl|Find)\\(L\"([A-Za-z0-9_]+)\"\\)");
  const std::regex tablePattern("UI_ON_NOTIFY\\(L\"[a-z]+\", L\"([A-Za-z0-9_]+)\"");
  const std::regex madePattern("SetName\\(L\"([A-Za-z0-9_]+)\"\\)");
  const std::regex castPattern("dynamic_cast<DirectUICore::(C[A-Za-z]+)\\*>\\(FindControl\\(L\"([A-Za-z0-9_]+)\"\\)\\)");
  for (const std::string& folder : input.sourceFolders) {
    for (const std::string& table : FilesIn(folder, ".inc")) {
      for (const std::string& key : Matches(vextest::ReadFile(table), keyPattern)) keys.insert(key);
    }
    for (const std::string& file : FilesIn(folder, ".cpp")) {
      const std::string header = file.substr(0, file.size() - 4) + ".h";
      const std::string source = vextest::ReadFile(file);
      const std::string text = source + vextest::ReadFile(header);
      for (const std::string& key : Matches(text, keyPattern)) keys.insert(key);
      const std::set<std::string> named = Matches(text, layoutPattern);
      std::set<std::string> wanted = Matches(source, lookupPattern);
      for (const std::string& name : Matches(source, tablePattern)) wanted.insert(name);
      // Controls the file makes and names itself are not in any layout.
      for (const std::string& name : Matches(source, madePattern)) wanted.erase(name);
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
