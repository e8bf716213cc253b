/*
 * Checks the program's permission catalogue and the access table resolved from it. The catalogue
 * maps keys such as core:window to a plugin's rules, named groups and default set.
 * resolve_capability follows permission names through sets and rules into table entries keyed
 * plugin:NAME|COMMAND, each holding the grant it was reached with. k_granted lists by hand the
 * commands the table should allow, and is compared with both the catalogue's default sets and the
 * resolved table. Small hand-built catalogues then check group following, routing of deny rules
 * and refusal of unknown or looping permissions.
 */
#include "manifest/capability_resolution.h"
#include "manifest/permission_catalogue.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace quilmare::manifest;

namespace {

// The commands local content in the window "main" may call, by plugin.
const std::map<std::string, std::vector<std::string>> k_granted = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
      "supports_multiple_windows", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
      "scale_factor",       "scene_identifier",   "theme",           "title"}},
};

// Builds keys as plugin:NAME|COMMAND. The nine plugins list 8+4+5+22+8+1+12+4+28 commands, which
// gives the 92 keys the table tests expect.
std::set<std::string> granted_keys() {
    std::set<std::string> keys;
    for (const auto& [plugin, commands] : k_granted)
        for (const std::string& command : commands)
            keys.insert("plugin:" + plugin + "|" + command);
    return keys;
}

class ProgramTable : public ::testing::Test {
  protected:
    // An assertion failing inside SetUp stops the test before its body runs, and the message shows
    // the resolution error.
    void SetUp() override {
        auto table = program_access_table(m_catalogue);
        ASSERT_TRUE(table.ok()) << table.error();
        m_table = std::move(table.value());
    }

    // Uses find rather than operator[] so that asking about an absent key returns null without
    // inserting an empty entry.
    const std::vector<CommandGrant>* grants(const std::string& key) const {
        auto found = m_table.allowed.find(key);
        return found == m_table.allowed.end() ? nullptr : &found->second;
    }

    PermissionCatalogue m_catalogue = program_permission_catalogue();
    AccessTable m_table;
};

} // namespace

// The expected key list is in sorted order, as the catalogue yields it. Every rule carries exactly
// one command and nothing else, each allow rule has a deny twin, and core has no rules of its own.
TEST(PermissionCatalogue, HasElevenKeysAndAnAllowAndDenyRulePerCommand) {
    PermissionCatalogue catalogue = program_permission_catalogue();
    std::vector<std::string> keys;
    for (const auto& [key, plugin] : catalogue)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                              "core:menu", "core:path", "core:resources",
                                              "core:tray", "core:webview", "core:window", "log"}));

    std::size_t rules = 0;
    std::size_t commands = 0;
    for (const auto& [key, plugin] : catalogue) {
        ASSERT_TRUE(plugin.default_set.has_value()) << key;
        EXPECT_EQ(plugin.default_set->identifier, "default");
        EXPECT_EQ(plugin.default_set->description, "");
        EXPECT_TRUE(plugin.named_groups.empty()) << key;
        EXPECT_FALSE(plugin.scope_schema.has_value()) << key;
        rules += plugin.rules.size();
        for (const auto& [identifier, rule] : plugin.rules) {
            EXPECT_EQ(rule.identifier, identifier);
            EXPECT_FALSE(rule.description || rule.scope_allow || rule.scope_deny ||
                         rule.platforms || rule.version)
                << identifier;
            if (!rule.allow_commands.empty()) {
                // Each command's allow rule has a deny twin for the same command.
                ASSERT_EQ(rule.allow_commands.size(), 1u) << identifier;
                EXPECT_TRUE(rule.deny_commands.empty()) << identifier;
                const std::string& command = rule.allow_commands.front();
                EXPECT_EQ(identifier, allow_rule_identifier(command));
                auto twin = plugin.rules.find(deny_rule_identifier(command));
                ASSERT_NE(twin, plugin.rules.end()) << identifier;
                EXPECT_EQ(twin->second.deny_commands, std::vector<std::string>{command});
                EXPECT_TRUE(twin->second.allow_commands.empty());
                // Only allow rules are counted here, so each command is counted once even though
                // it has two rules.
                ++commands;
            } else {
                // The deny side of a pair; its match with an allow rule is checked from the allow
                // side.
                EXPECT_EQ(rule.deny_commands.size(), 1u) << identifier;
            }
        }
    }
    EXPECT_TRUE(catalogue.at("core").rules.empty());
    // 164 commands with two rules each give 328 rules.
    EXPECT_EQ(commands, 164u);
    EXPECT_EQ(rules, 328u);
}

