#pragma once

#include "host/bridge/bridge_body.h"
#include "host/bridge/bridge_response.h"
#include "host/bridge/header_list.h"
#include "host/bridge/web_view_handle.h"
#include "host/dispatch/access_authority.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace quilmare::host {

// The call an answer belongs to: the full command key as the page sent it and
// the page's two callback identifiers.
struct AnsweredCall {
    std::string command_key;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
};

// Delivers an answer to the page. It is called at most once per call and may
// be called from any thread; an implementation that must deliver on the main
// thread takes the answer there itself.
using Responder = std::function<void(BridgeResponse response, const AnsweredCall& call)>;

// Answers one call exactly once. Copies share the same call, so a command that
// finishes later, on another thread, keeps a copy; the first answer wins and
// every later one is ignored. When the last copy goes away unanswered, the page
// gets no answer.
class Answerer {
  public:
    Answerer(Responder responder, AnsweredCall call);

    // Hands the answer to the responder unless the call has been answered;
    // returns whether this was the answer that went out.
    bool answer(BridgeResponse response) const;
    bool resolve(const nlohmann::json& value) const {
        return answer(BridgeResponse::success_json(value));
    }
    bool reject(nlohmann::json error) const {
        return answer(BridgeResponse::failure(std::move(error)));
    }

    bool answered() const;
    const AnsweredCall& call() const;

  private:
    struct State;
    std::shared_ptr<State> m_state;
};

// What a command handler receives for one call.
class Invocation {
  public:
    Invocation(std::shared_ptr<WebViewHandle> webview, std::string command, BridgeBody body,
               HeaderList headers, GrantList grants, Answerer answerer)
        : m_webview(std::move(webview)), m_command(std::move(command)), m_body(std::move(body)),
          m_headers(std::move(headers)), m_grants(std::move(grants)),
          m_answerer(std::move(answerer)) {}

    // The calling web view; through it its window.
    const std::shared_ptr<WebViewHandle>& webview() const { return m_webview; }
    // For an app command the full command key; for a plugin command the command
    // name alone.
    const std::string& command() const { return m_command; }
    void set_command(std::string command) { m_command = std::move(command); }
    const BridgeBody& body() const { return m_body; }
    const HeaderList& headers() const { return m_headers; }
    // The grants that allowed the call, empty when none did.
    const GrantList& grants() const { return m_grants; }
    const Answerer& answerer() const { return m_answerer; }

    bool answer(BridgeResponse response) const { return m_answerer.answer(std::move(response)); }
    bool resolve(const nlohmann::json& value) const { return m_answerer.resolve(value); }
    bool reject(nlohmann::json error) const { return m_answerer.reject(std::move(error)); }

  private:
    std::shared_ptr<WebViewHandle> m_webview;
    std::string m_command;
    BridgeBody m_body;
    HeaderList m_headers;
    GrantList m_grants;
    Answerer m_answerer;
};

} // namespace quilmare::host
