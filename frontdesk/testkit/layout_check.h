#pragma once
// The layout check of the client: every layout in ResCfg builds; every
// control name a source file looks up (FindControl, event-table entries)
// exists in a layout that file names, with the class a dynamic_cast gives
// it; every STRING_ key of the sources, the layouts and the error-code
// table is in both language files; no layout shows a Chinese text of its
// own (a text attribute holding CJK characters, written out or as character
// references: it belongs in the language files), nor a word of Latin
// letters of its own (a text, tooltip or empty-text attribute that is no
// key), nor a button or option showing only a sign or only a picture without
// a tooltip, nor a dialog's title bar of a colour other than the dialogs'
// blue (pale headers and the few bars with colours of their own aside);
// the English file holds no Chinese words, and no key of the Chinese
// file holds the English file's sentence (names, units and codes that read
// the same in both languages excepted), and no two buttons or options side
// by side read the same in one language while their keys differ in the
// other. The source files of `textFolders` are also held to that:
// a string literal with CJK characters (or \u escapes of them) is a
// finding, except the face names of fonts. Each finding is one line.
#include <string>
#include <vector>

struct LayoutCheckInput {
  std::string resourceFolder;  // ResCfg, with '/'
  std::string languageFolder;  // I18N, with '/'
  std::vector<std::string> sourceFolders;
  // Sources of those folders that are not read (full paths).
  std::vector<std::string> skippedSources;
  // Sources whose string literals must hold no Chinese text (their STRING_
  // keys count as well).
  std::vector<std::string> textFolders;
};

// The CJK characters and full-width forms of a UTF-8 text (after decoding
// "&#x...;" and "&#...;" references and C "\uXXXX" escapes), in order;
// empty when there are none.
std::u32string CjkCharactersOf(const std::string& text);

std::vector<std::string> CheckLayoutsAndTexts(const LayoutCheckInput& input);

// `folder` (with '/') and its sub-folders at any depth, each with '/', but
// a "tests" folder and what it holds: the code of an area laid out in
// sub-folders, for sourceFolders and textFolders (which read no deeper
// than the folders named).
std::vector<std::string> CodeFolders(const std::string& folder);
