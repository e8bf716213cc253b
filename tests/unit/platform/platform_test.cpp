#include <array>
#include <gtest/gtest.h>
#include <map>
#include <pthread.h>

#include "app/context_thread.h"
#include "host/application_builder.h"
#include "host/plugin_registry.h"
#include "platform/named_thread.h"
#include "platform/semver.h"
#include "platform/user_dirs.h"
#include "platform/z85.h"

using namespace quilmare;

TEST(Z85, EncodesTheRfcTestVector) {
    std::array<std::uint8_t, 8> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, RefusesLengthsThatAreNotMultiplesOfFour) {
    std::array<std::uint8_t, 5> bytes{};
    EXPECT_FALSE(z85_encode(bytes).has_value());
}

TEST(Z85, EncodesExtremeGroups) {
    std::array<std::uint8_t, 8> bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // 0xFFFFFFFF = 84*85^4 + ... ; the last group must use the top of the alphabet.
    EXPECT_EQ(z85_encode(bytes), "00000%nSc0");
}

TEST(InvokeKey, IsTwentyZ85CharactersAndDiffersBetweenBuilders) {
    auto first = host::ApplicationBuilder::create_default();
    auto second = host::ApplicationBuilder::create_default();
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    const std::string& key = first->invoke_key();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key)
        EXPECT_TRUE(is_z85_character(c)) << c;
    EXPECT_NE(key, second->invoke_key());
}

TEST(SemanticVersion, ParsesAndFormats) {
    auto v = parse_semantic_version("1.0.0");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->major, 1u);
    EXPECT_EQ(v->minor, 0u);
    EXPECT_EQ(v->patch, 0u);
    EXPECT_TRUE(v->pre_release.empty());
    EXPECT_TRUE(v->build_metadata.empty());
    EXPECT_EQ(v->to_string(), "1.0.0");

    auto full = parse_semantic_version("2.10.3-rc.1+build.5");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->pre_release, (std::vector<std::string>{"rc", "1"}));
    EXPECT_EQ(full->build_metadata, (std::vector<std::string>{"build", "5"}));
    EXPECT_EQ(full->to_string(), "2.10.3-rc.1+build.5");
}

TEST(SemanticVersion, RefusesMalformedText) {
    for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0-01",
                             "1.0.0+", "v1.0.0", "1..0", "18446744073709551616.0.0"})
        EXPECT_FALSE(parse_semantic_version(text).ok()) << text;
}

namespace {
DirectoryEnvironment fake_environment(std::map<std::string, std::string> vars,
                                      std::optional<std::string> database_home) {
    return DirectoryEnvironment{
        [vars](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end())
                return std::nullopt;
            return it->second;
        },
        [database_home] { return database_home; },
    };
}
} // namespace

TEST(UserDirectories, FollowTheXdgRules) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> vars;
        std::optional<std::string> database_home;
        std::optional<std::string> data, config, cache, log;
    };
    const std::string id = "/com.quilmare.app";
    const Case cases[] = {
        {"unset variables fall back to HOME", {{"HOME", "/home/ana"}}, "/db",
         "/home/ana/.local/share" + id, "/home/ana/.config" + id, "/home/ana/.cache" + id,
         "/home/ana/.local/share" + id + "/logs"},
        {"absolute variables are used",
         {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}},
         "/db", "/d" + id, "/c" + id, "/k" + id, "/d" + id + "/logs"},
        {"relative variables are ignored",
         {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "rel/d"}, {"XDG_CONFIG_HOME", "c"}, {"XDG_CACHE_HOME", "./k"}},
         "/db", "/home/ana/.local/share" + id, "/home/ana/.config" + id, "/home/ana/.cache" + id,
         "/home/ana/.local/share" + id + "/logs"},
        {"empty variables are ignored", {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}}, "/db",
         "/home/ana/.local/share" + id, "/home/ana/.config" + id, "/home/ana/.cache" + id,
         "/home/ana/.local/share" + id + "/logs"},
        {"empty HOME falls back to the user database", {{"HOME", ""}}, "/db", "/db/.local/share" + id,
         "/db/.config" + id, "/db/.cache" + id, "/db/.local/share" + id + "/logs"},
        {"unset HOME falls back to the user database", {}, "/db", "/db/.local/share" + id,
         "/db/.config" + id, "/db/.cache" + id, "/db/.local/share" + id + "/logs"},
        {"no home at all gives no directory", {{"HOME", ""}}, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"an absolute variable works without any home", {{"XDG_CACHE_HOME", "/k"}}, std::nullopt,
         std::nullopt, std::nullopt, "/k" + id, std::nullopt},
    };
    auto as_text = [](const std::optional<std::filesystem::path>& p) -> std::optional<std::string> {
        if (!p)
            return std::nullopt;
        return p->string();
    };
    for (const auto& c : cases) {
        auto dirs = application_directories("com.quilmare.app", fake_environment(c.vars, c.database_home));
        EXPECT_EQ(as_text(dirs.data), c.data) << c.name;
        EXPECT_EQ(as_text(dirs.local_data), c.data) << c.name;
        EXPECT_EQ(as_text(dirs.webview_data), c.data) << c.name;
        EXPECT_EQ(as_text(dirs.config), c.config) << c.name;
        EXPECT_EQ(as_text(dirs.cache), c.cache) << c.name;
        EXPECT_EQ(as_text(dirs.log), c.log) << c.name;
    }
}

