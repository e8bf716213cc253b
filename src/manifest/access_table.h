#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quilmare::manifest {

// A glob over window or web view labels, kept as its source text. '?' matches
// one character, '*' any run (slashes included), "[...]" a class and "[!...]"
// its complement; matching is case-sensitive and covers the whole label.
class GlobPattern {
  public:
    explicit GlobPattern(std::string source);
    const std::string& source() const { return m_source; }
    bool matches(const std::string& label) const;
    bool operator==(const GlobPattern& other) const { return m_source == other.m_source; }

  private:
    std::string m_source;
};

// Where a grant applies: content the host serves itself, or remote pages whose
// URL matches a pattern (no grant of this program is remote).
struct GrantContext {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Local;
    std::string remote_url_pattern; // only for Remote
    bool operator==(const GrantContext&) const = default;
};

struct CommandGrant {
    GrantContext context;
    std::vector<GlobPattern> window_patterns;
    std::vector<GlobPattern> webview_patterns;
    std::optional<std::uint64_t> scope_key;
    bool operator==(const CommandGrant&) const = default;
};

struct AccessScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
    bool operator==(const AccessScope&) const = default;
};

// Which command keys which callers may use. The maps are ordered by key in byte
// order, as std::string compares.
struct AccessTable {
    std::map<std::string, std::vector<CommandGrant>> allowed;
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::uint64_t, AccessScope> scopes_by_key;
    std::map<std::string, AccessScope> plugin_scopes;
    bool gate_app_commands = false;
    bool operator==(const AccessTable&) const = default;
};

} // namespace quilmare::manifest
