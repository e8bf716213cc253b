#pragma once

#include "platform/url.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quilmare::manifest {

// What a window's web view loads.
struct WindowAddress {
    enum class Kind { EmbeddedPage, External, CustomScheme };
    Kind kind = Kind::EmbeddedPage;
    std::string path;       // EmbeddedPage
    std::optional<Url> url; // External and CustomScheme
    bool operator==(const WindowAddress&) const = default;
};

// The margin, in physical pixels, that a window kept inside the monitor's work
// area leaves free.
struct PreventOverflowMargin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PreventOverflowMargin&) const = default;
};

// Either a plain flag or a margin.
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

enum class Theme { Light, Dark };

enum class TitleBarStyle { Visible, Transparent, Overlay };

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Color&) const = default;
};

enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };

// Native background effects. The effects are kept by name: no platform this
// program runs on applies any of them.
struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<WindowEffectState> state;
    std::optional<double> radius;
    std::optional<Color> color;
    bool operator==(const WindowEffects&) const = default;
};

enum class BackgroundThrottling { Disabled, Suspend, Throttle };

enum class ScrollBarStyle { Default, FluentOverlay };

// One window and its web view. The members keep the order of the window keys;
// each default is what a definition gets for a key it does not give.
struct WindowDefinition {
    std::string label = "main";
    bool create = true;
    WindowAddress url{WindowAddress::Kind::EmbeddedPage, "index.html", std::nullopt};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    // A position is applied only when both coordinates are given.
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<PreventOverflow> prevent_overflow;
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
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<Url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::string> data_directory;
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;

    bool operator==(const WindowDefinition&) const = default;
};

} // namespace quilmare::manifest
