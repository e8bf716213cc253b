/*
 * Resolves the user's home and XDG base directories through a DirectoryEnvironment, whose
 * of_process version reads getenv and the password database entry for the current uid. home_dir
 * prefers a non-empty HOME, the XDG helpers prefer an absolute variable, and
 * application_directories appends the identifier to each base. An empty optional passes straight
 * through when no base is found.
 */
#include "platform/user_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quilmare {
namespace fs = std::filesystem;

DirectoryEnvironment DirectoryEnvironment::of_process() {
    return DirectoryEnvironment{
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (!value)
                return std::nullopt;
            return std::string(value);
        },
        []() -> std::optional<std::string> {
            long size = sysconf(_SC_GETPW_R_SIZE_MAX);
            // sysconf returns -1 when it gives no limit, and then a 16384-byte buffer is used.
            std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
            passwd entry{};
            passwd* found = nullptr;
            // A lookup error, a missing entry or an empty home directory all give no answer, so
            // home_dir can report none.
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
                !found->pw_dir || !*found->pw_dir)
                return std::nullopt;
            return std::string(found->pw_dir);
        },
    };
}

std::optional<fs::path> home_dir(const DirectoryEnvironment& env) {
    if (auto home = env.variable("HOME"); home && !home->empty())
        return fs::path(*home);
    if (auto home = env.user_database_home(); home && !home->empty())
        return fs::path(*home);
    return std::nullopt;
}

namespace {
std::optional<fs::path> xdg_home(const DirectoryEnvironment& env, const char* variable,
                                 const char* fallback_under_home) {
    // A relative value such as "cache" is ignored and the fallback under home is used instead.
    if (auto value = env.variable(variable); value && fs::path(*value).is_absolute())
        return fs::path(*value);
    if (auto home = home_dir(env))
        return *home / fallback_under_home;
    return std::nullopt;
}

std::optional<fs::path> joined(const std::optional<fs::path>& base, std::string_view component) {
    if (!base)
        return std::nullopt;
    return *base / fs::path(std::string(component));
}
} // namespace

std::optional<fs::path> data_home(const DirectoryEnvironment& env) {
    return xdg_home(env, "XDG_DATA_HOME", ".local/share");
}
std::optional<fs::path> config_home(const DirectoryEnvironment& env) {
    return xdg_home(env, "XDG_CONFIG_HOME", ".config");
}
std::optional<fs::path> cache_home(const DirectoryEnvironment& env) {
    return xdg_home(env, "XDG_CACHE_HOME", ".cache");
}

ApplicationDirectories application_directories(std::string_view identifier,
                                               const DirectoryEnvironment& env) {
    ApplicationDirectories dirs;
    dirs.data = joined(data_home(env), identifier);
    // local_data and webview_data share the data path, and log is a "logs" subdirectory of it, so
    // all three are absent whenever data is.
    dirs.local_data = dirs.data;
    dirs.config = joined(config_home(env), identifier);
    dirs.cache = joined(cache_home(env), identifier);
    dirs.log = joined(dirs.data, "logs");
    dirs.webview_data = dirs.local_data;
    return dirs;
}

} // namespace quilmare
