#include <filesystem>
#include <webkit2/webkit2.h>

#include "commands/app_commands.h"
#include "display_fixture.h"
#include "host/bridge/web_view_handle.h"
#include "host/dispatch/invocation.h"
#include "support/loopback_server.h"

using namespace quilmare;
using quilmare::testing::LoopbackServer;
namespace fs = std::filesystem;

namespace {

// The program's own commands plus "echo…", which answers with what reached the
// host, so that tests can see the page side's requests arrive.
void with_echo_command(host::ApplicationBuilder& builder) {
    auto program = make_app_command_handler(manifest::program_identifier);
    builder.set_command_handler([program](host::Invocation& invocation) {
        // rfind with position 0 matches only a prefix, so "echo:with|…" is echoed too, while every
        // other command reaches the program handler unchanged.
        if (invocation.command().rfind("echo", 0) != 0)
            return program(invocation);
        // A byte body becomes a JSON array of numbers, so a test can compare Uint8Array contents
        // such as [0, 255, 7] directly.
        nlohmann::json body = invocation.body().is_json() ? invocation.body().json()
                                                          : nlohmann::json(invocation.body().bytes());
        const std::string* type = invocation.headers().find("Content-Type");
        // overScheme reports only whether a Shell-Invoke-Key header arrived with the call.
        invocation.resolve({{"command", invocation.command()},
                            {"body", body},
                            {"contentType", type ? *type : ""},
                            {"overScheme", invocation.headers().find("Shell-Invoke-Key") != nullptr}});
        return true;
    });
}

manifest::Context local_page_context(const std::string& service_url) {
    auto context = manifest::build_context(service_url);
    // Points the first window at the bundled index.html, so the page that opens is local while the
    // service URL stays configured.
    context.config.app.windows[0].url = manifest::classify_window_address("index.html");
    return context;
}

LoopbackServer::Response service_page(const LoopbackServer::Request&) {
    LoopbackServer::Response r;
    r.body = "<!doctype html><title>Service</title><p>remote</p>";
    return r;
}

// Runs an invoke in the page and reports how its promise settled.
std::string invoke_script(const std::string& call) {
    // A rejected invoke is caught and returned as {err: e}, so a refusal compares as data instead
    // of making run_js fail.
    return "try { return {ok: await " + call + "}; } catch (e) { return {err: e}; }";
}

// What a web view's handle reported while a load was still provisional.
struct ProvisionalReports {
    // Kept here so the plain-function signal callback can read the URI this handle reports at each
    // load event.
    std::shared_ptr<host::WebViewHandle> handle;
    std::vector<std::string> uris;
};

class BridgeTest : public quilmare::testing::DisplayTest {
  protected:
    host::WebViewHost& open(manifest::Context context, const std::string& uri) {
        auto& app = start(std::move(context), with_echo_command);
        auto* web_view = app.find_web_view("main");
        EXPECT_NE(web_view, nullptr);
        EXPECT_TRUE(wait_for_load(*web_view, uri));
        return *web_view;
    }
    nlohmann::json call(host::WebViewHost& web_view, const std::string& expression) {
        auto result = run_js(web_view, invoke_script(expression));
        EXPECT_TRUE(result.ok()) << result.error();
        // A failed script yields a null JSON value, which then fails the caller's comparison
        // instead of throwing from parse.
        return result.ok() ? nlohmann::json::parse(result.value()) : nlohmann::json();
    }
};

} // namespace

TEST_F(BridgeTest, ALocalPageReachesGrantedAndProgramCommands) {
    LoopbackServer server(service_page);
    auto& page = open(local_page_context(server.url("/")), "shell://localhost/index.html");
    // version and name come from make_app_command_handler, and open_mic_settings resolves with
    // null. Window close is refused by the ACL, while an unknown command is reported as not found,
    // which is a different answer from not allowed.
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('plugin:app|version')"), (nlohmann::json{{"ok", "1.0.0"}}));
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('plugin:app|name')"), (nlohmann::json{{"ok", "Quilmare"}}));
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('open_mic_settings')"), (nlohmann::json{{"ok", nullptr}}));
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('plugin:window|close')"),
              (nlohmann::json{{"err", "Command plugin:window|close not allowed by ACL"}}));
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('open_mic_settingsX')"),
              (nlohmann::json{{"err", "Command open_mic_settingsX not found"}}));
}

