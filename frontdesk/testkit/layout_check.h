#pragma once
// The layout check of the client: every layout in ResCfg builds; every
// control name a source file looks up (FindControl, event-table entries)
// exists in a layout that file names, with the class a dynamic_cast gives
// it; every STRING_ key of the sources, the layouts and the error-code
// table is in both language files. Each finding is one line.
#include <string>
#include <vector>

struct LayoutCheckInput {
  std::string resourceFolder;  // ResCfg, with '/'
  std::string languageFolder;  // I18N, with '/'
  std::vector<std::string> sourceFolders;
};

std::vector<std::string> CheckLayoutsAndTexts(const LayoutCheckInput& input);