// An identifier is allow- or deny- followed by the command with every underscore turned into a
// hyphen.
TEST(PermissionCatalogue, RuleIdentifiersUseHyphensForUnderscores) {
    EXPECT_EQ(allow_rule_identifier("set_title"), "allow-set-title");
    EXPECT_EQ(deny_rule_identifier("set_as_windows_menu_for_nsapp"),
              "deny-set-as-windows-menu-for-nsapp");
    EXPECT_EQ(allow_rule_identifier("log"), "allow-log");
}

// The core set names each plugin's default set as core:NAME:default, in the order listed here. log
// is not among them, which is how allow-log stays out of the table.
TEST(PermissionCatalogue, DefaultSetsGatherExactlyTheGrantedCommands) {
    PermissionCatalogue catalogue = program_permission_catalogue();
    EXPECT_EQ(catalogue.at("core").default_set->members,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_EQ(catalogue.at("core:app").default_set->members,
              (std::vector<std::string>{"allow-version", "allow-name", "allow-shell-version",
                                        "allow-identifier", "allow-bundle-type",
                                        "allow-register-listener", "allow-remove-listener",
                                        "allow-supports-multiple-windows"}));
    EXPECT_EQ(catalogue.at("log").default_set->members, std::vector<std::string>{"allow-log"});

    // Compared both as a set and by size, so a duplicate member would also fail.
    for (const auto& [plugin, commands] : k_granted) {
        std::set<std::string> expected;
        for (const std::string& command : commands)
            expected.insert(allow_rule_identifier(command));
        const auto& members = catalogue.at("core:" + plugin).default_set->members;
        EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), expected) << plugin;
        EXPECT_EQ(members.size(), expected.size()) << plugin;
    }
}

// Every allowed key has exactly one grant: local content, the single window pattern main, no web
// view patterns and no scope. Nothing is denied, and app commands are not gated.
TEST_F(ProgramTable, AllowsExactlyTheNinetyTwoCommandsEachOnceToLocalContentInMain) {
    std::set<std::string> keys;
    for (const auto& [key, list] : m_table.allowed) {
        keys.insert(key);
        ASSERT_EQ(list.size(), 1u) << key;
        const CommandGrant& grant = list.front();
        EXPECT_EQ(grant.context.kind, GrantContext::Kind::Local) << key;
        ASSERT_EQ(grant.window_patterns.size(), 1u) << key;
        EXPECT_EQ(grant.window_patterns.front().source(), "main") << key;
        EXPECT_TRUE(grant.webview_patterns.empty()) << key;
        EXPECT_FALSE(grant.scope_key.has_value()) << key;
    }
    EXPECT_EQ(keys.size(), 92u);
    EXPECT_EQ(keys, granted_keys());
    EXPECT_TRUE(m_table.denied.empty());
    EXPECT_TRUE(m_table.scopes_by_key.empty());
    EXPECT_TRUE(m_table.plugin_scopes.empty());
    EXPECT_FALSE(m_table.gate_app_commands);
}

TEST_F(ProgramTable, IsTheCoreDefaultSetOfTheCatalogue) {
    // Walk the catalogue the other way round: every allow rule that a default set
    // gathered by "core" names must have its key, and nothing else may.
    std::set<std::string> expected;
    for (const std::string& member : m_catalogue.at("core").default_set->members) {
        ASSERT_TRUE(member.ends_with(":default")) << member;
        // Strips the suffix, so core:window:default becomes the catalogue key core:window.
        std::string key = member.substr(0, member.size() - std::string(":default").size());
        const PluginPermissions& plugin = m_catalogue.at(key);
        for (const std::string& rule_id : plugin.default_set->members) {
            const PermissionRule& rule = plugin.rules.at(rule_id);
            EXPECT_TRUE(rule.deny_commands.empty()) << rule_id;
            // substr(5) drops the core: prefix, so core:window with title gives
            // plugin:window|title.
            for (const std::string& command : rule.allow_commands)
                expected.insert("plugin:" + key.substr(5) + "|" + command);
        }
    }
    std::set<std::string> actual;
    for (const auto& [key, list] : m_table.allowed)
        actual.insert(key);
    EXPECT_EQ(actual, expected);
}

TEST_F(ProgramTable, LeavesOutCommandsThatOnlyTheCatalogueKnows) {
    // Each of these has rules in the catalogue but no default set names them.
    struct Case {
        const char* catalogue_key;
        const char* command;
        const char* table_key;
    };
    const Case cases[] = {
        {"core:window", "set_title", "plugin:window|set_title"},
        {"core:window", "start_dragging", "plugin:window|start_dragging"},
        {"core:webview", "set_webview_zoom", "plugin:webview|set_webview_zoom"},
        {"core:app", "default_window_icon", "plugin:app|default_window_icon"},
        {"log", "log", "plugin:log|log"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            m_catalogue.at(c.catalogue_key).rules.contains(allow_rule_identifier(c.command)))
            << c.command;
        EXPECT_EQ(grants(c.table_key), nullptr) << c.table_key;
    }
    // No table key contains log anywhere, which rules out plugin:log|log and any other log key.
    for (const auto& [key, list] : m_table.allowed)
        EXPECT_EQ(key.find("log"), std::string::npos) << key;
    // The program's own commands have no key either.
    EXPECT_EQ(grants("reset_webview_mic_permission"), nullptr);
    EXPECT_EQ(grants("open_mic_settings"), nullptr);
}

