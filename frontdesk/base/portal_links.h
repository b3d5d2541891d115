#pragma once
// The pages of the service's web portal that the title menu opens with the
// signed-in user's token. The portal host is the setting [client]
// portal_host of the service settings file; an address is composed once
// from it and opened over https only (OpenWebPage), and without a usable
// host nothing is opened, so the token never goes to a host nobody chose.
#include <string>

// The host (with an optional port), any scheme and trailing '/' removed;
// empty when unset or when it holds anything but host characters.
std::string PortalHost();
// Host and path of a portal page: the host, then `path` (which starts
// with '/' or '#'), then the token and the account URL-encoded as
// "token=...&username=..." after `path`'s own '?'; empty without a host.
std::string PortalPageAddress(const std::string& path, const std::string& token, const std::string& account);
// The maker's web site ([client] home_page), host and path.
std::string MakerSiteAddress();
