#include "commands/mic_permission.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quilmare {
namespace {

// The web view profile's permission store, relative to the application data
// directory.
constexpr const char* k_permission_components[] = {"WebView2", "Default", "Permissions"};

std::string os_error_text(int error_number) {
    return std::system_category().message(error_number) + " (os error " +
           std::to_string(error_number) + ")";
}

int remove_tree_at(int parent_fd, const char* name);

// Empties the directory open as `dir_fd` and closes it. Returns 0 or the errno
// of the first failure; everything removed until then stays removed.
int remove_directory_contents(int dir_fd) {
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        int error = errno;
        close(dir_fd);
        return error;
    }
    int result = 0;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (int error = remove_tree_at(dirfd(dir), entry->d_name)) {
            result = error;
            break;
        }
    }
    closedir(dir);
    return result;
}

// Removes one entry of the directory `parent_fd` without following symbolic
// links: a link or a file is unlinked, a directory emptied and then removed.
// Descending through file descriptors keeps a concurrently swapped-in link from
// redirecting the removal outside the tree.
int remove_tree_at(int parent_fd, const char* name) {
    struct stat info {};
    if (fstatat(parent_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return unlinkat(parent_fd, name, 0) == 0 ? 0 : errno;
    int child_fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child_fd < 0)
        return errno;
    if (int error = remove_directory_contents(child_fd))
        return error;
    return unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Removes the target as a directory tree. A symbolic link is removed itself and
// its destination left alone; any other non-directory is refused with ENOTDIR
// and left in place, since the permission store is always a directory.
int remove_directory_tree(const std::filesystem::path& target) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return unlink(target.c_str()) == 0 ? 0 : errno;
    int dir_fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0)
        return errno;
    if (int error = remove_directory_contents(dir_fd))
        return error;
    return rmdir(target.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::optional<std::string> reset_webview_mic_permission(std::string_view identifier,
                                                        const DirectoryEnvironment& env) {
    std::optional<std::filesystem::path> data = application_directories(identifier, env).data;
    if (!data)
        return std::string("unknown path");

    std::filesystem::path target = *data;
    for (const char* component : k_permission_components)
        target /= component;

    // Whatever keeps the target from being reached (missing, an unsearchable
    // parent, a dangling link) means there is nothing stored to reset.
    struct stat info {};
    if (stat(target.c_str(), &info) != 0)
        return std::nullopt;

    if (int error = remove_directory_tree(target))
        return os_error_text(error);
    return std::nullopt;
}

std::optional<std::string> open_mic_settings() {
    return std::nullopt;
}

} // namespace quilmare
