/*
 * Checks reset_webview_mic_permission against real directory trees under a fresh temporary root.
 * Each test shapes the profile tree and the DirectoryEnvironment's variables and database home,
 * calls run, then inspects what was removed or left behind; nullopt means success and a string
 * carries the error text. Unprivileged lets the permission-denied cases bite even when the suite
 * runs as root, and those tests skip where the file-system user cannot be switched.
 * open_mic_settings is checked to succeed with no setup at all.
 */
#include "commands/mic_permission.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace quilmare;
namespace fs = std::filesystem;

namespace {

constexpr const char* k_identifier = "com.quilmare.app";

// Root ignores permission bits. As root, this runs the enclosed code with the
// file-system identity of "nobody", which drops the capabilities that override
// them, after making the temporary tree reachable for that user and handing it
// the paths it should own. As anyone else it changes nothing.
class Unprivileged {
  public:
    Unprivileged(const fs::path& root, std::initializer_list<fs::path> owned) {
        if (geteuid() != 0)
            return;
        // mkdtemp creates the root readable only by its owner, so without these bits the switched
        // user could not reach anything below it.
        fs::permissions(root,
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::add);
        for (const fs::path& path : owned)
            if (lchown(path.c_str(), k_nobody, k_nobody) != 0)
                m_failed = true;
        setfsuid(k_nobody);
        m_switched = true;
        // setfsuid always returns the previous id and leaves it unchanged for the invalid id -1,
        // so this reads back the id actually in effect.
        if (static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) != k_nobody)
            m_failed = true;
    }
    ~Unprivileged() {
        if (m_switched)
            setfsuid(0);
    }
    bool active() const { return !m_failed; }

  private:
    static constexpr uid_t k_nobody = 65534;
    bool m_switched = false;
    bool m_failed = false;
};

// A private data home under a fresh temporary directory, with an environment
// that reads only what the test sets.
class MicPermissionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quilmare-mic-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // By default only the data home is set, pointing under the root, and the database home
        // stays empty until a test fills it.
        m_variables["XDG_DATA_HOME"] = (m_root / "data").string();
    }
    void TearDown() override {
        std::error_code ignored;
        // Tests leave directories without owner write or search rights. Adding those rights back
        // first lets remove_all delete everything, and the error_code overloads keep cleanup from
        // throwing.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(m_root, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }

    DirectoryEnvironment environment() const {
        return DirectoryEnvironment{
            [vars = m_variables](const char* name) -> std::optional<std::string> {
                auto found = vars.find(name);
                if (found == vars.end())
                    return std::nullopt;
                return found->second;
            },
            [home = m_database_home]() { return home; },
        };
    }

    fs::path app_data() const { return m_root / "data" / k_identifier; }
    fs::path profile() const { return app_data() / "WebView2" / "Default"; }
    fs::path target() const { return profile() / "Permissions"; }

    static void write_file(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    std::optional<std::string> run() const {
        return reset_webview_mic_permission(k_identifier, environment());
    }

    fs::path m_root;
    std::map<std::string, std::string> m_variables;
    std::optional<std::string> m_database_home;
};

TEST_F(MicPermissionTest, MissingDirectoryIsSuccessAndChangesNothing) {
    fs::create_directories(profile());
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_TRUE(fs::is_directory(profile()));
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(MicPermissionTest, RemovesNestedTreeAndKeepsTheProfile) {
    write_file(target() / "a.json");
    write_file(target() / "deep" / "er" / "b");
    fs::create_directories(target() / "empty");
    // symlink_status is used in the check below, so a leftover link at the target would still
    // count as existing.
    fs::create_symlink("/nonexistent", target() / "deep" / "dangling");
    write_file(profile() / "sibling");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target())));
    EXPECT_TRUE(fs::is_directory(profile()));
    EXPECT_TRUE(fs::exists(profile() / "sibling"));
}

TEST_F(MicPermissionTest, SymbolicLinkIsRemovedButNotItsDestination) {
    fs::path elsewhere = m_root / "elsewhere";
    write_file(elsewhere / "keep");
    fs::create_directories(profile());
    fs::create_directory_symlink(elsewhere, target());

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target())));
    EXPECT_TRUE(fs::exists(elsewhere / "keep"));
}

