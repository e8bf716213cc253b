#include "host/dispatch/invocation.h"

namespace quilmare::host {

struct Answerer::State {
    State(Responder r, AnsweredCall c) : responder(std::move(r)), call(std::move(c)) {}

    std::atomic<bool> answered{false};
    // Moved out by the one thread that answers, so whatever it holds (the
    // engine's pending request, say) is released as soon as the answer is out.
    Responder responder;
    const AnsweredCall call;
};

Answerer::Answerer(Responder responder, AnsweredCall call)
    : m_state(std::make_shared<State>(std::move(responder), std::move(call))) {}

bool Answerer::answer(BridgeResponse response) const {
    if (m_state->answered.exchange(true, std::memory_order_acq_rel))
        return false;
    Responder responder = std::move(m_state->responder);
    m_state->responder = nullptr;
    if (responder)
        responder(std::move(response), m_state->call);
    return true;
}

bool Answerer::answered() const {
    return m_state->answered.load(std::memory_order_acquire);
}

const AnsweredCall& Answerer::call() const {
    return m_state->call;
}

} // namespace quilmare::host
