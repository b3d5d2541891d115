#pragma once
// The web portal's pages the event host opens (page numbers 1-9 of command
// 5) and the portal's address, a setting: "Address" in section "Portal" of
// "evhost.ini" in the data folder, else "portal_address" in section
// "client" of the service settings file, else the built-in default. The address
// must be https, or http on the loopback interface only; it may be written
// protocol-relative ("//host"), which means https. The token and the
// account are percent-encoded into the query.
#include <optional>
#include <string>

inline constexpr char kDefaultPortalAddress[] = "https://portal.vexor.example.com";

// The portal address to use, normalised (scheme included, no trailing
// '/'); nullopt when the setting names an address that is not allowed.
std::optional<std::string> PortalAddress();
// The certificate authority the portal's server certificate may also be
// signed by ("CaFile" of the same section, else "ca_file" of the service
// settings' section "service"; a PEM file; empty: the system's trust only).
std::string PortalCaFile();
// True for https addresses and for http ones on 127.0.0.0/8 or localhost.
bool IsAllowedPortalAddress(const std::string& address);
// The language tag the pages are asked in: "en-US" for an English client,
// else "zh-CN".
const char* PortalLanguageTag(bool english);
// The address of page `page` (1-9) with the values; nullopt for any other page.
std::optional<std::string> PortalPageAddress(const std::string& portal, int page, const std::string& token,
                                             const std::string& account);
