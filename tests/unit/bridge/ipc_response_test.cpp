/*
 * Tests accept_ipc_request and ipc_answer_response, the entry and exit of the ipc scheme handler.
 * Acceptance either answers at once with a SchemeResponse or passes a parsed BridgeRequest on to
 * dispatch. It decides by method first, then by whether the web view still exists, and only then
 * by parsing. The responses checked here all end with the same two CORS headers, and command
 * answers use status 200 with Shell-Response telling ok from error.
 */
#include "host/bridge/ipc_request.h"
#include "host/bridge/ipc_response.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

using namespace quilmare;
using namespace quilmare::host;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Exposing Shell-Response lets page scripts read that header from a cross-origin response.
const std::pair<std::string, std::string> allow_origin{"Access-Control-Allow-Origin", "*"};
const std::pair<std::string, std::string> expose{"Access-Control-Expose-Headers", "Shell-Response"};

std::string text_of(const RawBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

IpcHttpRequest request_with_method(std::string method) {
    IpcHttpRequest request;
    request.method = std::move(method);
    request.uri = "ipc://localhost/plugin%3Aapp%7Cname";
    request.headers = {{"Content-Type", "application/json"},
                       {"Shell-Invoke-Key", "key"},
                       {"Origin", "shell://localhost"},
                       {"Shell-Callback", "1"},
                       {"Shell-Error", "2"}};
    return request;
}

// std::get throws bad_variant_access if the acceptance is not an immediate response, so callers
// assert holds_alternative first.
const SchemeResponse& immediate(const IpcAcceptance& acceptance) {
    return std::get<SchemeResponse>(acceptance);
}

TEST(IpcAcceptance, AnswersPreflightAndRefusedMethodsBeforeAnythingElse) {
    // The web view being gone does not matter to a preflight or a wrong method.
    auto preflight = accept_ipc_request(request_with_method("OPTIONS"), WebViewPresence::Gone);
    ASSERT_TRUE(std::holds_alternative<SchemeResponse>(preflight));
    EXPECT_EQ(immediate(preflight).status, 200);
    EXPECT_EQ(immediate(preflight).headers,
              (Headers{{"Access-Control-Allow-Headers", "*"}, allow_origin, expose}));
    EXPECT_TRUE(immediate(preflight).body.empty());

    // Method matching is case-sensitive: lowercase "post" and an empty method get 405 just like
    // GET and PUT.
    for (const char* method : {"GET", "PUT", "post", ""}) {
        auto refused = accept_ipc_request(request_with_method(method), WebViewPresence::Gone);
        ASSERT_TRUE(std::holds_alternative<SchemeResponse>(refused)) << method;
        EXPECT_EQ(immediate(refused).status, 405) << method;
        EXPECT_EQ(immediate(refused).headers,
                  (Headers{{"Content-Type", "text/plain"}, allow_origin, expose}));
        EXPECT_EQ(text_of(immediate(refused).body), "only POST and OPTIONS are allowed");
    }
}

TEST(IpcAcceptance, PostForAGoneWebViewIsNotParsed) {
    IpcHttpRequest request = request_with_method("POST");
    // Empty headers would fail parsing, so getting the gone message proves the web view check runs
    // before the parse.
    request.headers = {}; // would fail the parse
    auto gone = accept_ipc_request(request, WebViewPresence::Gone);
    ASSERT_TRUE(std::holds_alternative<SchemeResponse>(gone));
    EXPECT_EQ(immediate(gone).status, 500);
    EXPECT_EQ(immediate(gone).headers,
              (Headers{{"Content-Type", "text/plain"}, allow_origin, expose}));
    EXPECT_EQ(text_of(immediate(gone).body), "failed to acquire webview reference");
}

TEST(IpcAcceptance, ParseFailureIsStatus500WithTheMessage) {
    IpcHttpRequest request = request_with_method("POST");
    // Only Content-Type is present, so the first missing header, Shell-Invoke-Key, supplies the
    // message.
    request.headers = {{"Content-Type", "application/json"}};
    auto refused = accept_ipc_request(request, WebViewPresence::Alive);
    ASSERT_TRUE(std::holds_alternative<SchemeResponse>(refused));
    EXPECT_EQ(immediate(refused).status, 500);
    EXPECT_EQ(immediate(refused).headers,
              (Headers{{"Content-Type", "text/plain"}, allow_origin, expose}));
    EXPECT_EQ(text_of(immediate(refused).body), "missing Shell-Invoke-Key header");
}

TEST(IpcAcceptance, ValidPostGoesToDispatch) {
    auto accepted = accept_ipc_request(request_with_method("POST"), WebViewPresence::Alive);
    ASSERT_TRUE(std::holds_alternative<BridgeRequest>(accepted));
    const auto& request = std::get<BridgeRequest>(accepted);
    EXPECT_EQ(request.command, "plugin:app|name");
    // An empty body with application/json reads as an empty object.
    EXPECT_EQ(request.body.json(), nlohmann::json::object());
}

// Raw bytes are sent as application/octet-stream. Every other answer, failures included, is
// serialized as JSON, which is why a failure string arrives quoted.
TEST(IpcAnswer, IsStatus200WithShellResponseForEveryResult) {
    struct Case {
        BridgeResponse answer;
        std::string content_type;
        std::string shell_response;
        std::string body;
    };
    const Case cases[] = {
        {BridgeResponse::success_json_text("null"), "application/json", "ok", "null"},
        {BridgeResponse::success_json(nlohmann::json{{"k", "v"}}), "application/json", "ok",
         R"({"k":"v"})"},
        {BridgeResponse::success_bytes({0, 1, 255}), "application/octet-stream", "ok",
         std::string("\x00\x01\xFF", 3)},
        {BridgeResponse::failure("Command x not allowed by ACL"), "application/json", "error",
         "\"Command x not allowed by ACL\""},
        {BridgeResponse::failure(nlohmann::json{{"code", 3}}), "application/json", "error",
         R"({"code":3})"},
        // An error text that is not UTF-8 is still sent, with a replacement
        // character, rather than failing to answer.
        {BridgeResponse::failure("bad \xFF"), "application/json", "error", "\"bad \xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SchemeResponse response = ipc_answer_response(c.answer);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.headers, (Headers{{"Content-Type", c.content_type},
                                             {"Shell-Response", c.shell_response},
                                             allow_origin,
                                             expose}));
        EXPECT_EQ(text_of(response.body), c.body);
    }
}

} // namespace
