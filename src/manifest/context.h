#pragma once

#include <string_view>

#include "manifest/app_manifest.h"

namespace quilmare::manifest {

// Everything compiled into the program that the host is assembled from. Built
// once on the manifest thread, then moved to the main thread and never changed.
struct Context {
    AppManifest config;
    PackageDetails package;
};

// Builds the program's context for a service URL (an http or https origin
// followed by "/"). Throws std::runtime_error when a constant fails to parse;
// with the values of a correct build that does not happen.
Context build_context(std::string_view service_url);

// The kind of a window address given as text: an absolute http or https URL is
// external, any other absolute URL is a custom-scheme address, and anything else
// is a path of the embedded page.
WindowAddress classify_window_address(std::string_view text);

} // namespace quilmare::manifest