TEST_F(MicPermissionTest, LinksInsideTheTreeAreNotFollowed) {
    fs::path elsewhere = m_root / "elsewhere";
    write_file(elsewhere / "keep");
    fs::create_directories(target());
    fs::create_directory_symlink(elsewhere, target() / "link");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target())));
    EXPECT_TRUE(fs::exists(elsewhere / "keep"));
}

TEST_F(MicPermissionTest, DanglingLinkIsSuccessAndStays) {
    fs::create_directories(profile());
    // A link at the target that points nowhere is treated like a missing directory: the call
    // succeeds and the link is not touched.
    fs::create_symlink(m_root / "gone", target());

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target())));
}

TEST_F(MicPermissionTest, RegularFileIsRefusedAndStays) {
    write_file(target());

    EXPECT_EQ(run(), "Not a directory (os error 20)");
    EXPECT_TRUE(fs::is_regular_file(target()));
}

TEST_F(MicPermissionTest, UnsearchableParentCountsAsMissing) {
    write_file(target() / "a");
    // Write-only rights on the profile leave it unsearchable, so the permission directory below it
    // cannot even be looked up.
    fs::permissions(profile(), fs::perms::owner_write, fs::perm_options::replace);

    std::optional<std::string> outcome;
    {
        Unprivileged identity(m_root, {});
        if (!identity.active())
            GTEST_SKIP() << "cannot change the file-system user id here";
        outcome = run();
    }
    EXPECT_EQ(outcome, std::nullopt);
    // Search rights are restored before the check; otherwise the existence test itself could not
    // see into the profile.
    fs::permissions(profile(), fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_TRUE(fs::exists(target() / "a"));
}

// The failure comes after the contents of "sub" are gone, when "sub" itself
// cannot be removed from the read-only permission directory; that order is fixed,
// so the test can tell that the removed entries stay removed.
TEST_F(MicPermissionTest, RefusalPartWayReportsErrorAndKeepsWhatWasRemoved) {
    fs::path sub = target() / "sub";
    write_file(sub / "one");
    write_file(sub / "nested" / "two");
    // With read and search rights only, the permission directory's entries can be listed but not
    // removed. Sub and its contents are handed to the switched user, so they can still be emptied.
    fs::permissions(target(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);

    std::optional<std::string> outcome;
    {
        Unprivileged identity(m_root, {sub, sub / "one", sub / "nested", sub / "nested" / "two"});
        if (!identity.active())
            GTEST_SKIP() << "cannot change the file-system user id here";
        outcome = run();
    }
    EXPECT_EQ(outcome, "Permission denied (os error 13)");
    EXPECT_TRUE(fs::is_directory(sub));
    EXPECT_TRUE(fs::is_empty(sub));
}

TEST_F(MicPermissionTest, RelativeDataHomeFallsBackToHome) {
    // A relative data home is ignored in favour of HOME with .local/share appended, and the file
    // under the default data path must survive.
    m_variables["XDG_DATA_HOME"] = "relative/data";
    m_variables["HOME"] = (m_root / "home").string();
    fs::path under_home = m_root / "home" / ".local/share" / k_identifier / "WebView2/Default";
    write_file(under_home / "Permissions" / "x");
    write_file(target() / "x");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_FALSE(fs::exists(under_home / "Permissions"));
    EXPECT_TRUE(fs::exists(target() / "x"));
}

TEST_F(MicPermissionTest, EmptyHomeUsesTheUserDatabase) {
    m_variables.erase("XDG_DATA_HOME");
    // An empty HOME counts as unset, which leaves the database home as the last source.
    m_variables["HOME"] = "";
    m_database_home = (m_root / "dbhome").string();
    fs::path permissions =
        m_root / "dbhome" / ".local/share" / k_identifier / "WebView2/Default/Permissions";
    write_file(permissions / "x");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_FALSE(fs::exists(permissions));
}

TEST_F(MicPermissionTest, NoDirectoryAtAllIsUnknownPath) {
    // With no variables and no database home the path cannot be resolved, and that text comes back
    // as the error.
    m_variables.clear();
    EXPECT_EQ(run(), "unknown path");
}

TEST(OpenMicSettings, SucceedsWithNothing) {
    EXPECT_EQ(open_mic_settings(), std::nullopt);
}

} // namespace
