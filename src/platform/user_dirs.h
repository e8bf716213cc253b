#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quilmare {

// What directory lookup reads from the process: environment variables and the
// home directory of the current user's entry in the user database. Tests give
// their own.
struct DirectoryEnvironment {
    std::function<std::optional<std::string>(const char* name)> variable;
    std::function<std::optional<std::string>()> user_database_home;

    static DirectoryEnvironment of_process();
};

// The base directories of the XDG Base Directory Specification. An XDG_*_HOME
// value counts only when it is an absolute path; HOME counts when it is set and
// not empty, else the user database answers. No directory when neither does.
std::optional<std::filesystem::path> home_dir(const DirectoryEnvironment& env);
std::optional<std::filesystem::path> data_home(const DirectoryEnvironment& env);
std::optional<std::filesystem::path> config_home(const DirectoryEnvironment& env);
std::optional<std::filesystem::path> cache_home(const DirectoryEnvironment& env);

// The per-user directories of one application, each named by its identifier.
struct ApplicationDirectories {
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> local_data;
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> cache;
    std::optional<std::filesystem::path> log;
    std::optional<std::filesystem::path> webview_data;
};

ApplicationDirectories application_directories(std::string_view identifier,
                                               const DirectoryEnvironment& env);

} // namespace quilmare
