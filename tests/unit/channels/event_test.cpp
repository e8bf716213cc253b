/*
 * Tests the event system: name validation, JSON round trips of targets, the rule for which
 * selection reaches which listener, and the event plugin's listen, unlisten, emit and emit_to
 * commands together with the host-side emitter. The fixture wires one plugin and one emitter to a
 * shared listener table and to a lookup over two fake web views, `main` and `side`. listen writes
 * a registration script into the calling web view and records the listener under that view's
 * label, with an id that rises across the whole table. Emitting finds the matching listeners per
 * web view and writes one dispatch script listing their ids.
 */
#include "host/channels/event_emitter.h"
#include "host/channels/event_name.h"
#include "host/channels/event_scripts.h"
#include "host/channels/event_target.h"
#include "host/channels/listener_table.h"
#include "host/plugins/event_plugin.h"
#include "unit/dispatch/fake_web_view.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using namespace quilmare;
using namespace quilmare::host;
using nlohmann::json;
using quilmare::host::testing::FakeWebView;

namespace {

TEST(EventName, AllowsLettersAndDigitsOfAnyScriptAndFourMarks) {
    // Letters and digits of any script are allowed, besides the marks `-`, `/`, `:` and `_`.
    for (const char* name : {"shell://close-requested", "my_event/2:a-b", "\xc3\xa9v\xc3\xa9nement",
                             "\xe4\xba\x8b\xe4\xbb\xb6", // 事件
                             "\xd9\xa3",                 // ARABIC-INDIC DIGIT THREE
                             "\xce\xa9mega"}) {
        EXPECT_TRUE(is_valid_event_name(name)) << name;
    }
    // Spaces of every kind, quotes, backslashes, dots, semicolons and control characters are
    // refused, as are byte sequences that are not valid UTF-8.
    for (const char* name : {"a b", "a'b", "a\"b", "a\\b", "a\nb", "a.b", "a;b", "a\tb",
                             "a\xe2\x80\xa8"
                             "b", // LINE SEPARATOR
                             "a\xc2\xa0"
                             "b", // NO-BREAK SPACE
                             "\xff\xfe", "caf\xc3"}) {
        EXPECT_FALSE(is_valid_event_name(name)) << name;
    }
}

TEST(EventTarget, RoundTripsThroughJson) {
    const EventTarget targets[] = {EventTarget::any(),          EventTarget::app(),
                                   EventTarget::any_label("x"), EventTarget::window("main"),
                                   EventTarget::webview("w"),   EventTarget::webview_window("m")};
    for (const auto& target : targets) {
        // to_json followed by event_target_from_json must give back an equal target for every
        // kind, with or without a label.
        auto back = event_target_from_json(to_json(target));
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, target);
    }
    EXPECT_EQ(to_json(EventTarget::window("main")), json({{"kind", "Window"}, {"label", "main"}}));
    EXPECT_EQ(to_json(EventTarget::any()), json({{"kind", "Any"}}));

    // Kinds are matched case-sensitively, and the error lists all six variant names.
    EXPECT_EQ(event_target_from_json({{"kind", "Window"}}).error(), "missing field `label`");
    EXPECT_EQ(event_target_from_json({{"label", "main"}}).error(), "missing field `kind`");
    EXPECT_EQ(event_target_from_json({{"kind", "window"}, {"label", "main"}}).error(),
              "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, "
              "`Webview`, `WebviewWindow`");
}