TEST_F(BridgeTest, TheRemoteServiceIsRefusedEveryCommandAndNothingIsRemoved) {
    LoopbackServer server(service_page);
    // A nested directory under the web data Permissions path is created first, so the test can
    // show that the refused reset_webview_mic_permission left it in place.
    const fs::path permissions = web_data_directory() / "WebView2" / "Default" / "Permissions";
    fs::create_directories(permissions / "nested");
    auto& page = open(manifest::build_context(server.url("/")), server.url("/"));
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('plugin:app|version')"),
              (nlohmann::json{{"err", "Command plugin:app|version not allowed by ACL"}}));
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('reset_webview_mic_permission')"),
              (nlohmann::json{{"err", "Command reset_webview_mic_permission not allowed by ACL"}}));
    EXPECT_TRUE(fs::exists(permissions / "nested"));
}

TEST_F(BridgeTest, RequestsArriveAsThePageMadeThem) {
    LoopbackServer server(service_page);
    auto& page = open(local_page_context(server.url("/")), "shell://localhost/index.html");

    auto plain = call(page, "__SHELL_INTERNALS__.invoke('echo')");
    // An invoke with no argument arrives as an empty JSON object sent as application/json.
    EXPECT_EQ(plain["ok"]["body"], nlohmann::json::object());
    EXPECT_EQ(plain["ok"]["contentType"], "application/json");
    EXPECT_EQ(plain["ok"]["overScheme"], true);

    // The command text, with '|', spaces, '/' and '%', must arrive exactly as written.
    auto key = call(page, "__SHELL_INTERNALS__.invoke('echo:with|bars and space/%', {a: [1, 'b']})");
    EXPECT_EQ(key["ok"]["command"], "echo:with|bars and space/%");
    EXPECT_EQ(key["ok"]["body"], (nlohmann::json{{"a", {1, "b"}}}));

    auto bytes = call(page, "__SHELL_INTERNALS__.invoke('echo', new Uint8Array([0, 255, 7]))");
    EXPECT_EQ(bytes["ok"]["body"], (nlohmann::json{0, 255, 7}));
    EXPECT_EQ(bytes["ok"]["contentType"], "application/octet-stream");

    // Two concurrent invokes must each be answered with their own body, giving [1,2].
    auto both = run_js(page, "const [a, b] = await Promise.all([__SHELL_INTERNALS__.invoke('echo', {n: 1}),"
                             " __SHELL_INTERNALS__.invoke('echo', {n: 2})]); return [a.body.n, b.body.n];");
    ASSERT_TRUE(both.ok()) << both.error();
    EXPECT_EQ(both.value(), "[1,2]");
}

TEST_F(BridgeTest, HostileBodiesNeitherCrashNorHangTheHost) {
    LoopbackServer server(service_page);
    // Opens the remote service page, so every request reaches a host that refuses its commands.
    auto& page = open(manifest::build_context(server.url("/")), server.url("/"));
    // Each request must settle (answered or refused) and the host must live on.
    const char* attacks[] = {
        "fetch('ipc://localhost/x', {method: 'POST', body: new Blob(['x'])})",
        "fetch('ipc://localhost/x', {method: 'POST', body: new File(['x'], 'f.txt')})",
        "(() => { const f = new FormData(); f.append('f', new Blob(['y']), 'y.bin'); "
        "return fetch('ipc://localhost/x', {method: 'POST', body: f}); })()",
        "fetch(new Request('ipc://localhost/x', {method: 'POST', body: new Blob(['z'])}))",
        "fetch('ipc://localhost/x', {method: 'POST', body: 'a'.repeat(50 * 1024 * 1024)})",
        // A fresh about:blank frame has its own fetch and Blob.
        "(() => { const f = document.body.appendChild(document.createElement('iframe'));"
        " const w = f.contentWindow; return w.fetch('ipc://localhost/x', {method: 'POST', body: new w.Blob(['a'])}); })()",
        "new Promise((resolve) => { const x = new XMLHttpRequest(); x.open('POST', 'ipc://localhost/x');"
        " x.onloadend = resolve; try { x.send(new Blob(['w'])); } catch (e) { resolve(); } })",
    };
    // Only a run_js failure counts; a request that settles and one that throws are both accepted.
    // ASSERT stops at the first body that breaks the page.
    for (const char* attack : attacks) {
        auto outcome = run_js(page, std::string("try { await ") + attack + "; return 'settled'; }"
                                    " catch (e) { return 'refused'; }");
        ASSERT_TRUE(outcome.ok()) << attack << ": " << outcome.error();
    }
    // The host still answers the page afterwards.
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('plugin:app|version')"),
              (nlohmann::json{{"err", "Command plugin:app|version not allowed by ACL"}}));
}

