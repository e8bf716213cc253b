#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilmare::host {

// The two page callbacks of one call.
struct CallbackPair {
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    bool operator==(const CallbackPair&) const = default;
};

// JSON objects and arrays longer than this are handed to `JSON.parse` as a
// string literal instead of being written as a script literal, because the
// engine parses a string literal and a JSON text much faster than the same
// value as script source.
inline constexpr std::size_t json_parse_threshold = 10240;

// The engine refuses string literals of this many characters and more, so the
// `JSON.parse` form is only used below it.
inline constexpr std::size_t max_script_string_length = (std::size_t{1} << 30) - 2;

// "window.__SHELL_INTERNALS__.runCallback({callback}, {value})": calls a page
// callback with `value`, which must already be a script expression.
std::string run_callback_script(std::uint32_t callback, std::string_view value);

// The script that calls `callbacks.callback` with a JSON text. A text that is
// not valid JSON would make the script fail and leave the page waiting for
// ever, so the error callback is called instead with the JSON reader's
// description of the problem.
std::string page_callback_script(CallbackPair callbacks, std::string_view json_text);

// How a JSON text is written into a callback script: unchanged, or as
// `JSON.parse('...')` for large objects and arrays. The text must be valid
// JSON.
std::string json_script_value(std::string_view json_text);

} // namespace quilmare::host
