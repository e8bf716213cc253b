#pragma once

#include "host/channels/channel_data_queue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quilmare::host {

// Payloads up to these sizes are written into the delivering script; larger
// ones are parked in the channel data queue and fetched by the page, over the
// `ipc` scheme where they travel as bytes.
inline constexpr std::size_t max_inline_channel_json = 8191;
inline constexpr std::size_t max_inline_channel_bytes = 1023;

// The script that delivers one channel message to page callback `callback`.
// Without an index the payload is passed as it is (a callback channel); with
// one it is wrapped as { message, index } (a page channel). A payload over the
// limits is parked in `queue` here, and the script makes the page fetch it.
// JSON text must be valid JSON.
std::string channel_message_script(std::uint32_t callback, ChannelPayload payload,
                                   std::optional<std::uint32_t> index, ChannelDataQueue& queue);

// The page channel's last message, "{ end: true, index: N }", N being the
// number of messages sent before it.
std::string channel_end_script(std::uint32_t callback, std::uint32_t messages_sent);

// Writes bytes as a JSON array of their values, "[1,2,3]".
std::string byte_array_json(const RawBytes& bytes);

} // namespace quilmare::host
