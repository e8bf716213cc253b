#pragma once

#include "host/dispatch/argument_reader.h"
#include "platform/result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quilmare::host {

// Whether `name` may name a page event: letters and digits of any script, "-",
// "/", ":" and "_", nothing else. Event names are written into scripts between
// quotes, and none of these characters can end a script string.
bool is_valid_event_name(std::string_view name);

// An event name that follows the rule, as a command argument.
struct EventName {
    std::string text;
    bool operator==(const EventName&) const = default;
};

inline constexpr std::string_view invalid_event_name_reason =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

template <> struct ArgumentDecoder<EventName> {
    static Result<EventName> decode(const nlohmann::json& value);
};

} // namespace quilmare::host
