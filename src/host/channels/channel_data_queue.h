#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quilmare::host {

// A payload parked for a page to fetch: JSON text or raw bytes.
struct JsonText {
    std::string text;
    bool operator==(const JsonText&) const = default;
};
using RawBytes = std::vector<std::uint8_t>;
using ChannelPayload = std::variant<JsonText, RawBytes>;

// Process-wide store of payloads too large to write into a script; the page
// fetches each once.
class ChannelDataQueue {
  public:
    // Parks `payload` under the next data identifier and returns it.
    std::uint32_t park(ChannelPayload payload);

    // Removes and returns the payload parked under `id`, if any.
    std::optional<ChannelPayload> take(std::uint32_t id);

    std::size_t size() const;

  private:
    std::atomic<std::uint32_t> m_next_id{0};
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, ChannelPayload> m_entries;
};

} // namespace quilmare::host
