/*
 * Answers access questions from an access table that never changes. A matching deny for the
 * command key and call context ends the search with no grants; otherwise every allowed grant whose
 * context matches and whose web view or window patterns match the labels is collected. Remote
 * contexts compare the caller's URL with a wildcard pattern through remote_url_pattern_matches.
 */
#include "host/dispatch/access_authority.h"

#include <algorithm>

namespace quilmare::host {

namespace {

bool context_matches(const manifest::GrantContext& context, const CallOrigin& origin) {
    // A local grant applies to local callers only; a remote grant needs a remote caller whose URL
    // its pattern covers.
    if (context.kind == manifest::GrantContext::Kind::Local)
        return origin.is_local();
    return !origin.is_local() && remote_url_pattern_matches(context.remote_url_pattern, origin.url);
}

bool any_matches(const std::vector<manifest::GlobPattern>& patterns, const std::string& label) {
    return std::ranges::any_of(patterns, [&](const auto& p) { return p.matches(label); });
}

} // namespace

bool remote_url_pattern_matches(std::string_view pattern, const Url& url) {
    // Greedy wildcard matching with one backtrack point: linear enough for the
    // short patterns of a manifest.
    std::string_view text = url.text;
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    // Example: pattern "a*c" against "abbc": 'a' matches, the star records resume 1, 'c' fails
    // against each 'b' and the star retries from the next text position, then 'c' matches with the
    // pattern used up, so it matches.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

AccessAuthority::AccessAuthority(manifest::AccessTable table) : m_table(std::move(table)) {}

AccessAuthority::Answer AccessAuthority::ask(const std::string& command_key,
                                             const std::string& window_label,
                                             const std::string& webview_label,
                                             const CallOrigin& origin) const {
    std::lock_guard lock(m_mutex);
    Answer answer;
    answer.gate_app_commands = m_table.gate_app_commands;

    if (auto denied = m_table.denied.find(command_key); denied != m_table.denied.end()) {
        for (const auto& grant : denied->second) {
            if (context_matches(grant.context, origin))
                return answer;
        }
    }

    auto allowed = m_table.allowed.find(command_key);
    if (allowed == m_table.allowed.end())
        return answer;
    for (const auto& grant : allowed->second) {
        if (!context_matches(grant.context, origin))
            continue;
        if (any_matches(grant.webview_patterns, webview_label) ||
            any_matches(grant.window_patterns, window_label))
            answer.grants.push_back(&grant);
    }
    return answer;
}

} // namespace quilmare::host
