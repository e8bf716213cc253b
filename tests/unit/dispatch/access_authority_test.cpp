/*
 * Tests the dispatch access layer. AccessAuthority looks up a command key in a manifest
 * AccessTable and returns the allow grants whose context and window or webview patterns fit the
 * caller. CallOrigin and LocalOrigin decide whether a page URL counts as the host's own content,
 * remote_url_pattern_matches checks remote contexts, and split_command_key splits keys into plugin
 * and command. Small helpers build grants, contexts and origins so that each table row fits on one
 * line.
 */
#include "host/dispatch/access_authority.h"
#include "host/dispatch/call_origin.h"
#include "host/dispatch/command_key.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;

namespace {

// Each string becomes one pattern in its list. Webview patterns default to none, so most grants
// here match on the window label alone.
manifest::CommandGrant grant(manifest::GrantContext context, std::vector<std::string> windows,
                             std::vector<std::string> webviews = {}) {
    manifest::CommandGrant g;
    g.context = std::move(context);
    for (auto& w : windows)
        g.window_patterns.emplace_back(std::move(w));
    for (auto& w : webviews)
        g.webview_patterns.emplace_back(std::move(w));
    return g;
}

const manifest::GrantContext local{manifest::GrantContext::Kind::Local, ""};

manifest::GrantContext remote(std::string pattern) {
    return {manifest::GrantContext::Kind::Remote, std::move(pattern)};
}

CallOrigin local_origin() {
    return CallOrigin{CallOrigin::Kind::Local, {}};
}
CallOrigin remote_origin(const std::string& url) {
    return CallOrigin{CallOrigin::Kind::Remote, parse_url(url).value()};
}

TEST(AccessAuthority, MatchesWindowOrWebViewPatternsInTableOrder) {
    manifest::AccessTable table;
    auto& grants = table.allowed["plugin:event|listen"];
    grants.push_back(grant(local, {"main"}));
    grants.push_back(grant(local, {"nothing"}, {"panel-*"}));
    grants.push_back(grant(local, {"tool?", "[ab]x", "[!ab]y"}));
    AccessAuthority authority(table);
    const std::string key = "plugin:event|listen";

    // Window main fits the first grant and webview panel-left fits the second, so two grants come
    // back in table order; the third fits neither.
    auto both = authority.ask(key, "main", "panel-left", local_origin());
    ASSERT_EQ(both.grants.size(), 2u);
    EXPECT_EQ(both.grants[0]->window_patterns[0].source(), "main");
    EXPECT_EQ(both.grants[1]->webview_patterns[0].source(), "panel-*");

    struct Case {
        std::string window;
        std::string webview;
        std::size_t grants;
    };
    // Labels are case sensitive and must match whole. ? takes exactly one character (tool1 yes,
    // tool12 no), [ab] takes a listed one (bx yes, cx no), [!ab] takes any other (cy yes, ay no),
    // and * takes any run, including an empty one or a slash (panel-, panel-a/b).
    const Case cases[] = {
        {"main", "x", 1},   {"MAIN", "x", 0},      {"main ", "x", 0},   {"mainx", "x", 0},
        {"x", "panel-", 1}, {"x", "panel-a/b", 1}, {"x", "Panel-a", 0}, {"tool1", "x", 1},
        {"tool12", "x", 0}, {"bx", "x", 1},        {"cx", "x", 0},      {"cy", "x", 1},
        {"ay", "x", 0},     {"", "", 0},
    };
    for (const auto& c : cases) {
        auto answer = authority.ask(key, c.window, c.webview, local_origin());
        EXPECT_EQ(answer.grants.size(), c.grants) << c.window << " / " << c.webview;
    }
    // Local grants never match a remote caller, and the command key is compared with its case.
    EXPECT_TRUE(
        authority.ask(key, "main", "main", remote_origin("https://a.example/")).grants.empty());
    EXPECT_TRUE(
        authority.ask("plugin:event|Listen", "main", "main", local_origin()).grants.empty());
}

TEST(AccessAuthority, RemoteGrantsMatchTheirUrlPattern) {
    manifest::AccessTable table;
    table.allowed["plugin:window|title"].push_back(
        grant(remote("https://*.example.com/*"), {"main"}));
    AccessAuthority authority(table);
    const std::string key = "plugin:window|title";
    // The first star covers the subdomain and the second covers the path; a different domain or
    // the http scheme does not match.
    EXPECT_EQ(authority.ask(key, "main", "main", remote_origin("https://app.example.com/x"))
                  .grants.size(),
              1u);
    EXPECT_TRUE(
        authority.ask(key, "main", "main", remote_origin("https://example.org/")).grants.empty());
    EXPECT_TRUE(authority.ask(key, "main", "main", remote_origin("http://app.example.com/"))
                    .grants.empty());
    // A remote grant never covers the host's own content.
    EXPECT_TRUE(authority.ask(key, "main", "main", local_origin()).grants.empty());
}

TEST(AccessAuthority, ADenialWithAMatchingContextWins) {
    manifest::AccessTable table;
    table.allowed["plugin:window|title"].push_back(grant(local, {"main"}));
    table.allowed["plugin:window|theme"].push_back(grant(local, {"main"}));
    // Denials look at the context only, not at the labels.
    table.denied["plugin:window|title"].push_back(grant(local, {"elsewhere"}));
    table.denied["plugin:window|theme"].push_back(grant(remote("https://*"), {"main"}));
    table.gate_app_commands = true;
    AccessAuthority authority(table);

    // The title denial has a local context that fits this caller, so it removes the allow grant
    // even though its window pattern does not fit. The gate flag is copied from the table into the
    // answer.
    auto denied = authority.ask("plugin:window|title", "main", "main", local_origin());
    EXPECT_TRUE(denied.grants.empty());
    EXPECT_TRUE(denied.gate_app_commands);
    // The theme denial only covers remote callers, so a local caller keeps its one grant.
    EXPECT_EQ(authority.ask("plugin:window|theme", "main", "main", local_origin()).grants.size(),
              1u);
}

TEST(RemoteUrlPattern, MatchesTheWholeUrlWithStars) {
    struct Case {
        std::string pattern;
        std::string url;
        bool matches;
    };
    // Patterns cover the whole URL. A slash-only path matches the bare URL but not /x, and a lone
    // star matches anything. In *. the dot must be present, several stars match in sequence, and a
    // pattern whose host is followed by a slash rejects a host that merely starts the same way.
    const Case cases[] = {
        {"https://app.quilmare.eu/*", "https://app.quilmare.eu/a/b?c", true},
        {"https://app.quilmare.eu/", "https://app.quilmare.eu", true},
        {"https://app.quilmare.eu/", "https://app.quilmare.eu/x", false},
        {"*", "https://anything.example/", true},
        {"https://*.quilmare.eu/*", "https://quilmare.eu/", false},
        {"https://*a*b*/", "https://xaybz/", true},
        {"https://app.quilmare.eu/*", "https://app.quilmare.eu.evil.example/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remote_url_pattern_matches(c.pattern, parse_url(c.url).value()), c.matches)
            << c.pattern << " " << c.url;
}

TEST(CallOrigin, ClassifiesTheHostsOwnContentAsLocal) {
    // A default front-end source gives the shell scheme on localhost as the base.
    LocalOrigin origin = LocalOrigin::for_front_end(manifest::FrontEndSource{});
    EXPECT_EQ(origin.base_url().text, "shell://localhost");
    struct Case {
        std::string url;
        bool local;
    };
    // Local means the shell scheme with host localhost, in any case and with any port. Another
    // host, a longer host or another scheme is remote, and a remote result keeps the parsed URL.
    const Case cases[] = {
        {"shell://localhost", true},           {"shell://localhost/index.html", true},
        {"shell://localhost:1234/x", true},    {"shell://LOCALHOST/", true},
        {"shell://localhost.example/", false}, {"shell://other/", false},
        {"https://localhost/", false},         {"http://localhost/", false},
        {"https://app.quilmare.eu/", false},   {"ipc://localhost/", false},
    };
    for (const auto& c : cases) {
        CallOrigin classified = origin.classify(parse_url(c.url).value());
        EXPECT_EQ(classified.is_local(), c.local) << c.url;
        if (!c.local) {
            EXPECT_EQ(classified.url, parse_url(c.url).value()) << c.url;
        }
    }
}

TEST(CallOrigin, AUrlFrontEndAndAppSchemesAreLocalToo) {
    manifest::FrontEndSource source;
    source.kind = manifest::FrontEndSource::Kind::Url;
    source.url = parse_url("http://localhost:5173/app/").value();
    LocalOrigin from_url = LocalOrigin::for_front_end(source);
    // For a URL front end the scheme, host and port must match while the path may differ, and the
    // shell base stays local as well.
    EXPECT_TRUE(from_url.classify(parse_url("http://localhost:5173/other").value()).is_local());
    EXPECT_FALSE(from_url.classify(parse_url("http://localhost:5174/").value()).is_local());
    EXPECT_FALSE(from_url.classify(parse_url("https://localhost:5173/").value()).is_local());
    EXPECT_TRUE(from_url.classify(parse_url("shell://localhost/").value()).is_local());

    // Extra schemes passed to the constructor count as local whatever their host.
    LocalOrigin with_scheme(host_origin_url(), {"quilmare-asset"});
    EXPECT_TRUE(with_scheme.classify(parse_url("quilmare-asset://x/y").value()).is_local());
}

TEST(CommandKey, SplitsAtTheFirstTwoBars) {
    using Kind = CommandKeyParts::Kind;
    struct Case {
        std::string key;
        Kind kind;
        std::string plugin;
        std::string command;
    };
    // Only the exact lowercase plugin: prefix makes a plugin key. The plugin name runs to the
    // first bar and the command to the second, anything after that is dropped, and any other key
    // is an app command named by the whole key.
    const Case cases[] = {
        {"plugin:window|title", Kind::Plugin, "window", "title"},
        {"plugin:window", Kind::Plugin, "window", ""},
        {"plugin:window|", Kind::Plugin, "window", ""},
        {"plugin:window|title|x|y", Kind::Plugin, "window", "title"},
        {"plugin:|x", Kind::Plugin, "", "x"},
        {"plugin:", Kind::Plugin, "", ""},
        {"plugin:__SHELL_CHANNEL__|fetch", Kind::Plugin, "__SHELL_CHANNEL__", "fetch"},
        {"reset_webview_mic_permission", Kind::App, "", "reset_webview_mic_permission"},
        {"Plugin:window|title", Kind::App, "", "Plugin:window|title"},
        {"plugin", Kind::App, "", "plugin"},
    };
    for (const auto& c : cases) {
        auto parts = split_command_key(c.key);
        EXPECT_EQ(parts.kind, c.kind) << c.key;
        EXPECT_EQ(parts.plugin, c.plugin) << c.key;
        EXPECT_EQ(parts.command, c.command) << c.key;
    }
    // Only the length is checked: 30 is 7 for plugin:, 17 for __SHELL_CHANNEL__ and 6 for |fetch,
    // the spelling tested above.
    EXPECT_EQ(channel_fetch_command_key.size(), 30u);
}

} // namespace
