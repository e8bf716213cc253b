#pragma once

#include "manifest/access_table.h"
#include "manifest/app_manifest.h"
#include "manifest/default_window_icon.h"
#include "manifest/embedded_asset_table.h"
#include "manifest/permission_catalogue.h"

#include <memory>
#include <string_view>

namespace quilmare::manifest {

// The program's identifier: it names every per-user directory.
inline constexpr const char* program_identifier = "com.quilmare.app";

// Everything compiled into the program that the host is assembled from. Built
// once on the manifest thread, then moved to the main thread and never changed.
struct Context {
    AppManifest config;
    PackageDetails package;
    // The permission vocabulary and the table resolved from it; the access
    // authority takes both over.
    PermissionCatalogue permissions;
    AccessTable access;
    // The content of the application's own origin, shared with the handler that
    // serves it.
    std::shared_ptr<const EmbeddedAssetTable> assets;
    // Lives in the program image for the whole run.
    const DefaultWindowIcon* window_icon = nullptr;
};

// Builds the program's context for a service URL (an http or https origin
// followed by "/"). Throws std::runtime_error when a constant fails to parse or
// the capability does not resolve; with the values of a correct build that does
// not happen.
Context build_context(std::string_view service_url);

// The kind of a window address given as text: an absolute http or https URL is
// external, any other absolute URL is a custom-scheme address, and anything else
// is a path of the embedded page.
WindowAddress classify_window_address(std::string_view text);

} // namespace quilmare::manifest
