#include "host/bridge/json_error_text.h"

#include <string_view>

namespace quilmare::host {

// Cuts through the first "] " only when the text starts with "[json.exception."; any other text
// returns unchanged.
std::string json_error_text(const nlohmann::json::exception& error) {
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        if (auto end = text.find("] "); end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return std::string(text);
}

} // namespace quilmare::host
