/*
 * Builds the program's permission catalogue from compiled-in, space-separated lists of command
 * names per plugin key. Each command gets an allow rule and a deny rule named after it. Each key's
 * default set lists the allow rules of its in-default-set commands, in list order. The "core" key
 * gets no rules; its default set only names the default sets of other keys. The rule-identifier
 * helpers are exported so other code can name a command's rules the same way.
 */
#include "manifest/permission_catalogue.h"

#include <algorithm>
#include <string_view>

namespace quilmare::manifest {
namespace {

// The commands of one plugin key, separated by spaces: those its default set
// allows, in the set's order, and those that have rules but are in no default
// set.
struct PluginCommands {
    std::string_view key;
    std::string_view in_default_set;
    std::string_view outside_default_set;
};

// Splits on single spaces and drops empty pieces, so "a  b" gives "a" and "b" and an empty list
// gives no commands. A piece starting at position 0 is a doubled space and is skipped, and the
// last piece runs to the end of the list.
std::vector<std::string_view> split_commands(std::string_view list) {
    std::vector<std::string_view> commands;
    while (!list.empty()) {
        auto space = list.find(' ');
        if (space != 0)
            commands.push_back(list.substr(0, space));
        list.remove_prefix(space == std::string_view::npos ? list.size() : space + 1);
    }
    return commands;
}

// The order within in_default_set becomes the order of the default set's members. An empty
// outside_default_set adds no rules.
const PluginCommands k_plugin_commands[] = {
    {"core:app",
     "version name shell_version identifier bundle_type register_listener remove_listener "
     "supports_multiple_windows",
     "app_hide app_show default_window_icon fetch_data_store_identifiers remove_data_store "
     "set_app_theme set_dock_visibility"},
    {"core:event", "listen unlisten emit emit_to", ""},
    {"core:image", "new from_bytes from_path rgba size", ""},
    {"core:menu",
     "new append prepend insert remove remove_at items get popup create_default set_as_app_menu "
     "set_as_window_menu text set_text is_enabled set_enabled set_accelerator "
     "set_as_windows_menu_for_nsapp set_as_help_menu_for_nsapp is_checked set_checked set_icon",
     ""},
    {"core:path", "resolve_directory resolve normalize join dirname extname basename is_absolute",
     ""},
    {"core:resources", "close", ""},
    {"core:tray",
     "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible "
     "set_temp_dir_path set_icon_as_template set_icon_with_as_template "
     "set_show_menu_on_left_click",
     ""},
    {"core:webview", "get_all_webviews webview_position webview_size internal_toggle_devtools",
     "clear_all_browsing_data create_webview create_webview_window print reparent "
     "set_webview_auto_resize set_webview_background_color set_webview_focus "
     "set_webview_position set_webview_size set_webview_zoom webview_close webview_hide "
     "webview_show"},
    {"core:window",
     "get_all_windows scale_factor inner_position outer_position inner_size outer_size "
     "is_fullscreen is_minimized is_maximized is_focused is_decorated is_resizable "
     "is_maximizable is_minimizable is_closable is_visible is_enabled title current_monitor "
     "primary_monitor monitor_from_point available_monitors cursor_position theme "
     "is_always_on_top activity_name scene_identifier internal_toggle_maximize",
     "center close create destroy hide maximize minimize request_user_attention "
     "set_always_on_bottom set_always_on_top set_background_color set_badge_count "
     "set_badge_label set_closable set_content_protected set_cursor_grab set_cursor_icon "
     "set_cursor_position set_cursor_visible set_decorations set_effects set_enabled set_focus "
     "set_focusable set_fullscreen set_icon set_ignore_cursor_events set_max_size "
     "set_maximizable set_min_size set_minimizable set_overlay_icon set_position "
     "set_progress_bar set_resizable set_shadow set_simple_fullscreen set_size "
     "set_size_constraints set_skip_taskbar set_theme set_title set_title_bar_style "
     "set_visible_on_all_workspaces show start_dragging start_resize_dragging toggle_maximize "
     "unmaximize unminimize"},
    // The page host registers no logging plugin, and nothing refers to this key's
    // default set.
    {"log", "log", ""},
};

// The plugin keys whose default sets the "core" default set gathers, in the
// set's order.
const std::string_view k_core_default_members[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

// Underscores are replaced only in the command part, after the prefix: "deny-" with
// "set_badge_count" gives "deny-set-badge-count".
std::string rule_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier(prefix);
    identifier += command;
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(),
                 '_', '-');
    return identifier;
}

PermissionGroup default_group(std::vector<std::string> members) {
    return PermissionGroup{"default", "", std::move(members)};
}

// std::map::emplace keeps the first rule stored under an identifier, so a command listed twice for
// a key still has a single allow rule and a single deny rule.
void add_command_rules(PluginPermissions& plugin, std::string_view command) {
    PermissionRule allow;
    allow.identifier = allow_rule_identifier(command);
    allow.allow_commands.emplace_back(command);
    PermissionRule deny;
    deny.identifier = deny_rule_identifier(command);
    deny.deny_commands.emplace_back(command);
    plugin.rules.emplace(allow.identifier, std::move(allow));
    plugin.rules.emplace(deny.identifier, std::move(deny));
}

} // namespace

std::string allow_rule_identifier(std::string_view command) {
    return rule_identifier("allow-", command);
}

std::string deny_rule_identifier(std::string_view command) {
    return rule_identifier("deny-", command);
}

PermissionCatalogue program_permission_catalogue() {
    PermissionCatalogue catalogue;

    // The "core" key has no commands of its own; its default set is what the
    // capability of the main window refers to.
    catalogue["core"].default_set = default_group(std::vector<std::string>(
        std::begin(k_core_default_members), std::end(k_core_default_members)));

    for (const PluginCommands& commands : k_plugin_commands) {
        // operator[] creates the key's empty entry on first use, so a key whose lists are both
        // empty still appears, with an empty default set.
        PluginPermissions& plugin = catalogue[std::string(commands.key)];
        std::vector<std::string> members;
        for (std::string_view command : split_commands(commands.in_default_set)) {
            add_command_rules(plugin, command);
            members.push_back(allow_rule_identifier(command));
        }
        for (std::string_view command : split_commands(commands.outside_default_set))
            add_command_rules(plugin, command);
        // The default set is assigned after both loops and lists only the in-default-set commands.
        // For example, core:event gets allow-listen, allow-unlisten, allow-emit and allow-emit-to.
        plugin.default_set = default_group(std::move(members));
    }
    return catalogue;
}

} // namespace quilmare::manifest
