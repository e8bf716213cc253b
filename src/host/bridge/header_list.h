#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::host {

struct Header {
    std::string name;
    std::string value;
    bool operator==(const Header&) const = default;
};

// Request headers in the order they arrived. Names are looked up without regard
// to ASCII letter case, as HTTP compares field names; a name may appear more
// than once and lookups see the first.
class HeaderList {
  public:
    HeaderList() = default;
    HeaderList(std::initializer_list<Header> headers) : m_headers(headers) {}

    void append(std::string name, std::string value) {
        m_headers.push_back({std::move(name), std::move(value)});
    }

    // The value of the first header of that name, or null when there is none.
    const std::string* find(std::string_view name) const;

    bool empty() const { return m_headers.empty(); }
    std::size_t size() const { return m_headers.size(); }
    auto begin() const { return m_headers.begin(); }
    auto end() const { return m_headers.end(); }

    bool operator==(const HeaderList&) const = default;

  private:
    std::vector<Header> m_headers;
};

// Compares two header names the way HTTP does: ASCII letters without case.
bool header_name_equals(std::string_view a, std::string_view b);

} // namespace quilmare::host
