#include "host/scripts/page_scripts.h"
#include "host/scripts/script_sources.h"
#include "host/scripts/script_template.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace quilmare;
using namespace quilmare::host;
using nlohmann::json;

namespace {

// Renders `const v = __TEMPLATE_v__;` and returns what stands between "= " and
// the final ";", which must be one script literal of the value.
std::string rendered_literal(const json& value) {
    auto rendered = render_script_template("const v = __TEMPLATE_v__;", {{"v", value}});
    EXPECT_TRUE(rendered.ok());
    if (!rendered.ok())
        return {};
    const std::string& text = rendered.value();
    EXPECT_TRUE(text.starts_with("const v = ")) << text;
    EXPECT_TRUE(text.ends_with(";")) << text;
    return text.substr(10, text.size() - 11);
}

TEST(ScriptTemplate, ValuesBecomeSingleLiteralsThatCannotBreakOut) {
    const std::string cases[] = {
        "plain",
        "quote\" + alert(1) + \"",
        "back\\slash\\",
        "\\\"; alert(1); //",
        "new\nline\r\ttab",
        "</script><script>",
        "separators \u2028 \u2029",
        "accents é — ünïcode",
        std::string("nul\0byte", 8),
    };
    for (const std::string& value : cases) {
        std::string literal = rendered_literal(value);
        // Every character is plain visible ASCII: no raw line break or separator
        // can end the literal, and the text means the same to any parser.
        for (char c : literal)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "in " << literal;
        // The literal reads back as exactly the value and nothing else.
        EXPECT_EQ(json::parse(literal), json(value)) << literal;
        EXPECT_EQ(literal.front(), '"');
        EXPECT_EQ(literal.back(), '"');
    }
}

TEST(ScriptTemplate, NonStringValuesAreJsonLiterals) {
    EXPECT_EQ(rendered_literal(true), "true");
    EXPECT_EQ(rendered_literal(false), "false");
    EXPECT_EQ(rendered_literal(json{{"pattern", "brownfield"}}), R"({"pattern":"brownfield"})");
    EXPECT_EQ(rendered_literal(nullptr), "null");
}

TEST(ScriptTemplate, ReplacementsAreNotScannedAgain) {
    auto rendered = render_script_template("a(__TEMPLATE_x__, __TEMPLATE_y__)",
                                           {{"x", "__TEMPLATE_y__"}, {"y", 1}});
    ASSERT_TRUE(rendered.ok());
    EXPECT_EQ(rendered.value(), R"(a("__TEMPLATE_y__", 1))");
}

TEST(ScriptTemplate, WordsThatAreNotPlaceholdersStay) {
    const std::string text = "__TEMPLATE_ __TEMPLATE_x __TEMPLATE___ x.__TEMPLATE_Upper__";
    auto rendered = render_script_template(text, json::object());
    ASSERT_TRUE(rendered.ok()) << rendered.error();
    EXPECT_EQ(rendered.value(), text);
}

TEST(ScriptTemplate, MissingValueIsAnErrorNamingThePlaceholder) {
    auto rendered =
        render_script_template("f(__TEMPLATE_present__, __TEMPLATE_absent__)", {{"present", 1}});
    ASSERT_FALSE(rendered.ok());
    EXPECT_NE(rendered.error().find("absent"), std::string::npos) << rendered.error();

    EXPECT_FALSE(render_script_template("x", json::array()).ok());
}

PageScriptValues sample_values() {
    PageScriptValues values;
    values.invoke_key = "k\"ey\\with</script>";
    values.window_label = "main";
    values.webview_label = "view \"two\"";
    values.pattern = {{"pattern", "brownfield"}};
    values.plugin_scripts = {"/* first plugin */", "/* second plugin */"};
    return values;
}

TEST(TopFrameScripts, ComeInInjectionOrderWithPluginScriptsLast) {
    auto scripts = top_frame_scripts(sample_values());
    ASSERT_TRUE(scripts.ok()) << scripts.error();
    ASSERT_EQ(scripts->size(), 7u);

    const std::vector<std::string>& s = scripts.value();
    EXPECT_NE(s[0].find(R"(defineProperty(window, "ipc")"), std::string::npos);
    EXPECT_NE(s[1].find(R"("isShell")"), std::string::npos);
    EXPECT_NE(s[2].find(R"(const invokeKey = "k\"ey\\with</script>";)"), std::string::npos);
    EXPECT_NE(s[2].find(R"(const platform = "linux";)"), std::string::npos);
    EXPECT_NE(s[2].find(R"("plugin:__SHELL_CHANNEL__|fetch")"), std::string::npos);
    EXPECT_NE(s[3].find(R"(currentWindow: { label: "main" })"), std::string::npos);
    EXPECT_NE(s[3].find(R"(currentWebview: { label: "view \"two\"" })"), std::string::npos);
    EXPECT_NE(s[4].find(R"(deepFreeze({"pattern":"brownfield"}))"), std::string::npos);
    EXPECT_EQ(s[5], "/* first plugin */");
    EXPECT_EQ(s[6], "/* second plugin */");
    for (const std::string& script : s)
        EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos) << script.substr(0, 80);
}

TEST(TopFrameScripts, FreezesThePrototypeOnlyWhenAsked) {
    PageScriptValues values = sample_values();
    auto plain = top_frame_scripts(values);
    values.freeze_prototype = true;
    auto frozen = top_frame_scripts(values);
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(frozen.ok());
    EXPECT_NE(plain->at(4).find("if (false) {\n    Object.freeze(Object.prototype);"),
              std::string::npos);
    EXPECT_NE(frozen->at(4).find("if (true) {\n    Object.freeze(Object.prototype);"),
              std::string::npos);
}

TEST(PluginScripts, PathHasItsSeparatorsAndTheDragRegionSlotIsEmpty) {
    std::string path = path_plugin_script();
    EXPECT_NE(path.find(R"({ sep: "/", delimiter: ":" })"), std::string::npos) << path;
    EXPECT_NE(event_plugin_script().find("__SHELL_EVENT_PLUGIN_INTERNALS__"), std::string::npos);
    EXPECT_EQ(window_plugin_script(), std::nullopt);
}

// The compiled-in texts are the script files byte for byte.
TEST(ScriptSources, MatchTheFilesTheyAreBuiltFrom) {
    const std::filesystem::path dir =
        std::filesystem::path(__FILE__).parent_path() / "../../../src/host/scripts";
    if (!std::filesystem::exists(dir / "bridge.js"))
        GTEST_SKIP() << "script sources not found next to the test source";
    const std::pair<const char*, std::string_view> files[] = {
        {"ipc_shim.js", script_sources::ipc_shim_js()},
        {"marker.js", script_sources::marker_js()},
        {"invoke.js", script_sources::invoke_js()},
        {"metadata.js", script_sources::metadata_js()},
        {"bridge.js", script_sources::bridge_js()},
        {"path_plugin.js", script_sources::path_plugin_js()},
        {"event_plugin.js", script_sources::event_plugin_js()},
        {"ipc_body_guard.js", script_sources::ipc_body_guard_js()},
    };
    for (const auto& [name, embedded] : files) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(embedded, content.str()) << name;
    }
    EXPECT_EQ(ipc_body_guard_script(), script_sources::ipc_body_guard_js());
}

} // namespace
