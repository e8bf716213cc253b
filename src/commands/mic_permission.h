#pragma once

#include "platform/user_dirs.h"

#include <optional>
#include <string>
#include <string_view>

namespace quilmare {

// Removes the web view profile's stored permission directory under the
// application data directory of `identifier`. Returns nothing on success (a
// missing or unreachable directory counts as success) and the failure text
// otherwise: "unknown path" when the data directory cannot be determined, or the
// operating system's error as "{text} (os error {number})". Entries removed
// before a failure stay removed.
std::optional<std::string> reset_webview_mic_permission(std::string_view identifier,
                                                        const DirectoryEnvironment& env);

// Showing the system's microphone settings has no counterpart on this platform,
// so the command succeeds without doing anything.
std::optional<std::string> open_mic_settings();

} // namespace quilmare
