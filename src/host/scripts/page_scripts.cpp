/*
 * Renders the top-frame page scripts from their templates in one fixed order, appends the plugins'
 * already-rendered scripts, and hands out the core plugins' page scripts. Each template gets its
 * constant values here, so callers supply only per-run data.
 */
#include "host/scripts/page_scripts.h"

#include "host/scripts/script_sources.h"
#include "host/scripts/script_template.h"

namespace quilmare::host {
namespace {

constexpr const char* k_platform = "linux";
constexpr const char* k_fetch_channel_data_command = "plugin:__SHELL_CHANNEL__|fetch";

} // namespace

Result<std::vector<std::string>> top_frame_scripts(const PageScriptValues& values) {
    // An empty object still passes render_script_template's object check, so these parts come
    // through unchanged; a placeholder left in one of them would fail, naming it.
    const nlohmann::json no_values = nlohmann::json::object();
    struct Part {
        std::string_view text;
        nlohmann::json values;
    };
    // The array order is the injection order: rendering and pushing follow it exactly.
    const Part parts[] = {
        {script_sources::ipc_shim_js(), no_values},
        {script_sources::marker_js(), no_values},
        {script_sources::invoke_js(),
         {{"invoke_key", values.invoke_key},
          {"platform", k_platform},
          {"fetch_channel_data_command", k_fetch_channel_data_command}}},
        {script_sources::metadata_js(),
         {{"window_label", values.window_label}, {"webview_label", values.webview_label}}},
        {script_sources::bridge_js(),
         {{"freeze_prototype", values.freeze_prototype}, {"pattern", values.pattern}}},
    };

    std::vector<std::string> scripts;
    scripts.reserve(std::size(parts) + values.plugin_scripts.size());
    for (const Part& part : parts) {
        Result<std::string> rendered = render_script_template(part.text, part.values);
        // The first part that fails ends the whole call; no partial list is returned.
        if (!rendered)
            return make_error(rendered.error());
        scripts.push_back(std::move(rendered).value());
    }
    // Plugin scripts are copied as given, without template rendering.
    scripts.insert(scripts.end(), values.plugin_scripts.begin(), values.plugin_scripts.end());
    return scripts;
}

std::string_view ipc_body_guard_script() {
    return script_sources::ipc_body_guard_js();
}

std::string path_plugin_script() {
    // The template is fixed and its values are given here, so rendering cannot
    // fail; a unit test renders it to keep it that way.
    Result<std::string> rendered = render_script_template(script_sources::path_plugin_js(),
                                                          {{"sep", "/"}, {"delimiter", ":"}});
    // A failed render yields an empty string rather than an error.
    return rendered ? std::move(rendered).value() : std::string();
}

std::string event_plugin_script() {
    return std::string(script_sources::event_plugin_js());
}

std::optional<std::string> window_plugin_script() {
    return std::nullopt;
}

} // namespace quilmare::host
