#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quilmare {

// The error of a fallible operation: the system's own text, shown to pages or on
// the error stream exactly as it stands.
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
};

// A value or the error text that explains why there is none. Fallible pure logic
// returns this instead of throwing, so nothing throws across a GLib callback.
template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(m_state).message; }

  private:
    std::variant<T, Error> m_state;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

} // namespace quilmare
