#pragma once
// The product's XDG .desktop entries: the client's launcher in the
// applications menu (and on the desktop when the user has a desktop
// folder), the uninstaller's entry in the menu, and vexord's entry, the
// handler of the "vexord" URL scheme.
// Removal takes exactly these file names, nothing that merely resembles
// them.
#include <string>
#include <vector>

inline constexpr char kClientEntryName[] = "vexor.desktop";
inline constexpr char kUrlEntryName[] = "vexord.desktop";
inline constexpr char kUninstallEntryName[] = "vexor-uninstall.desktop";

// $XDG_DATA_HOME/applications/, else ~/.local/share/applications/.
std::string ApplicationsFolder();
// $XDG_DESKTOP_DIR/, else ~/Desktop/; empty when that folder does not exist.
std::string DesktopFolder();

// The client's launcher: the program and its working folder, named in
// both languages (the desktop shows the user's: "VEXOR", "霁川" for
// Chinese) with the product's icon (the installation's
// ResCfg/APP_ICON_VEXOR.png).
std::string ClientEntryText(const std::string& program, const std::string& folder);
// The uninstaller `program` of the installation in `folder` in the menu,
// named in both languages ("Uninstall", "卸载 霁川"), with the icon.
std::string UninstallEntryText(const std::string& program, const std::string& folder);
// vexord as the scheme handler: the address reaches it as one argument.
std::string UrlHandlerEntryText(const std::string& program);
// Writes `text` to folder + name by a temporary file and a rename.
bool WriteDesktopEntry(const std::string& folder, const std::string& name, const std::string& text, bool executable);
// Makes `entryName` the default handler of "x-scheme-handler/<scheme>" in
// $XDG_CONFIG_HOME/mimeapps.list (else ~/.config/mimeapps.list), keeping
// every other line of that file.
bool SetDefaultSchemeHandler(const std::string& scheme, const std::string& entryName);
// Drops the line making `entryName` the default handler of the scheme (a
// line naming another handler stays); a [Default Applications] section
// left empty goes, and so does a file left empty.
bool RemoveDefaultSchemeHandler(const std::string& scheme, const std::string& entryName);
// Removes the product's entries (the exact names above) from `folder`.
void RemoveProductEntries(const std::string& folder);