TEST(EventTarget, SelectionTable) {
    using K = EventTarget::Kind;
    const K kinds[] = {K::Any, K::AnyLabel, K::App, K::Window, K::Webview, K::WebviewWindow};
    // For a selection and a listener of the same label: which listener kinds
    // each selection kind reaches, in the order of `kinds`.
    const std::map<K, std::array<bool, 6>> same_label = {
        {K::Any, {true, true, true, true, true, true}},
        {K::AnyLabel, {true, true, false, true, true, true}},
        {K::App, {true, false, true, false, false, false}},
        {K::Window, {true, true, false, true, false, true}},
        {K::Webview, {true, true, false, false, true, true}},
        {K::WebviewWindow, {true, true, false, true, true, true}},
    };
    auto make = [](K kind, std::string label) {
        // Only kinds that carry a label get one, so Any and App stay unlabelled.
        EventTarget target{kind, {}};
        if (target.has_label())
            target.label = std::move(label);
        return target;
    };
    // Every pair of the six kinds is tried twice: with equal labels against the table, and with
    // different labels.
    for (K selection : kinds) {
        for (std::size_t i = 0; i < 6; ++i) {
            K listener = kinds[i];
            EXPECT_EQ(selection_accepts(make(selection, "main"), make(listener, "main")),
                      same_label.at(selection)[i])
                << static_cast<int>(selection) << " -> " << static_cast<int>(listener);
            // With different labels only Any on either side, and App with App,
            // still meet.
            bool unlabelled = selection == K::Any || listener == K::Any ||
                              (selection == K::App && listener == K::App);
            EXPECT_EQ(selection_accepts(make(selection, "main"), make(listener, "other")),
                      unlabelled)
                << static_cast<int>(selection) << " -> " << static_cast<int>(listener);
        }
    }
}

// The event plugin and the host's emitter over two fake web views.
class EventsTest : public ::testing::Test {
  protected:
    EventsTest() {
        web_views["main"] = std::make_shared<FakeWebView>("main", "main");
        web_views["side"] = std::make_shared<FakeWebView>("side", "side");
    }

    WebViewLookup lookup() {
        // A web view erased from the map is no longer found, which lets a test make one disappear.
        return [this](std::string_view label) -> std::shared_ptr<WebViewHandle> {
            auto it = web_views.find(std::string(label));
            return it == web_views.end() ? nullptr : it->second;
        };
    }

    // Calls a command of the event plugin from the web view `label`.
    BridgeResponse call(const std::string& label, const std::string& command, json body) {
        std::optional<BridgeResponse> answer;
        // The answerer captures `answer` by reference, so handle must answer before call returns.
        Invocation invocation(
            web_views.at(label), command, BridgeBody::from_json(std::move(body)), HeaderList{},
            GrantList{},
            Answerer([&](BridgeResponse r, const AnsweredCall&) { answer = r; }, AnsweredCall{}));
        EXPECT_TRUE(plugin.handle(invocation));
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(BridgeResponse::failure(nullptr));
    }

    BridgeResponse listen(const std::string& label, const std::string& event, json target,
                          std::uint32_t handler) {
        // `handler` is the page-side function id the listener will invoke.
        return call(label, "listen", {{"event", event}, {"target", target}, {"handler", handler}});
    }

    std::vector<std::string>& scripts(const std::string& label) {
        return web_views.at(label)->scripts;
    }

    std::map<std::string, std::shared_ptr<FakeWebView>> web_views;
    std::shared_ptr<ListenerTable> table = std::make_shared<ListenerTable>();
    // The plugin and the emitter share one table, so listeners registered through commands are
    // seen by host emits.
    EventPlugin plugin{table, lookup()};
    EventEmitter emitter{table, lookup()};
};

// A Window target for `main`, the selection most tests listen with.
const json window_main = {{"kind", "Window"}, {"label", "main"}};

TEST_F(EventsTest, ListenRegistersInThePageRecordsAndAnswersTheId) {
    // Listener ids count up from 0 and are answered as JSON text.
    EXPECT_EQ(listen("main", "shell://resize", window_main, 1000),
              BridgeResponse::success_json_text("0"));
    EXPECT_EQ(listen("main", "shell://resize", {{"kind", "Any"}}, 1001),
              BridgeResponse::success_json_text("1"));

    ASSERT_EQ(scripts("main").size(), 2u);
    EXPECT_EQ(scripts("main")[0],
              listen_script("shell://resize", EventTarget::window("main"), 1000, 0));
    // The script creates the page's registry objects on first use and stores the listener under
    // its id, with its target and handler id.
    EXPECT_EQ(scripts("main")[0],
              "(function () { const registry = window['__internal_unstable_listeners_object_id__'] "
              "|| (window['__internal_unstable_listeners_object_id__'] = Object.create(null)); "
              "const listeners = registry[\"shell://resize\"] || "
              "(registry[\"shell://resize\"] = Object.create(null)); "
              "listeners[0] = { target: {\"kind\":\"Window\",\"label\":\"main\"}, handlerId: 1000 "
              "}; })()");
    // The table keeps listeners per web view label and event, in id order.
    EXPECT_EQ(table->listeners("main", "shell://resize"),
              (std::vector<EventListener>{{0, EventTarget::window("main"), 1000},
                                          {1, EventTarget::any(), 1001}}));
    EXPECT_TRUE(table->listeners("side", "shell://resize").empty());
}