TEST_F(BridgeTest, ADocumentWhoseSchemeFetchFailsUsesTheMessageHandlerUntilTheNextDocument) {
    // The first page forbids fetches to other origins, so the scheme fails.
    LoopbackServer server([](const LoopbackServer::Request& request) {
        auto response = service_page(request);
        if (request.path == "/strict")
            response.headers.push_back({"Content-Security-Policy", "connect-src 'self'"});
        return response;
    });
    auto& page = open(manifest::build_context(server.url("/strict")), server.url("/strict"));
    // two_calls counts fetches by wrapping window.fetch, restores the original afterwards and
    // collects the rejection of each of two invokes. Both calls are refused because the service
    // page is remote.
    const std::string two_calls =
        "const urls = []; const original = window.fetch;"
        " window.fetch = (url, init) => { urls.push(String(url)); return original(url, init); };"
        " const answers = [];"
        " for (let i = 0; i < 2; i++) {"
        "   try { await __SHELL_INTERNALS__.invoke('plugin:app|version'); } catch (e) { answers.push(e); } }"
        " window.fetch = original; return {urls: urls.length, answers};";
    const nlohmann::json refused = "Command plugin:app|version not allowed by ACL";

    auto strict = run_js(page, two_calls);
    ASSERT_TRUE(strict.ok()) << strict.error();
    // One failed fetch, then both calls answered over the message handler.
    EXPECT_EQ(nlohmann::json::parse(strict.value()), (nlohmann::json{{"urls", 1}, {"answers", {refused, refused}}}));

    // A new document starts over with the scheme. On /relaxed both invokes go through fetch, so
    // urls becomes 2 while the answers stay the same.
    webkit_web_view_load_uri(page.web_view(), server.url("/relaxed").c_str());
    ASSERT_TRUE(wait_for_load(page, server.url("/relaxed")));
    auto relaxed = run_js(page, two_calls);
    ASSERT_TRUE(relaxed.ok()) << relaxed.error();
    EXPECT_EQ(nlohmann::json::parse(relaxed.value()), (nlohmann::json{{"urls", 2}, {"answers", {refused, refused}}}));
}

TEST_F(BridgeTest, APageLeavingForTheApplicationOriginIsStillRemoteUntilTheNewPageCommits) {
    // Calls over the message handler are classified by the URI the web view
    // reports. While the application origin is only being requested, the
    // service page is still the one running and posting.
    LoopbackServer server(service_page);
    auto& page = open(manifest::build_context(server.url("/")), server.url("/"));
    // The handle is copied into the struct because the captureless callback can reach test state
    // only through its user-data pointer.
    ProvisionalReports reports{page.handle(), {}};
    auto connection = SignalConnection(
        page.web_view(), g_signal_connect(page.web_view(), "load-changed",
                                          G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, ProvisionalReports* r) {
                                              // Records the reported URI at load start and at each
                                              // redirect, before commit; each one must still be
                                              // the service URL.
                                              if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED)
                                                  r->uris.push_back(r->handle->current_uri());
                                          }),
                                          &reports));
    webkit_web_view_load_uri(page.web_view(), "shell://localhost/index.html");
    ASSERT_TRUE(wait_for_load(page, "shell://localhost/index.html"));
    // A non-empty list proves that at least one provisional event was seen, so the loop below is
    // not vacuous.
    ASSERT_FALSE(reports.uris.empty());
    for (const auto& uri : reports.uris)
        EXPECT_EQ(uri, server.url("/"));
    // Once the new page has committed, the reported URI switches to the local page.
    EXPECT_EQ(reports.handle->current_uri(), "shell://localhost/index.html");
    // The new, local page may call program commands.
    EXPECT_EQ(call(page, "__SHELL_INTERNALS__.invoke('echo')")["ok"]["command"], "echo");
}
