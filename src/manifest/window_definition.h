#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/url.h"

namespace quilmare::manifest {

// What a window's web view loads.
struct WindowAddress {
    enum class Kind { EmbeddedPage, External, CustomScheme };
    Kind kind = Kind::EmbeddedPage;
    std::string path;     // EmbeddedPage
    std::optional<Url> url; // External and CustomScheme
};

struct WindowDefinition {
    std::string label = "main";
    bool create = true;
    WindowAddress url{WindowAddress::Kind::EmbeddedPage, "index.html", std::nullopt};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Shell App";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool javascript_disabled = false;
    std::optional<std::string> data_directory;
};

} // namespace quilmare::manifest
