#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quilmare::host {

// The JSON library's description of a problem without its bracketed error
// identifier, which means nothing to a page: "type must be string, but is
// number" rather than "[json.exception.type_error.302] type must be ...".
std::string json_error_text(const nlohmann::json::exception& error);

} // namespace quilmare::host
