#pragma once

#include "host/dispatch/call_origin.h"
#include "manifest/access_table.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::host {

// The grants that allowed a call. They point into the authority's table, which
// stays unchanged for the life of the application. Empty means none.
using GrantList = std::vector<const manifest::CommandGrant*>;

// Holds the access table and answers which grants allow a command key for a
// window, a web view and an origin.
class AccessAuthority {
  public:
    explicit AccessAuthority(manifest::AccessTable table);

    struct Answer {
        GrantList grants;
        // Whether app commands are looked up also for local callers.
        bool gate_app_commands = false;
    };

    // One question, asked under the lock and answered from the table alone.
    Answer ask(const std::string& command_key, const std::string& window_label,
               const std::string& webview_label, const CallOrigin& origin) const;

  private:
    mutable std::mutex m_mutex;
    const manifest::AccessTable m_table;
};

// Whether a remote grant's URL pattern covers `url`. Only "*" is special: it
// matches any run of characters; everything else matches itself, over the
// whole serialised URL.
bool remote_url_pattern_matches(std::string_view pattern, const Url& url);

} // namespace quilmare::host
