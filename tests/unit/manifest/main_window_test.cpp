/*
 * Checks the single window that build_context puts in the configuration. Seven fields take the
 * main window's values, and the external address is parsed from the given service origin. Every
 * other field must equal that of a default-constructed WindowDefinition, and the defaults
 * themselves are pinned so the comparison cannot pass by accident. It also checks that an origin
 * that is not a web address makes build_context throw, and how classify_window_address sorts text
 * into external, custom-scheme and embedded-page kinds.
 */
#include "manifest/context.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace quilmare;
using namespace quilmare::manifest;

namespace {

// EXPECT_EQ flags a wrong window count without stopping the test; at(0) then throws on an empty
// list instead of reading past its end.
const WindowDefinition& only_window(const Context& context) {
    EXPECT_EQ(context.config.app.windows.size(), 1u);
    return context.config.app.windows.at(0);
}

} // namespace

TEST(MainWindow, DepartsFromTheDefaultsInExactlySevenFields) {
    Context context = build_context("https://app.quilmare.eu/");
    const WindowDefinition& window = only_window(context);

    EXPECT_EQ(window.title, "Quilmare");
    EXPECT_EQ(window.width, 1280);
    EXPECT_EQ(window.height, 800);
    EXPECT_EQ(window.min_width, 900);
    EXPECT_EQ(window.min_height, 600);
    EXPECT_TRUE(window.center);
    ASSERT_EQ(window.url.kind, WindowAddress::Kind::External);
    ASSERT_TRUE(window.url.url.has_value());
    EXPECT_EQ(window.url.url->scheme, "https");
    EXPECT_EQ(window.url.url->host, "app.quilmare.eu");
    // The port stays empty when the origin names none; it is not filled in with the scheme's usual
    // port.
    EXPECT_EQ(window.url.url->port, std::nullopt);
    EXPECT_EQ(window.url.url->path, "/");
    EXPECT_EQ(window.url.url->text, "https://app.quilmare.eu/");

    // Every other field is what a definition that gives nothing gets.
    WindowDefinition expected;
    // Copied from the result so that the whole-object comparison below checks only the other
    // fields; the address was checked field by field above.
    expected.url = window.url;
    expected.title = "Quilmare";
    expected.width = 1280;
    expected.height = 800;
    expected.min_width = 900;
    expected.min_height = 600;
    expected.center = true;
    // Relies on WindowDefinition's equality covering the fields, so a field that strays from its
    // default fails here.
    EXPECT_EQ(window, expected);
}

TEST(MainWindow, KeepsTheDefaultsOfTheFieldsItDoesNotGive) {
    // Held by value because the Context is a temporary that is destroyed at the end of this
    // statement; a reference into it would dangle.
    const WindowDefinition window = only_window(build_context("https://app.quilmare.eu/"));
    EXPECT_EQ(window.label, "main");
    EXPECT_TRUE(window.create);
    EXPECT_FALSE(window.x.has_value());
    EXPECT_FALSE(window.y.has_value());
    EXPECT_FALSE(window.max_width.has_value());
    EXPECT_FALSE(window.max_height.has_value());
    EXPECT_FALSE(window.prevent_overflow.has_value());
    EXPECT_TRUE(window.resizable);
    EXPECT_TRUE(window.maximizable);
    EXPECT_TRUE(window.minimizable);
    EXPECT_TRUE(window.closable);
    EXPECT_TRUE(window.drag_drop_enabled);
    EXPECT_TRUE(window.focus);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.decorations);
    EXPECT_TRUE(window.shadow);
    EXPECT_FALSE(window.incognito);
    EXPECT_FALSE(window.zoom_hotkeys_enabled);
    EXPECT_FALSE(window.use_https_scheme);
    EXPECT_FALSE(window.javascript_disabled);
    EXPECT_TRUE(window.allow_link_preview);
    EXPECT_TRUE(window.general_autofill_enabled);
    EXPECT_FALSE(window.devtools.has_value());
    EXPECT_FALSE(window.theme.has_value());
    EXPECT_EQ(window.title_bar_style, TitleBarStyle::Visible);
    EXPECT_EQ(window.scroll_bar_style, ScrollBarStyle::Default);
    EXPECT_FALSE(window.background_throttling.has_value());
    EXPECT_FALSE(window.data_directory.has_value());
    EXPECT_FALSE(window.user_agent.has_value());
}

TEST(MainWindow, DefinitionDefaultsDifferFromTheMainWindow) {
    // The defaults themselves, so that a default changed to the main window's
    // value cannot hide behind the comparison above.
    WindowDefinition defaults;
    EXPECT_EQ(defaults.title, "Shell App");
    EXPECT_EQ(defaults.width, 800);
    EXPECT_EQ(defaults.height, 600);
    EXPECT_FALSE(defaults.center);
    EXPECT_FALSE(defaults.min_width.has_value());
    EXPECT_FALSE(defaults.min_height.has_value());
    EXPECT_EQ(defaults.url.kind, WindowAddress::Kind::EmbeddedPage);
    EXPECT_EQ(defaults.url.path, "index.html");
}

// The first text does not parse as a URL; the second parses, but its scheme is one that
// classify_window_address reports as a custom scheme, not an external one.
TEST(MainWindow, RefusesAServiceOriginThatIsNotAWebAddress) {
    EXPECT_THROW(build_context("not a url"), std::runtime_error);
    EXPECT_THROW(build_context("shell://localhost/"), std::runtime_error);
}

TEST(WindowAddressKind, FollowsTheSchemeOfAbsoluteUrlsAndTreatsTheRestAsPaths) {
    struct Case {
        const char* text;
        WindowAddress::Kind kind;
    };
    // Only http and https, in any letter case, give External, and any other well-formed scheme
    // gives CustomScheme. Text that does not begin with a valid scheme, such as one starting with
    // a digit, and the empty text are kept whole as an embedded page path.
    const Case cases[] = {
        {"https://app.quilmare.eu/", WindowAddress::Kind::External},
        {"http://localhost:8080/start?x=1", WindowAddress::Kind::External},
        {"HTTPS://APP.QUILMARE.EU/", WindowAddress::Kind::External},
        {"shell://localhost/index.html", WindowAddress::Kind::CustomScheme},
        {"httpx://example.test/", WindowAddress::Kind::CustomScheme},
        {"file:///etc/hostname", WindowAddress::Kind::CustomScheme},
        {"index.html", WindowAddress::Kind::EmbeddedPage},
        {"pages/about.html", WindowAddress::Kind::EmbeddedPage},
        {"/index.html", WindowAddress::Kind::EmbeddedPage},
        {"../index.html", WindowAddress::Kind::EmbeddedPage},
        {"not a url at all", WindowAddress::Kind::EmbeddedPage},
        {"1http://example.test/", WindowAddress::Kind::EmbeddedPage},
        {"", WindowAddress::Kind::EmbeddedPage},
    };
    for (const Case& c : cases) {
        WindowAddress address = classify_window_address(c.text);
        EXPECT_EQ(address.kind, c.kind) << c.text;
        // Embedded pages keep the text unchanged as their path and carry no parsed URL; both other
        // kinds must carry one.
        if (address.kind == WindowAddress::Kind::EmbeddedPage) {
            EXPECT_EQ(address.path, c.text);
            EXPECT_FALSE(address.url.has_value()) << c.text;
        } else {
            EXPECT_TRUE(address.url.has_value()) << c.text;
        }
    }
}
