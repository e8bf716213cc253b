#pragma once

#include <nlohmann/json.hpp>

namespace quilmare::manifest {

struct SecuritySettings {
    bool freeze_prototype = false;

    // The message pattern object as the bridge scripts receive it.
    nlohmann::json pattern_object() const { return nlohmann::json{{"pattern", "brownfield"}}; }
};

} // namespace quilmare::manifest
