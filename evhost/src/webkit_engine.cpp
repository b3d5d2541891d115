#include "webkit_engine.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <vexor/base/folders.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "evhost_log.h"
#include "portal_pages.h"

namespace {

class WebKitGtkEngine final : public IWebEngine {
 public:
  explicit WebKitGtkEngine(std::function<unsigned long(HWND)> nativeWindowOf)
      : nativeWindowOf_(std::move(nativeWindowOf)) {
    thread_ = std::thread([this] { RunGtk(); });
    std::unique_lock<std::mutex> lock(mutex_);
    started_.wait(lock, [this] { return ready_; });
  }
  ~WebKitGtkEngine() override {
    if (context_) {
      OnGtk([this] {
        if (window_) gtk_widget_destroy(window_);
        window_ = nullptr;
        g_main_loop_quit(loop_);
      });
    }
    thread_.join();
  }
  void Load(const std::string& url) override {
    OnGtk([this, url] {
      if (!view_) return;
      // An address that differs from the page's only after '#' stays in the
      // same document, whose script read the language it was loaded in: a
      // new language loads it afresh.
      const bool sameDocument = !lastUrl_.empty() && Document(lastUrl_) == Document(url);
      lastUrl_ = url;
      certificateRefused_ = false;
      webkit_web_view_load_uri(view_, url.c_str());
      if (sameDocument && languageChanged_) webkit_web_view_reload(view_);
      languageChanged_ = false;
    });
  }
  void SetLanguage(const std::string& tag) override {
    OnGtk([this, tag] {
      if (!view_ || tag == language_) return;
      const gchar* languages[] = {tag.c_str(), nullptr};
      webkit_web_context_set_preferred_languages(webkit_web_view_get_context(view_), languages);
      languageChanged_ = !language_.empty();
      language_ = tag;
    });
  }
  void Stop() override {
    OnGtk([this] {
      if (view_) webkit_web_view_stop_loading(view_);
    });
  }
  void Reload() override {
    OnGtk([this] {
      if (view_) webkit_web_view_reload(view_);
    });
  }
  void Place(HWND window, const RECT& area) override {
    const unsigned long parent = nativeWindowOf_ ? nativeWindowOf_(window) : 0;
    if (!parent) return;
    OnGtk([this, parent, area] { Embed(parent, area); });
  }

