/*
 * Parses semver 2.0.0 text into a SemanticVersion and prints it back. parse_semantic_version first
 * splits off build metadata after the first '+', then pre-release after the first '-' of what
 * remains, then reads major, minor and patch from the rest. The anonymous helpers check identifier
 * characters, leading zeros and 64-bit overflow, and each helper's error text is passed up
 * unchanged through make_error.
 */
#include "platform/semver.h"

#include <charconv>

namespace quilmare {
namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

// Accepts only a digits-only part with no leading zero: "0" passes, "01" fails, and
// "18446744073709551616" fails because from_chars reports it out of range.
Result<std::uint64_t> parse_numeric(std::string_view part, std::string_view what) {
    if (!all_digits(part))
        return make_error("invalid " + std::string(what) + " version number: '" + std::string(part) + "'");
    if (part.size() > 1 && part[0] == '0')
        return make_error("invalid leading zero in " + std::string(what) + " version number");
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || ptr != part.data() + part.size())
        return make_error("value of " + std::string(what) + " version number exceeds 64 bits");
    return value;
}

// Splits on every '.', so "a..b" or a leading or trailing dot yields an empty segment and fails.
// Only pre-release passes numeric_rules, which rejects "01" but keeps "0a" and "-01" because those
// are not all digits.
Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_rules,
                                                   std::string_view what) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view id = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        if (id.empty())
            return make_error("empty identifier segment in " + std::string(what));
        for (char c : id)
            if (!is_identifier_char(c))
                return make_error("unexpected character in " + std::string(what));
        if (numeric_rules && all_digits(id) && id.size() > 1 && id[0] == '0')
            return make_error("invalid leading zero in " + std::string(what) + " identifier");
        out.emplace_back(id);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '.';
        out += parts[i];
    }
    return out;
}

} // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    if (text.empty())
        return make_error("empty string, expected a semver version");
    SemanticVersion version;
    std::string_view rest = text;
    std::string_view build;
    // '+' is split off before '-' is searched, so a dash inside build metadata, as in "1.0.0+a-b",
    // never reaches the pre-release split.
    if (auto plus = rest.find('+'); plus != rest.npos) {
        build = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        auto ids = parse_identifiers(build, false, "build metadata");
        if (!ids)
            return make_error(ids.error());
        version.build_metadata = std::move(ids.value());
    }
    // The first '-' of the remainder starts the pre-release and later dashes stay inside its
    // identifiers, so "1.2.3-x-y" gives the single identifier "x-y".
    if (auto dash = rest.find('-'); dash != rest.npos) {
        auto ids = parse_identifiers(rest.substr(dash + 1), true, "pre-release");
        if (!ids)
            return make_error(ids.error());
        version.pre_release = std::move(ids.value());
        rest = rest.substr(0, dash);
    }
    std::uint64_t* fields[3] = {&version.major, &version.minor, &version.patch};
    const char* names[3] = {"major", "minor", "patch"};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        if (i < 2 && dot == rest.npos)
            return make_error("unexpected end of input while parsing " + std::string(names[i + 1]) +
                              " version number");
        std::string_view part = i < 2 ? rest.substr(0, dot) : rest;
        if (i == 2 && part.find('.') != part.npos)
            return make_error("unexpected character '.' after patch version number");
        auto number = parse_numeric(part, names[i]);
        if (!number)
            return make_error(number.error());
        *fields[i] = *number;
        if (i < 2)
            rest = rest.substr(dot + 1);
    }
    return version;
}

std::string SemanticVersion::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        out += "-" + join(pre_release);
    if (!build_metadata.empty())
        out += "+" + join(build_metadata);
    return out;
}

} // namespace quilmare
