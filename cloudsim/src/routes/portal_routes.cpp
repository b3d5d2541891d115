// The web portal's page that the event host opens: one page for every
// route (the route and its query follow '#', so only "/portal/" reaches the
// server); its script reports the query it was opened with to
// "/portal/seen", where the journal shows it.
#include "routes/routes.h"

namespace cloudsim {
namespace {

constexpr char kPortalPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>portal</title></head><body>portal<script>"
    "var hash = location.hash; var at = hash.indexOf('?');"
    "fetch('/portal/seen?route=' + encodeURIComponent(at < 0 ? hash.substring(1) : hash.substring(1, at)) +"
    " (at < 0 ? '' : '&' + hash.substring(at + 1)));"
    "</script></body></html>";

Answer PortalPageAnswer(const Request&, RouteContext&) { return Answer::Text(200, kPortalPage, "text/html; charset=utf-8"); }

Answer PortalSeenAnswer(const Request&, RouteContext&) { return Answer::Text(200, "seen\n"); }

}  // namespace

void AddPortalRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/", PortalPageAnswer, TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/seen", PortalSeenAnswer, TokenRule::None);
}

}  // namespace cloudsim