TEST_F(EventsTest, ListenRefusesBadArgumentsBeforeActing) {
    // Each call fails a different argument check, and the message names both the argument and the
    // command.
    EXPECT_EQ(listen("main", "my event", window_main, 1),
              BridgeResponse::failure("invalid args `event` for command `listen`: Event name must "
                                      "include only alphanumeric characters, `-`, `/`, `:` and "
                                      "`_`."));
    EXPECT_EQ(listen("main", "ok", {{"kind", "Window"}}, 1),
              BridgeResponse::failure(
                  "invalid args `target` for command `listen`: missing field `label`"));
    EXPECT_EQ(call("main", "listen", {{"event", "ok"}, {"target", window_main}, {"handler", -1}}),
              BridgeResponse::failure("invalid args `handler` for command `listen`: invalid value: "
                                      "expected an unsigned 32-bit number, got -1"));
    EXPECT_TRUE(scripts("main").empty());
    EXPECT_TRUE(table->listeners("main", "ok").empty());

    // The refused calls took no identifiers and left nothing behind.
    EXPECT_EQ(listen("main", "ok", window_main, 0), BridgeResponse::success_json_text("0"));
    EXPECT_EQ(listen("main", "ok", {{"kind", "Any"}}, 0), BridgeResponse::success_json_text("1"));
    EXPECT_EQ(scripts("main").size(), 2u);
    EXPECT_EQ(table->listeners("main", "ok").size(), 2u);
    EXPECT_TRUE(table->listeners("main", "my event").empty());
}

TEST_F(EventsTest, UnlistenRemovesOnlyThatListener) {
    listen("main", "tick", window_main, 10);
    listen("main", "tick", window_main, 11);
    // unlisten answers null on success.
    EXPECT_EQ(call("main", "unlisten", {{"event", "tick"}, {"eventId", 0}}),
              BridgeResponse::success_json_text("null"));
    EXPECT_EQ(table->listeners("main", "tick"),
              (std::vector<EventListener>{{1, EventTarget::window("main"), 11}}));
    // Another web view's unlisten of the same id changes nothing here.
    call("side", "unlisten", {{"event", "tick"}, {"eventId", 1}});
    EXPECT_EQ(table->listeners("main", "tick").size(), 1u);
}

TEST_F(EventsTest, TheEmitScriptCallsThePageDispatcher) {
    // The payload goes in as raw JSON and the listener ids as a JSON array.
    EXPECT_EQ(emit_script("shell://resize", R"({"width":800,"height":600})", {3, 5}),
              "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
              "fn && fn({event: 'shell://resize', payload: {\"width\":800,\"height\":600}}, "
              "[3,5]) })()");
}

TEST_F(EventsTest, EmitReachesEveryListenerOfEachWebViewInIdOrder) {
    listen("main", "ping", window_main, 10);                              // id 0
    listen("side", "ping", {{"kind", "Webview"}, {"label", "side"}}, 20); // id 1
    listen("main", "ping", {{"kind", "App"}}, 11);                        // id 2
    listen("main", "other", window_main, 12);                             // id 3
    scripts("main").clear();
    scripts("side").clear();

    // The emit reaches ids 0 and 2 in main and id 1 in side, but not id 3, which listens to
    // another event; each web view gets one script with its own ids in ascending order.
    EXPECT_EQ(call("side", "emit", {{"event", "ping"}, {"payload", {{"n", 1}}}}),
              BridgeResponse::success_json_text("null"));
    EXPECT_EQ(scripts("main"), std::vector<std::string>{emit_script("ping", R"({"n":1})", {0, 2})});
    EXPECT_EQ(scripts("side"), std::vector<std::string>{emit_script("ping", R"({"n":1})", {1})});

    // Without a payload the page receives null.
    scripts("main").clear();
    call("main", "emit", {{"event", "other"}});
    EXPECT_EQ(scripts("main"), std::vector<std::string>{emit_script("other", "null", {3})});
}

