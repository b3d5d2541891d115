// The web portal's page that the event host opens: one page for every
// route (the route and its query follow '#', so only "/portal/" reaches the
// server); its script reports the query it was opened with to
// "/portal/seen", where the journal shows it. The page fills its view with
// one colour (#1E90FF, #22AA44 after a press) and reports what reaches it to
// "/portal/event": its size at load and after each resize
// (kind=size&width=&height=), each press (kind=press&x=&y=) and each key
// (kind=key&key=), so a test sees that the page shows and takes input.
#include "routes/routes.h"

namespace cloudsim {
namespace {

constexpr char kPortalPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>portal</title>"
    "<style>html,body{margin:0;height:100%;background:#1E90FF;overflow:hidden}</style></head><body>portal<script>"
    "var hash = location.hash; var at = hash.indexOf('?');"
    "fetch('/portal/seen?route=' + encodeURIComponent(at < 0 ? hash.substring(1) : hash.substring(1, at)) +"
    " (at < 0 ? '' : '&' + hash.substring(at + 1)));"
    "function report(query) { fetch('/portal/event?' + query); }"
    "function size() { report('kind=size&width=' + innerWidth + '&height=' + innerHeight); }"
    "size(); addEventListener('resize', size);"
    "addEventListener('mousedown', function (e) {"
    " document.documentElement.style.background = document.body.style.background = '#22AA44';"
    " report('kind=press&x=' + e.clientX + '&y=' + e.clientY); });"
    "addEventListener('keydown', function (e) { report('kind=key&key=' + encodeURIComponent(e.key)); });"
    "</script></body></html>";

Answer PortalPageAnswer(const Request&, RouteContext&) { return Answer::Text(200, kPortalPage, "text/html; charset=utf-8"); }

Answer PortalSeenAnswer(const Request&, RouteContext&) { return Answer::Text(200, "seen\n"); }

}  // namespace

void AddPortalRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/", PortalPageAnswer, TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/seen", PortalSeenAnswer, TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/event", PortalSeenAnswer, TokenRule::None);
}

}  // namespace cloudsim
