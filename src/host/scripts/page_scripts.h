#pragma once

#include "platform/result.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::host {

// What the top-frame page scripts are rendered from.
struct PageScriptValues {
    // The per-run invoke key.
    std::string invoke_key;
    // Labels of the window and of the web view that show the document.
    std::string window_label;
    std::string webview_label;
    // Whether the bridge freezes Object.prototype before anything else.
    bool freeze_prototype = false;
    // The message pattern object, deeply frozen in the page.
    nlohmann::json pattern;
    // The plugins' page scripts, already rendered, in plugin registration order.
    std::vector<std::string> plugin_scripts;
};

// The scripts to inject at document start into the top frame only, in injection
// order: the ipc shim, the marker, the invoke script, the metadata script, the
// bridge script, then the plugin scripts as given. Fails only when a script's
// template lacks a value, which a correct build never does.
Result<std::vector<std::string>> top_frame_scripts(const PageScriptValues& values);

// The guard that keeps Blob, File and FormData bodies away from the ipc scheme.
// It takes no values and must be injected at document start into every frame,
// ahead of the top-frame scripts.
std::string_view ipc_body_guard_script();

// Page scripts of the core plugins, rendered.
std::string path_plugin_script();
std::string event_plugin_script();
// The window plugin's drag-region script has not been written yet; its slot
// gives no script.
std::optional<std::string> window_plugin_script();

} // namespace quilmare::host
