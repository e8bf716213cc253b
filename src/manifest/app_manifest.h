#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "manifest/security_settings.h"
#include "manifest/window_definition.h"
#include "platform/semver.h"
#include "platform/url.h"

namespace quilmare::manifest {

struct Identity {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    std::optional<std::string> main_executable_name;
    std::optional<std::string> schema_reference;
};

struct AppSection {
    std::vector<WindowDefinition> windows;
    SecuritySettings security;
    bool has_tray_icon = false;
    bool macos_private_api = false;
    bool global_page_api = false;
    bool gtk_application_id = false;
};

// Where the front-end comes from: a directory of the build, or a URL.
struct FrontEndSource {
    enum class Kind { Directory, Url };
    Kind kind = Kind::Directory;
    std::string directory;
    std::optional<Url> url;
};

struct BuildSection {
    Url development_address;
    FrontEndSource front_end_source;
    // Hooks, runner, features and extra watched directories are all unset in
    // this program; they serve build tooling only and are not kept.
    bool remove_unused_commands = false;
};

struct PackageSection {
    bool active = true;
    bool all_formats = true;
    std::vector<std::string> icons;
};

struct AppManifest {
    Identity identity;
    AppSection app;
    BuildSection build;
    PackageSection package;
    std::map<std::string, nlohmann::json> plugin_settings;
};

struct PackageDetails {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string short_name;
};

} // namespace quilmare::manifest
