#include "webkit_engine.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "evhost_log.h"
#include "portal_pages.h"

namespace {

class WebKitGtkEngine final : public IWebEngine {
 public:
  WebKitGtkEngine() {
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
      lastUrl_ = url;
      if (view_) webkit_web_view_load_uri(view_, url.c_str());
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

 private:
  static gboolean RunTask(gpointer data) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
  }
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
      return FALSE;
    }
    webkit_web_view_load_uri(view, engine->lastUrl_.empty() ? failingUri : engine->lastUrl_.c_str());
    return TRUE;
  }
  void RunGtk() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const bool display = gtk_init_check(nullptr, nullptr);
    if (display) {
      loop_ = g_main_loop_new(context, FALSE);
      window_ = gtk_offscreen_window_new();
      gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 768);
      view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
      g_signal_connect(view_, "create", G_CALLBACK(&WebKitGtkEngine::OnCreate), this);
      g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(&WebKitGtkEngine::OnTlsErrors), this);
      gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
      gtk_widget_show_all(window_);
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
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_;
  bool ready_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string lastUrl_;  // GTK thread only
};

}  // namespace

std::unique_ptr<IWebEngine> MakeWebKitEngine() { return std::make_unique<WebKitGtkEngine>(); }
