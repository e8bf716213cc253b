#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

namespace quilmare::host {

using RawBytes = std::vector<std::uint8_t>;

// The arguments of a call: a JSON value, or raw bytes when the page sent a
// binary payload.
class BridgeBody {
  public:
    // An empty JSON object, what a page sends when the caller gives no payload.
    BridgeBody() : m_value(nlohmann::json::object()) {}
    static BridgeBody from_json(nlohmann::json value) { return BridgeBody(std::move(value)); }
    static BridgeBody from_bytes(RawBytes bytes) { return BridgeBody(std::move(bytes)); }

    bool is_json() const { return m_value.index() == 0; }
    bool is_bytes() const { return m_value.index() == 1; }
    const nlohmann::json& json() const { return std::get<0>(m_value); }
    const RawBytes& bytes() const { return std::get<1>(m_value); }

    bool operator==(const BridgeBody&) const = default;

  private:
    explicit BridgeBody(nlohmann::json value) : m_value(std::in_place_index<0>, std::move(value)) {}
    explicit BridgeBody(RawBytes bytes) : m_value(std::in_place_index<1>, std::move(bytes)) {}

    std::variant<nlohmann::json, RawBytes> m_value;
};

} // namespace quilmare::host