TEST_F(EventsTest, EmitToReachesOnlyTheListenersItsTargetSelects) {
    listen("main", "ping", window_main, 10);                          // id 0
    listen("main", "ping", {{"kind", "Window"}, {"label", "x"}}, 11); // id 1
    listen("side", "ping", {{"kind", "Any"}}, 20);                    // id 2
    scripts("main").clear();
    scripts("side").clear();

    // The Window main selection reaches listener 0, skips listener 1 on label x, and reaches
    // listener 2 in side through its Any target.
    call("main", "emit_to", {{"target", window_main}, {"event", "ping"}, {"payload", "hi"}});
    EXPECT_EQ(scripts("main"), std::vector<std::string>{emit_script("ping", "\"hi\"", {0})});
    EXPECT_EQ(scripts("side"), std::vector<std::string>{emit_script("ping", "\"hi\"", {2})});

    // emit_to checks the event name the same way listen does.
    EXPECT_EQ(call("main", "emit_to", {{"target", window_main}, {"event", "bad name"}}),
              BridgeResponse::failure("invalid args `event` for command `emit_to`: Event name "
                                      "must include only alphanumeric characters, `-`, `/`, `:` "
                                      "and `_`."));
}

TEST_F(EventsTest, HostEmitRefusesBadNamesAndSkipsWebViewsThatAreGone) {
    // The host emitter refuses the name in its own wording, which differs from the plugin's
    // argument error.
    auto refused = emitter.emit("a'b", nullptr, EventTarget::any());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: a'b");

    listen("main", "shell://focus", window_main, 10);
    listen("side", "shell://focus", {{"kind", "Any"}}, 20);
    scripts("main").clear();
    // The test keeps side's FakeWebView alive here, while erasing it from the map hides it from
    // the lookup.
    auto side = web_views["side"];
    web_views.erase("side");
    side->scripts.clear();
    // The emit still succeeds even though one listener's web view can no longer be found.
    ASSERT_TRUE(emitter.emit("shell://focus", nullptr, EventTarget::window("main")).ok());
    EXPECT_EQ(scripts("main"), std::vector<std::string>{emit_script("shell://focus", "null", {0})});
    EXPECT_TRUE(side->scripts.empty());
}

TEST_F(EventsTest, ACloseRequestedListenerThatTargetsTheWindowIsFound) {
    const std::string close = "shell://close-requested";
    EXPECT_FALSE(table->has_listener_targeting_window(close, "main"));

    // Listeners that do not target the window `main` do not count.
    listen("main", close, {{"kind", "Any"}}, 1);
    listen("main", close, {{"kind", "Window"}, {"label", "other"}}, 2);
    listen("main", close, {{"kind", "Webview"}, {"label", "main"}}, 3);
    listen("main", "shell://destroyed", window_main, 4);
    EXPECT_FALSE(table->has_listener_targeting_window(close, "main"));

    // Each of these three kinds, labelled main and registered from side, counts as targeting the
    // window main.
    for (json target : {window_main, json{{"kind", "WebviewWindow"}, {"label", "main"}},
                        json{{"kind", "AnyLabel"}, {"label", "main"}}}) {
        auto answer = listen("side", close, target, 5);
        ASSERT_TRUE(answer.is_success());
        EXPECT_TRUE(table->has_listener_targeting_window(close, "main")) << target;
        // The listen answer is the id as JSON text; parsing it back removes exactly that listener.
        call("side", "unlisten", {{"event", close}, {"eventId", json::parse(answer.json_text())}});
        EXPECT_FALSE(table->has_listener_targeting_window(close, "main")) << target;
    }
}

TEST_F(EventsTest, UnknownCommandsAreLeftToDispatch) {
    Invocation invocation(web_views.at("main"), "once", BridgeBody(), HeaderList{}, GrantList{},
                          Answerer([](BridgeResponse, const AnsweredCall&) {}, AnsweredCall{}));
    // once is not one of the plugin's commands, so the plugin leaves it unhandled.
    EXPECT_FALSE(plugin.handle(invocation));
    // The plugin also supplies a page script, which contains its internals object.
    ASSERT_TRUE(plugin.page_script().has_value());
    EXPECT_NE(plugin.page_script()->find("__SHELL_EVENT_PLUGIN_INTERNALS__"), std::string::npos);
}

} // namespace