TEST(ContextThread, RunsTheFactoryOnANamedThreadWithAnEightMebibyteStack) {
    std::string seen_name;
    char os_name[16] = {};
    std::size_t stack_size = 0;
    auto context = app::create_context_on_thread([&] {
        seen_name = std::string(current_thread_name());
        pthread_getname_np(pthread_self(), os_name, sizeof os_name);
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack_size);
        pthread_attr_destroy(&attr);
        return manifest::build_context("https://example.test/");
    });
    ASSERT_TRUE(context.ok()) << context.error();
    EXPECT_EQ(seen_name, "generated shell context creation");
    EXPECT_STREQ(os_name, "generated shell");
    EXPECT_EQ(stack_size, 8u * 1024 * 1024);
    EXPECT_EQ(context->config.identity.identifier, "com.quilmare.app");
}

TEST(ContextThread, AFailingFactoryGivesThePanicLine) {
    testing::internal::CaptureStderr();
    auto context = app::create_context_on_thread(
        []() -> manifest::Context { throw std::runtime_error("broken on purpose"); });
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(context.ok());
    EXPECT_EQ(context.error(), "the generated Shell `Context` panicked during creation");
    EXPECT_NE(err.find("broken on purpose"), std::string::npos) << err;
    EXPECT_NE(err.find("generated shell context creation"), std::string::npos) << err;
}

namespace {
class NamedPlugin : public host::Plugin {
  public:
    NamedPlugin(std::string name, int tag) : m_name(std::move(name)), m_tag(tag) {}
    std::string_view name() const override { return m_name; }
    bool handle(host::Invocation&) override { return false; }
    int tag() const { return m_tag; }

  private:
    std::string m_name;
    int m_tag;
};
} // namespace

TEST(PluginRegistry, KeepsOrderAndReplacesARegistrationOfTheSameName) {
    host::PluginRegistry registry;
    registry.register_plugin(std::make_shared<NamedPlugin>("path", 1));
    registry.register_plugin(std::make_shared<NamedPlugin>("event", 2));
    registry.register_plugin(std::make_shared<NamedPlugin>("window", 3));
    registry.register_plugin(std::make_shared<NamedPlugin>("event", 4));

    auto plugins = registry.plugins();
    ASSERT_EQ(plugins.size(), 3u);
    EXPECT_EQ(plugins[0]->name(), "path");
    EXPECT_EQ(plugins[1]->name(), "event");
    EXPECT_EQ(plugins[2]->name(), "window");
    int tag = 0;
    EXPECT_TRUE(registry.with_plugin("event", [&](host::Plugin& p) { tag = static_cast<NamedPlugin&>(p).tag(); }));
    EXPECT_EQ(tag, 4);
    EXPECT_FALSE(registry.with_plugin("Event", [](host::Plugin&) {}));
}