 private:
  static gboolean RunTask(gpointer data) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
  }
  static std::string Document(const std::string& url) { return url.substr(0, url.find('#')); }
  void OnGtk(std::function<void()> task) {
    if (!context_) return;
    g_main_context_invoke(context_, &WebKitGtkEngine::RunTask, new std::function<void()>(std::move(task)));
  }
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto* engine = static_cast<WebKitGtkEngine*>(self);
    if (uri && engine->newWindow_) engine->newWindow_(uri);
    return nullptr;
  }
  // A server certificate the system does not trust is taken only when it
  // verifies, host name included, against the portal's configured
  // authority; the page is then loaded again.
  static gboolean OnTlsErrors(WebKitWebView* view, gchar* failingUri, GTlsCertificate* certificate,
                              GTlsCertificateFlags, gpointer self) {
    auto* engine = static_cast<WebKitGtkEngine*>(self);
    const std::string caFile = PortalCaFile();
    if (caFile.empty() || !certificate || !failingUri) return FALSE;
    GTlsCertificate* authority = g_tls_certificate_new_from_file(caFile.c_str(), nullptr);
    GUri* uri = g_uri_parse(failingUri, G_URI_FLAGS_NONE, nullptr);
    bool trusted = false;
    if (authority && uri && g_uri_get_host(uri)) {
      GSocketConnectable* identity = g_network_address_new(g_uri_get_host(uri), static_cast<guint16>(g_uri_get_port(uri)));
      trusted = g_tls_certificate_verify(certificate, identity, authority) == 0;
      g_object_unref(identity);
      if (trusted) {
        webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                          g_uri_get_host(uri));
      }
    }
    if (uri) g_uri_unref(uri);
    if (authority) g_object_unref(authority);
    if (!trusted) {
      WriteLogLine(L"the portal's certificate is not trusted: the page is not shown");
      // Trying again would meet the same certificate.
      engine->certificateRefused_ = true;
      return FALSE;
    }
    webkit_web_view_load_uri(view, engine->lastUrl_.empty() ? failingUri : engine->lastUrl_.c_str());
    return TRUE;
  }
  void Report(PageTrouble::Kind kind, std::string detail) {
    if (trouble_) trouble_(PageTrouble{kind, std::move(detail)});
  }
  // A load given way to another (a stop, a new address) or a refused
  // certificate is no trouble to mend by loading again.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
    auto* engine = static_cast<WebKitGtkEngine*>(self);
    if (engine->certificateRefused_ || !error) return FALSE;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
      return FALSE;
    }
    engine->Report(PageTrouble::Kind::LoadFailed, error->message ? error->message : "unknown error");
    return FALSE;
  }
  // A portal answering with an error page has not shown the page either.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    if (status >= 400) {
      static_cast<WebKitGtkEngine*>(self)->Report(PageTrouble::Kind::LoadFailed,
                                                  "the portal answered " + std::to_string(status));
    }
  }
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
                                                                           : "ended";
    static_cast<WebKitGtkEngine*>(self)->Report(PageTrouble::Kind::WebProcessEnded, why);
  }
  // GTK thread: the view's X window becomes a child of `parent` at `area`.
  void Embed(unsigned long parent, const RECT& area) {
    if (!window_) return;
    const int width = std::max(1, static_cast<int>(area.right - area.left));
    const int height = std::max(1, static_cast<int>(area.bottom - area.top));
    GdkWindow* own = gtk_widget_get_window(window_);
    if (!own) return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(own));
    const Window xid = GDK_WINDOW_XID(own);
    if (parent != parent_) {
      XReparentWindow(display, xid, parent, area.left, area.top);
      parent_ = parent;
    }
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    XMoveResizeWindow(display, xid, area.left, area.top, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!gtk_widget_get_mapped(window_)) gtk_widget_show_all(window_);
    XFlush(display);
  }
  // A press in the page makes the view the focus of its GTK window. The X
  // focus is left as it is (the client's window, under a window manager):
  // keys reach the view while the pointer is over it, as the view's window
  // lies inside the focused one, and the client's own fields keep theirs.
  static gboolean OnPress(GtkWidget*, GdkEventButton*, gpointer self) {
    auto* engine = static_cast<WebKitGtkEngine*>(self);
    if (engine->view_) gtk_widget_grab_focus(GTK_WIDGET(engine->view_));
    return FALSE;
  }
  void RunGtk() {
    // GDK takes the X server's events in on the global default context, so
    // this thread runs that one: this program has no other GLib loop.
    GMainContext* context = g_main_context_default();
    const bool display = gtk_init_check(nullptr, nullptr);
    if (display) {
      loop_ = g_main_loop_new(context, FALSE);
      window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
      gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 768);
      // Its storage and caches in the data folder, where the uninstaller
      // finds them, not in the user's shared WebKit folders.
      const std::string data = vexbase::WebDataFolder();
      const std::string cache = data + "cache/";
      WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
          "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
      WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
      view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(web));
      g_object_unref(web);
      g_object_unref(manager);
      // Drawn in software: the X server may offer no accelerated drawing.
      webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      g_signal_connect(view_, "button-press-event", G_CALLBACK(&WebKitGtkEngine::OnPress), this);
      g_signal_connect(view_, "create", G_CALLBACK(&WebKitGtkEngine::OnCreate), this);
      g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(&WebKitGtkEngine::OnTlsErrors), this);
      g_signal_connect(view_, "load-failed", G_CALLBACK(&WebKitGtkEngine::OnLoadFailed), this);
      g_signal_connect(view_, "load-changed", G_CALLBACK(&WebKitGtkEngine::OnLoadChanged), this);
      g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&WebKitGtkEngine::OnWebProcessTerminated), this);
      gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
      gtk_widget_show(GTK_WIDGET(view_));
      // Unmapped until placed, so it never shows as a window of its own.
      gtk_widget_realize(window_);
    } else {
      WriteLogLine(L"no display for the web view: pages are not shown");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      context_ = display ? context : nullptr;
      ready_ = true;
    }
    started_.notify_all();
    if (display) {
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
  }

  std::function<unsigned long(HWND)> nativeWindowOf_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_;
  bool ready_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string lastUrl_;  // GTK thread only
  std::string language_;  // GTK thread only: the pages' language tag
  bool languageChanged_ = false;  // GTK thread only: since the last load
  bool certificateRefused_ = false;  // GTK thread only: for the last load
  unsigned long parent_ = 0;  // GTK thread only: the X window the view sits in
};

}  // namespace

std::unique_ptr<IWebEngine> MakeWebKitEngine(std::function<unsigned long(HWND)> nativeWindowOf) {
  return std::make_unique<WebKitGtkEngine>(std::move(nativeWindowOf));
}
