/*
 * A parsed semantic version; the defaulted equality compares every field, so versions differing
 * only in build metadata are unequal, and to_string omits an empty pre-release or build part.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quilmare {

// A semantic version (semver.org 2.0.0).
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build_metadata;

    bool operator==(const SemanticVersion&) const = default;
    std::string to_string() const;
};

Result<SemanticVersion> parse_semantic_version(std::string_view text);

} // namespace quilmare
