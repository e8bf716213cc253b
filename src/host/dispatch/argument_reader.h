#pragma once

#include "host/bridge/json_u32.h"

#include "host/bridge/json_error_text.h"
#include "host/dispatch/invocation.h"
#include "platform/result.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quilmare::host {

// Turns one argument's JSON value into its type. The reason of a failure goes
// to the page inside the argument error. Types with rules of their own
// specialise this and give their own reason.
template <typename T> struct ArgumentDecoder {
    static Result<T> decode(const nlohmann::json& value) {
        try {
            return value.get<T>();
        } catch (const nlohmann::json::exception& e) {
            return make_error(json_error_text(e));
        }
    }
};

// Identifiers must not be wrapped or cut: the library's plain conversion turns
// -1 into 4294967295 and 2.5 into 2, which would address somebody else's
// callback or listener.
template <> struct ArgumentDecoder<std::uint32_t> {
    static Result<std::uint32_t> decode(const nlohmann::json& value) {
        if (auto number = json_u32(value))
            return *number;
        return make_error("expected an unsigned 32-bit whole number, found " + value.dump());
    }
};

// "invalid args `{key}` for command `{command}`: {reason}", the failure a call
// is answered with when one of its arguments cannot be read.
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason);

// The member `key` of the call's JSON object body: null when the body has no
// such member (or is not an object), an error when the body is raw bytes. The
// error is the bare reason.
Result<const nlohmann::json*> find_argument(const Invocation& invocation, std::string_view key);

// Reads a required argument. The error is the whole argument error, ready to
// answer the call with.
template <typename T> Result<T> read_argument(const Invocation& invocation, std::string_view key) {
    auto value = find_argument(invocation, key);
    if (!value)
        return make_error(invalid_args_text(key, invocation.command(), value.error()));
    if (!*value)
        return make_error(invalid_args_text(key, invocation.command(),
                                            "command " + invocation.command() +
                                                " missing required key " + std::string(key)));
    auto decoded = ArgumentDecoder<T>::decode(**value);
    if (!decoded)
        return make_error(invalid_args_text(key, invocation.command(), decoded.error()));
    return std::move(decoded).value();
}

// Reads an argument that may be left out; a missing member and null both mean
// none.
template <typename T>
Result<std::optional<T>> read_optional_argument(const Invocation& invocation,
                                                std::string_view key) {
    auto value = find_argument(invocation, key);
    if (!value)
        return make_error(invalid_args_text(key, invocation.command(), value.error()));
    if (!*value || (*value)->is_null())
        return std::optional<T>();
    auto decoded = ArgumentDecoder<T>::decode(**value);
    if (!decoded)
        return make_error(invalid_args_text(key, invocation.command(), decoded.error()));
    return std::optional<T>(std::move(decoded).value());
}

} // namespace quilmare::host
