#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quilmare::manifest {

// A content security policy: one policy text, or its directives by name, each
// with one source text or a list of them. The program configures none, so the
// host never parses one.
using PolicySources = std::variant<std::string, std::vector<std::string>>;
using ContentSecurityPolicy = std::variant<std::string, std::map<std::string, PolicySources>>;

// Keeps the host from adding nonces and hashes to a configured policy: for all
// directives (the flag) or for the directives listed.
using AssetPolicyOptOut = std::variant<bool, std::vector<std::string>>;

// The file-serving scheme and the paths it could serve.
struct AssetSchemeSettings {
    bool enabled = false;
    std::vector<std::string> scope;
    bool operator==(const AssetSchemeSettings&) const = default;
};

// How pages reach the host: directly, or through an isolation frame served
// from a directory.
struct MessagePattern {
    enum class Kind { Direct, Isolation };
    Kind kind = Kind::Direct;
    std::string isolation_directory; // only for Isolation
    bool operator==(const MessagePattern&) const = default;
};

struct SecuritySettings {
    std::optional<ContentSecurityPolicy> content_security_policy;
    std::optional<ContentSecurityPolicy> development_content_security_policy;
    bool freeze_prototype = false;
    AssetPolicyOptOut asset_policy_opt_out = false;
    AssetSchemeSettings asset_scheme;
    MessagePattern message_pattern;
    // Capability entries given inline; the compiled-in access table is what
    // grants access, so this stays empty.
    std::vector<nlohmann::json> inline_capabilities;
    std::optional<std::map<std::string, std::string>> extra_headers;

    // The message pattern object as the bridge scripts receive it. The host runs
    // every page with the direct pattern, the only one it supports.
    nlohmann::json pattern_object() const { return nlohmann::json{{"pattern", "brownfield"}}; }

    bool operator==(const SecuritySettings&) const = default;
};

} // namespace quilmare::manifest
