/*
 * Turns permission names into an access table: each top-level name is split into catalogue key and
 * identifier, then Resolver follows default sets and named groups recursively down to rules and
 * copies the grant under each allowed or denied command key. m_open_groups holds the chain of sets
 * being expanded, which is how a set containing itself is found. program_access_table applies this
 * to "core:default" for the window "main".
 */
#include "manifest/capability_resolution.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quilmare::manifest {
namespace {

struct PermissionReference {
    std::string key;
    std::string identifier;
};

// A reference with a colon names its key; one without belongs to the key of the
// set it appears in. Keys contain colons themselves, so the identifier is what
// follows the last one.
PermissionReference parse_reference(std::string_view text, std::string_view current_key) {
    // "core:window:allow-title" gives key "core:window" and identifier "allow-title";
    // "allow-title" inside a set of key "core:window" gives the same.
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return PermissionReference{std::string(current_key), std::string(text)};
    return PermissionReference{std::string(text.substr(0, colon)),
                               std::string(text.substr(colon + 1))};
}

class Resolver {
  public:
    Resolver(const PermissionCatalogue& catalogue, const CommandGrant& grant)
        : m_catalogue(catalogue), m_grant(grant) {}

    Result<bool> resolve(const PermissionReference& reference) {
        std::string name = reference.key + ":" + reference.identifier;
        auto plugin = m_catalogue.find(reference.key);
        if (plugin == m_catalogue.end())
            return make_error("unknown permission '" + name + "': no plugin key '" + reference.key +
                              "'");

        // "default" means the plugin's default set when it has one; otherwise rules and groups
        // named "default" are tried.
        if (reference.identifier == "default" && plugin->second.default_set)
            return resolve_group(reference.key, name, *plugin->second.default_set);
        // Rules are tried before named groups, so an identifier naming both resolves to the rule.
        if (auto rule = plugin->second.rules.find(reference.identifier);
            rule != plugin->second.rules.end()) {
            apply(reference.key, rule->second);
            return true;
        }
        if (auto group = plugin->second.named_groups.find(reference.identifier);
            group != plugin->second.named_groups.end())
            return resolve_group(reference.key, name, group->second);
        return make_error("unknown permission '" + name + "'");
    }

    AccessTable take() { return std::move(m_table); }

  private:
    Result<bool> resolve_group(const std::string& key, const std::string& name,
                               const PermissionGroup& group) {
        // Only a set still being expanded counts as a cycle; a set reached twice through separate
        // branches is expanded twice and adds its grants twice.
        if (std::find(m_open_groups.begin(), m_open_groups.end(), name) != m_open_groups.end())
            return make_error("permission set '" + name + "' contains itself");
        m_open_groups.push_back(name);
        for (const std::string& member : group.members) {
            auto resolved = resolve(parse_reference(member, key));
            // On error the open set is not popped, but the resolver is not used again after an
            // error.
            if (!resolved)
                return resolved;
        }
        m_open_groups.pop_back();
        return true;
    }

    void apply(const std::string& key, const PermissionRule& rule) {
        // Each reached rule adds one copy of the grant per command, so repeated rules give
        // repeated entries.
        for (const std::string& command : rule.allow_commands)
            m_table.allowed[plugin_command_key(key, command)].push_back(m_grant);
        for (const std::string& command : rule.deny_commands)
            m_table.denied[plugin_command_key(key, command)].push_back(m_grant);
    }

    const PermissionCatalogue& m_catalogue;
    const CommandGrant& m_grant;
    AccessTable m_table;
    std::vector<std::string> m_open_groups;
};

} // namespace

std::string plugin_command_key(std::string_view catalogue_key, std::string_view command) {
    constexpr std::string_view core_prefix = "core:";
    // "core:window" and "title" give "plugin:window|title"; a key without the prefix, such as
    // "fs", stays whole.
    if (catalogue_key.starts_with(core_prefix))
        catalogue_key.remove_prefix(core_prefix.size());
    std::string key = "plugin:";
    key += catalogue_key;
    key += '|';
    key += command;
    return key;
}

Result<AccessTable> resolve_capability(const PermissionCatalogue& catalogue,
                                       std::span<const std::string> permissions,
                                       const CommandGrant& grant) {
    Resolver resolver(catalogue, grant);
    for (const std::string& permission : permissions) {
        // Top-level names need a colon; only group members may omit the key.
        if (permission.find(':') == std::string::npos)
            return make_error("permission '" + permission + "' names no plugin key");
        // The empty current key is never used, since the name has a colon.
        auto resolved = resolver.resolve(parse_reference(permission, {}));
        if (!resolved)
            return make_error(resolved.error());
    }
    return resolver.take();
}

Result<AccessTable> program_access_table(const PermissionCatalogue& catalogue) {
    CommandGrant main_window_grant;
    main_window_grant.context = GrantContext{GrantContext::Kind::Local, {}};
    main_window_grant.window_patterns.emplace_back("main");
    const std::string permissions[] = {"core:default"};

    auto table = resolve_capability(catalogue, permissions, main_window_grant);
    if (!table)
        return table;
    // The program's own commands are checked against the table only for remote
    // callers.
    table->gate_app_commands = false;
    return table;
}

} // namespace quilmare::manifest
