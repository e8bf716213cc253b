#pragma once

#include <string_view>

// The page scripts' texts as written in src/host/scripts/*.js, with their
// template placeholders still in. Each accessor is defined in a source that the
// build generates from the script.
namespace quilmare::host::script_sources {

std::string_view ipc_shim_js();
std::string_view marker_js();
std::string_view invoke_js();
std::string_view metadata_js();
std::string_view bridge_js();
std::string_view path_plugin_js();
std::string_view event_plugin_js();
std::string_view ipc_body_guard_js();

} // namespace quilmare::host::script_sources
