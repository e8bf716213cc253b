/*
 * Builds the application settings: a per-run invoke key taken from the operating system's random
 * source, plus a command handler and hooks that start as no-ops and can be replaced by chained
 * setters.
 */
#include "host/application_builder.h"

#include <array>
#include <cstdint>

#include "platform/os_random.h"
#include "platform/z85.h"

namespace quilmare::host {

Result<std::string> generate_invoke_key() {
    // Sixteen bytes is a multiple of four, as Z85 needs, and encodes to 20 characters.
    std::array<std::uint8_t, 16> bytes{};
    auto filled = fill_os_random(bytes);
    if (!filled)
        return make_error("failed to read the operating system's random source: " + filled.error());
    return *z85_encode(bytes);
}

// The default handler answers no command, and the default setup hook always succeeds.
ApplicationBuilder::ApplicationBuilder(std::string invoke_key)
    : m_invoke_key(std::move(invoke_key)), m_command_handler([](Invocation&) { return false; }),
      m_setup_hook([]() -> Result<std::monostate> { return std::monostate{}; }) {}

Result<ApplicationBuilder> ApplicationBuilder::create_default() {
    auto key = generate_invoke_key();
    if (!key)
        return make_error(key.error());
    return ApplicationBuilder(std::move(key.value()));
}

// Each setter returns the builder so calls can be chained.
ApplicationBuilder& ApplicationBuilder::set_command_handler(CommandHandler handler) {
    m_command_handler = std::move(handler);
    return *this;
}

ApplicationBuilder& ApplicationBuilder::set_page_load_hook(PageLoadHook hook) {
    m_page_load_hook = std::move(hook);
    return *this;
}

ApplicationBuilder& ApplicationBuilder::set_setup_hook(SetupHook hook) {
    m_setup_hook = std::move(hook);
    return *this;
}

} // namespace quilmare::host
