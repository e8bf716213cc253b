/*
 * Drives handle_app_command through a real Invocation whose Answerer records every response,
 * checking which command names it claims and the single answer each one gives. The call helper
 * wraps each name in an invocation around a stub web view. data_home_at builds a
 * DirectoryEnvironment that exposes at most XDG_DATA_HOME and never a user-database home, so the
 * reset command's directory depends only on the test's argument.
 */
#include "commands/app_commands.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace quilmare;
namespace fs = std::filesystem;

namespace {

// Stub view with fixed labels and URI; evaluate_script fails the test, so any command that tried
// to run script in the page would be caught.
class NoWebView : public host::WebViewHandle {
  public:
    std::string label() const override { return "main"; }
    std::string window_label() const override { return "main"; }
    std::string current_uri() const override { return "shell://localhost/"; }
    void evaluate_script(std::string) override { ADD_FAILURE() << "the commands run no script"; }
};

struct Outcome {
    bool recognised = false;
    std::vector<host::BridgeResponse> answers;
};

// Returns whether the command was claimed, together with every response that reached the
// responder. The body is ignored by these commands, and 1 and 2 only fill the call's callback and
// error fields.
Outcome call(const std::string& name, const DirectoryEnvironment& env) {
    Outcome outcome;
    host::Answerer answerer(
        [&outcome](host::BridgeResponse response, const host::AnsweredCall&) {
            outcome.answers.push_back(std::move(response));
        },
        host::AnsweredCall{name, 1, 2});
    host::Invocation invocation(std::make_shared<NoWebView>(), name,
                                host::BridgeBody::from_json({{"ignored", true}}), {}, {}, answerer);
    outcome.recognised = handle_app_command(invocation, "com.quilmare.app", env);
    return outcome;
}

DirectoryEnvironment data_home_at(std::optional<std::string> data_home) {
    return DirectoryEnvironment{
        [data_home](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_DATA_HOME")
                return data_home;
            return std::nullopt;
        },
        []() -> std::optional<std::string> { return std::nullopt; },
    };
}

TEST(AppCommands, OnlyTheExactNamesAreRecognised) {
    const DirectoryEnvironment env = data_home_at(std::nullopt);
    // Near misses of both command names: a trailing underscore, a truncated name, changed case, a
    // trailing space, a plugin-style key and the empty key. None may be claimed, and none may be
    // answered.
    for (const char* name : {"reset_webview_mic_permission_", "reset_webview_mic_permissio",
                             "Open_mic_settings", "open_mic_settings ",
                             "plugin:app|open_mic_settings", "", "RESET_WEBVIEW_MIC_PERMISSION"}) {
        Outcome outcome = call(name, env);
        EXPECT_FALSE(outcome.recognised) << name;
        EXPECT_TRUE(outcome.answers.empty()) << name;
    }
}

TEST(AppCommands, OpenMicSettingsAnswersNull) {
    Outcome outcome = call("open_mic_settings", data_home_at(std::nullopt));
    EXPECT_TRUE(outcome.recognised);
    ASSERT_EQ(outcome.answers.size(), 1u);
    EXPECT_EQ(outcome.answers[0], host::BridgeResponse::success_json_text("null"));
}

TEST(AppCommands, ResetAnswersNullOrTheErrorTextAsAString) {
    std::string pattern = (fs::temp_directory_path() / "quilmare-cmd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;

    Outcome missing = call("reset_webview_mic_permission", data_home_at(root.string()));
    EXPECT_TRUE(missing.recognised);
    ASSERT_EQ(missing.answers.size(), 1u);
    EXPECT_EQ(missing.answers[0], host::BridgeResponse::success_json_text("null"));

    // With neither a data home nor a database home there is no directory to resolve, so the
    // command rejects with that text instead of succeeding.
    Outcome unknown = call("reset_webview_mic_permission", data_home_at(std::nullopt));
    ASSERT_EQ(unknown.answers.size(), 1u);
    EXPECT_EQ(unknown.answers[0], host::BridgeResponse::failure("unknown path"));

    // A regular file where the permission directory belongs makes the reset fail, and the
    // operating-system error text comes back as the rejection.
    const fs::path file = root / "com.quilmare.app/WebView2/Default/Permissions";
    fs::create_directories(file.parent_path());
    { std::ofstream(file) << "x"; }
    Outcome refused = call("reset_webview_mic_permission", data_home_at(root.string()));
    ASSERT_EQ(refused.answers.size(), 1u);
    EXPECT_EQ(refused.answers[0], host::BridgeResponse::failure("Not a directory (os error 20)"));

    fs::remove_all(root);
}

} // namespace
