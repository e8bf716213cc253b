#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilmare::host {

// Why `text` is not valid JSON, in the JSON reader's words, or none when it is
// valid. Answers are checked before they are written into page scripts, where
// a faulty text would fail to run and leave the page waiting for ever.
//
// Most texts are plain, valid JSON, and a quick scan that builds nothing
// settles those; anything the scan is not sure of (a fault, a number that may
// overflow, an escaped surrogate, a byte order mark) is left to the JSON
// reader, whose verdict is the one that counts.
std::optional<std::string> json_text_problem(std::string_view text);

// The quick scan alone: true only for texts that are certainly valid JSON.
bool is_certainly_valid_json(std::string_view text);

} // namespace quilmare::host
