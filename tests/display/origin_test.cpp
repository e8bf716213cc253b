#include "display_fixture.h"
#include "support/loopback_server.h"

using namespace quilmare;
using quilmare::testing::LoopbackServer;

namespace {

class OriginTest : public quilmare::testing::DisplayTest {};

LoopbackServer::Response service_page(const LoopbackServer::Request&) {
    LoopbackServer::Response r;
    r.body = "<!doctype html><title>Service</title>";
    return r;
}

const char* fetch_summary = "const r = await fetch(URL);"
                            " return {status: r.status, type: r.headers.get('Content-Type'),"
                            " text: await r.text()};";

std::string fetching(const std::string& url) {
    std::string script = fetch_summary;
    // Replaces the first "URL" in the template with the url in single quotes, so the url itself
    // must contain no single quote.
    script.replace(script.find("URL"), 3, "'" + url + "'");
    return script;
}

} // namespace

TEST_F(OriginTest, TheApplicationOriginAnswersEveryPathWithThePlaceholderPage) {
    LoopbackServer server(service_page);
    auto context = manifest::build_context(server.url("/"));
    context.config.app.windows[0].url = manifest::classify_window_address("index.html");
    auto& app = start(std::move(context));
    auto* page = app.find_web_view("main");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(wait_for_load(*page, "shell://localhost/index.html"));
    EXPECT_EQ(run_js(*page, "return document.title + ' / ' + document.body.innerText.trim();").value(),
              "\"Quilmare / Chargement de Quilmare\u2026\"");

    for (const char* path : {"shell://localhost/app.js", "shell://localhost/", "shell://localhost/x.svg?q=1"}) {
        auto answer = run_js(*page, fetching(path));
        ASSERT_TRUE(answer.ok()) << path << ": " << answer.error();
        auto json = nlohmann::json::parse(answer.value());
        EXPECT_EQ(json["status"], 200) << path;
        EXPECT_NE(json["text"].get<std::string>().find("Chargement de Quilmare"), std::string::npos) << path;
        // Only the .svg path, even with a query string, is typed image/svg+xml; the others are
        // text/html.
        EXPECT_EQ(json["type"], std::string(path).find(".svg") != std::string::npos ? "image/svg+xml" : "text/html")
            << path;
    }
}

TEST_F(OriginTest, TheServicePageMayReadTheApplicationOrigin) {
    // Answers name the web view's start origin, so the service page itself may
    // read them; any other origin may not.
    LoopbackServer server(service_page);
    // With no window URL override, the main window opens on the service page itself.
    auto& app = start(manifest::build_context(server.url("/")));
    auto* page = app.find_web_view("main");
    ASSERT_TRUE(wait_for_load(*page, server.url("/")));
    auto answer = run_js(*page, fetching("shell://localhost/index.html"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(nlohmann::json::parse(answer.value())["status"], 200);
}
