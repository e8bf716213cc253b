/*
 * Builds the page scripts that carry channel messages. A payload within its size limit is written
 * into the script: JSON as given, bytes as a Uint8Array buffer. A larger payload is parked in the
 * queue, and the script instead invokes the channel fetch command with the data id in a header,
 * then hands the response to the callback. Page channel messages are wrapped with their index.
 */
#include "host/channels/channel_scripts.h"

#include "host/bridge/bridge_header_names.h"
#include "host/bridge/callback_script.h"
#include "host/dispatch/command_key.h"

#include <string_view>

namespace quilmare::host {

namespace {

// The message is inserted unquoted, as a script expression. For example, message "x" with index 2
// gives "{ message: x, index: 2 }".
std::string with_index(std::string_view message, std::uint32_t index) {
    std::string value;
    value.reserve(message.size() + 32);
    value.append("{ message: ").append(message).append(", index: ");
    value.append(std::to_string(index)).append(" }");
    return value;
}

std::string fetch_script(std::uint32_t callback, std::uint32_t data_id,
                         std::optional<std::uint32_t> index) {
    std::string response = "response";
    // With an index, the fetched response is wrapped inside the callback argument, so the page
    // receives { message: response, index }.
    if (index)
        response = with_index(response, *index);
    std::string script = "window.__SHELL_INTERNALS__.invoke('";
    script.append(channel_fetch_command_key)
        .append("', null, { headers: { '")
        .append(channel_id_header)
        .append("': '")
        .append(std::to_string(data_id))
        .append("' } }).then((response) => ")
        .append(run_callback_script(callback, response))
        .append(").catch(console.error)");
    return script;
}

} // namespace

std::string byte_array_json(const RawBytes& bytes) {
    std::string text;
    text.reserve(bytes.size() * 4 + 2);
    text.push_back('[');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        // Digits are written without leading zeros: 7 gives "7", 42 gives "42", 255 gives "255".
        // value / 10 % 10 keeps only the tens digit of a three-digit value.
        unsigned value = bytes[i];
        if (value >= 100)
            text.push_back(static_cast<char>('0' + value / 100));
        if (value >= 10)
            text.push_back(static_cast<char>('0' + value / 10 % 10));
        text.push_back(static_cast<char>('0' + value % 10));
    }
    text.push_back(']');
    return text;
}

std::string channel_message_script(std::uint32_t callback, ChannelPayload payload,
                                   std::optional<std::uint32_t> index, ChannelDataQueue& queue) {
    std::optional<std::string> inline_value;
    // The limits are inclusive: JSON of 8191 characters goes inline, and 8192 is parked.
    if (const auto* json = std::get_if<JsonText>(&payload)) {
        if (json->text.size() <= max_inline_channel_json)
            inline_value = json->text;
    } else if (const auto& bytes = std::get<RawBytes>(payload);
               bytes.size() <= max_inline_channel_bytes) {
        inline_value = "new Uint8Array(" + byte_array_json(bytes) + ").buffer";
    }

    // The inline path never touches the queue.
    if (inline_value)
        return run_callback_script(callback, index ? with_index(*inline_value, *index)
                                                   : std::move(*inline_value));
    // The queue takes ownership of the payload, and the script carries only its id.
    std::uint32_t data_id = queue.park(std::move(payload));
    return fetch_script(callback, data_id, index);
}

std::string channel_end_script(std::uint32_t callback, std::uint32_t messages_sent) {
    // Example: after 3 messages the page callback receives { end: true, index: 3 }.
    return run_callback_script(callback,
                               "{ end: true, index: " + std::to_string(messages_sent) + " }");
}

} // namespace quilmare::host
