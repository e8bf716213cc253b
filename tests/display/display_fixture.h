#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "host/application.h"
#include "host/window/web_view_host.h"
#include "manifest/context.h"
#include "platform/result.h"

namespace quilmare::testing {

// Runs the real application in the test process with its own data homes, and
// turns the GLib main loop until what a test waits for has happened.
class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds and starts the application for `context`, as the program does at
    // the loop's first turn.
    host::Application& start(manifest::Context context,
                             const std::function<void(host::ApplicationBuilder&)>& customise = {});
    void stop();

    // Turns the main loop until `done` holds; false when `limit` passed first.
    bool wait_until(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Waits until the web view has finished loading `uri`.
    bool wait_for_load(host::WebViewHost& web_view, const std::string& uri);

    // Runs `body` as an async function in the page and returns the JSON text
    // of its result, or the script's error.
    Result<std::string> run_js(host::WebViewHost& web_view, const std::string& body);

    const std::filesystem::path& home() const { return m_home; }
    std::filesystem::path web_data_directory() const { return m_home / "data" / "com.quilmare.app"; }
    host::Application& app() { return *m_app; }

  private:
    std::filesystem::path m_home;
    std::unique_ptr<host::Application> m_app;
};

} // namespace quilmare::testing
