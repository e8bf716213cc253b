#pragma once

#include "host/bridge/bridge_body.h"

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace quilmare::host {

// The answer to one call: success with JSON text or raw bytes, or failure with
// a JSON value.
class BridgeResponse {
  public:
    enum class Kind { JsonText, Bytes, Failure };

    // `text` must already be JSON; commands that hold a value use success_json.
    static BridgeResponse success_json_text(std::string text) {
        return BridgeResponse(JsonText{std::move(text)});
    }
    static BridgeResponse success_json(const nlohmann::json& value);
    static BridgeResponse success_bytes(RawBytes bytes) { return BridgeResponse(std::move(bytes)); }
    static BridgeResponse failure(nlohmann::json error) {
        return BridgeResponse(Failure{std::move(error)});
    }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool is_success() const { return kind() != Kind::Failure; }
    const std::string& json_text() const { return std::get<JsonText>(m_value).text; }
    const RawBytes& bytes() const { return std::get<RawBytes>(m_value); }
    const nlohmann::json& error() const { return std::get<Failure>(m_value).value; }

    RawBytes take_bytes() && { return std::move(std::get<RawBytes>(m_value)); }
    std::string take_json_text() && { return std::move(std::get<JsonText>(m_value).text); }

    bool operator==(const BridgeResponse&) const = default;

  private:
    struct JsonText {
        std::string text;
        bool operator==(const JsonText&) const = default;
    };
    struct Failure {
        nlohmann::json value;
        bool operator==(const Failure&) const = default;
    };

    template <typename T> explicit BridgeResponse(T value) : m_value(std::move(value)) {}

    // The order matches Kind.
    std::variant<JsonText, RawBytes, Failure> m_value;
};

// The JSON text of a value. Strings that are not valid UTF-8 are written with
// replacement characters rather than failing, so an answer can always be sent.
std::string to_json_text(const nlohmann::json& value);

} // namespace quilmare::host
