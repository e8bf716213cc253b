#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quilmare::manifest {

enum class Platform { Linux, MacOs, Windows, Android, Ios };

// One named permission: the commands it allows or denies, and its scope.
struct PermissionRule {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allow_commands;
    std::vector<std::string> deny_commands;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
    // Absent means every platform.
    std::optional<std::vector<Platform>> platforms;
    std::optional<std::uint64_t> version;
    bool operator==(const PermissionRule&) const = default;
};

// A named set of permissions. A member is a rule or group of the same plugin key
// by its bare identifier ("allow-listen"), or another key's permission by that
// key, a colon and the identifier ("core:window:default").
struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
    bool operator==(const PermissionGroup&) const = default;
};

// The permissions of one plugin key.
struct PluginPermissions {
    std::optional<PermissionGroup> default_set;
    std::map<std::string, PermissionRule> rules;
    std::map<std::string, PermissionGroup> named_groups;
    std::optional<nlohmann::json> scope_schema;
    bool operator==(const PluginPermissions&) const = default;
};

// The permission vocabulary, by plugin key ("core", "core:window", "log", ...).
using PermissionCatalogue = std::map<std::string, PluginPermissions>;

// The identifier of a command's allow or deny rule: the prefix followed by the
// command name with hyphens for underscores ("set_title" gives "allow-set-title").
std::string allow_rule_identifier(std::string_view command);
std::string deny_rule_identifier(std::string_view command);

// The program's catalogue: every command of every key has exactly its allow and
// deny rule, and the "core" key's default set gathers the default sets of the
// plugin keys that local content may use.
PermissionCatalogue program_permission_catalogue();

} // namespace quilmare::manifest