// Lookup is by the exact string: a change of case, a trailing space, an empty command, a hyphen in
// place of the bar, or a missing prefix all miss.
TEST_F(ProgramTable, FindsKeysOnlyByTheirExactBytes) {
    ASSERT_NE(grants("plugin:window|title"), nullptr);
    for (const char* key : {"plugin:window|Title", "plugin:Window|title", "Plugin:window|title",
                            "plugin:window|titlE", "plugin:window|title ", "plugin:window|",
                            "plugin:window-title", "window|title", "title"})
        EXPECT_EQ(grants(key), nullptr) << key;
}

// The pattern's source is main with no wildcard, so it matches only that whole label,
// case-sensitively, and fails on the empty label too.
TEST_F(ProgramTable, WindowPatternMatchesOnlyTheLabelMain) {
    const GlobPattern& pattern = grants("plugin:window|title")->front().window_patterns.front();
    EXPECT_TRUE(pattern.matches("main"));
    for (const char* label :
         {"Main", "MAIN", "maiN", "main2", "mainx", "main ", " main", "mai", ""})
        EXPECT_FALSE(pattern.matches(label)) << '"' << label << '"';
}

// core:tools:default reaches allow-run through the group both, and core:tools:allow-run names it
// directly, so run gets the grant twice. deny-stop's command lands in denied, and the catalogue
// key core:tools becomes plugin:tools in table keys.
TEST(CapabilityResolution, FollowsGroupsAndRoutesDenyRulesToDenied) {
    PluginPermissions tools;
    // Fields are positional; the checks below show that the third holds allowed commands and the
    // fourth denied ones.
    tools.rules["allow-run"] = PermissionRule{"allow-run", {}, {"run"}, {}, {}, {}, {}, {}};
    tools.rules["deny-stop"] = PermissionRule{"deny-stop", {}, {}, {"stop"}, {}, {}, {}, {}};
    tools.named_groups["both"] = PermissionGroup{"both", "", {"allow-run", "deny-stop"}};
    tools.default_set = PermissionGroup{"default", "", {"both"}};
    PermissionCatalogue catalogue{{"core:tools", tools}};

    CommandGrant grant;
    grant.window_patterns.emplace_back("w*");
    const std::string permissions[] = {"core:tools:default", "core:tools:allow-run"};
    auto table = resolve_capability(catalogue, permissions, grant);
    ASSERT_TRUE(table.ok()) << table.error();
    // A command reached twice gets two grants.
    EXPECT_EQ(table->allowed.at("plugin:tools|run"), (std::vector<CommandGrant>{grant, grant}));
    EXPECT_EQ(table->denied.at("plugin:tools|stop"), std::vector<CommandGrant>{grant});
    EXPECT_EQ(table->allowed.size(), 1u);
    EXPECT_EQ(table->denied.size(), 1u);
}

// Each of these must fail: a and b name each other, default names a rule that does not exist,
// nothing is not a member of core:loop, core:absent is not a catalogue key, and a bare name like
// plain is refused too.
TEST(CapabilityResolution, RefusesUnknownPermissionsAndSelfContainingSets) {
    PluginPermissions looping;
    looping.named_groups["a"] = PermissionGroup{"a", "", {"b"}};
    looping.named_groups["b"] = PermissionGroup{"b", "", {"a"}};
    looping.default_set = PermissionGroup{"default", "", {"allow-missing"}};
    PermissionCatalogue catalogue{{"core:loop", looping}};
    CommandGrant grant;

    for (const char* permission : {"core:loop:a", "core:loop:default", "core:loop:nothing",
                                   "core:absent:default", "plain"}) {
        const std::string permissions[] = {permission};
        EXPECT_FALSE(resolve_capability(catalogue, permissions, grant).ok()) << permission;
    }
}

// The core: prefix is dropped from the catalogue key, while a key without it, like log, is used
// whole.
TEST(CapabilityResolution, FormsPluginCommandKeys) {
    EXPECT_EQ(plugin_command_key("core:window", "title"), "plugin:window|title");
    EXPECT_EQ(plugin_command_key("log", "log"), "plugin:log|log");
}
