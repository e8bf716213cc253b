/*
 * Assembles the program's compiled-in Context from one service URL: fixed identity, window and
 * package values, the permission catalogue with the access table resolved from it, the embedded
 * asset table and the default icon. The same service URL is parsed twice, once as the main
 * window's address, which must classify as external, and once as the build's development address.
 * Every failure surfaces as std::runtime_error with the offending text or reason in the message.
 */
#include "manifest/context.h"

#include "manifest/capability_resolution.h"

#include <stdexcept>

namespace quilmare::manifest {
namespace {

// parse_url reports failure through an error value. This turns that into an exception whose
// message carries both the text and parse_url's reason.
Url parse_or_throw(std::string_view text) {
    auto url = parse_url(text);
    if (!url)
        throw std::runtime_error("invalid service origin '" + std::string(text) +
                                 "': " + url.error());
    return std::move(url.value());
}

WindowDefinition main_window(std::string_view service_url) {
    WindowDefinition window;
    window.label = "main";
    auto address = classify_window_address(service_url);
    // A URL with any other scheme, or text that parse_url rejects, would otherwise load a
    // custom-scheme or embedded-page address in the main window, so it is refused here.
    if (address.kind != WindowAddress::Kind::External)
        throw std::runtime_error("the service origin '" + std::string(service_url) +
                                 "' is not an http or https URL");
    window.url = std::move(address);
    window.title = "Quilmare";
    window.width = 1280;
    window.height = 800;
    window.min_width = 900;
    window.min_height = 600;
    window.center = true;
    return window;
}

} // namespace

WindowAddress classify_window_address(std::string_view text) {
    if (auto url = parse_url(text)) {
        bool web = url->scheme == "http" || url->scheme == "https";
        return WindowAddress{web ? WindowAddress::Kind::External
                                 : WindowAddress::Kind::CustomScheme,
                             {},
                             std::move(url.value())};
    }
    return WindowAddress{WindowAddress::Kind::EmbeddedPage, std::string(text), std::nullopt};
}

Context build_context(std::string_view service_url) {
    Context context;
    AppManifest& config = context.config;

    config.identity.product_name = "Quilmare";
    config.identity.version = "1.0.0";
    config.identity.identifier = program_identifier;

    // The window address and the development address are parsed separately
    // from the same text.
    config.app.windows.push_back(main_window(service_url));
    // Every security setting stays at its least intrusive value, which is what
    // SecuritySettings starts with: no policy, no prototype freezing, no file
    // scheme, the direct message pattern, no extra headers.
    config.app.security = SecuritySettings{};

    config.build.development_address = parse_or_throw(service_url);
    config.build.front_end_source =
        FrontEndSource{FrontEndSource::Kind::Directory, "../dist", std::nullopt};

    config.package.active = true;
    config.package.all_formats = true;
    config.package.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                            "icons/icon.icns", "icons/icon.ico"};

    auto version = parse_semantic_version("1.0.0");
    if (!version)
        throw std::runtime_error("invalid package version: " + version.error());
    context.package =
        PackageDetails{"Quilmare", std::move(version.value()), "you",
                       "Quilmare \u2014 Communication Souveraine Europ\u00e9enne", "quilmare"};

    // The catalogue must be stored in the context before program_access_table reads it, because
    // the table is resolved from the very catalogue the context keeps.
    context.permissions = program_permission_catalogue();
    auto access = program_access_table(context.permissions);
    if (!access)
        throw std::runtime_error("the capability does not resolve: " + access.error());
    context.access = std::move(access.value());

    // Held through a shared pointer so the handler that serves the origin can keep the same table
    // after the context has been moved on.
    context.assets = std::make_shared<const EmbeddedAssetTable>(EmbeddedAssetTable::compiled());
    context.window_icon = &default_window_icon();
    return context;
}

} // namespace quilmare::manifest
