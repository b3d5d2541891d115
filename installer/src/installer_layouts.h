#pragma once
// The installer's layouts, built into the program (it runs before anything
// is installed, so it has no layout folder to read): the message box, the
// language dialog and the setup wizard.
extern const wchar_t kMessageBoxLayout[];
extern const wchar_t kLangSelLayout[];
extern const wchar_t kInstallerLayout[];
