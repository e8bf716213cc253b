/*
 * Decides whether text is valid JSON in two tiers. JsonScan is a forward scan that allocates only
 * a stack of open brackets and returns true only when it is sure. When it is not,
 * json_text_problem asks nlohmann::json to accept the text and, failing that, parses it to get the
 * library's message. Within the scan, run reads one value, then the separators and closers of open
 * containers. value() enters a new container by pushing onto the stack rather than calling itself,
 * so depth only grows the vector.
 */
#include "host/bridge/json_validity.h"

#include "host/bridge/json_error_text.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace quilmare::host {

namespace {

// A forward scan over RFC 8259 JSON with an explicit stack, so that deeply
// nested input cannot exhaust the thread's stack.
class JsonScan {
  public:
    explicit JsonScan(std::string_view text)
        : m_p(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_p + text.size()) {}

    // Tracing "[1,{\"a\":[]}]": value pushes '[' and reads 1. The ',' leads to value, which pushes
    // '{', reads key "a" and closes the empty "[]". Then '}' and ']' pop in turn, and the empty
    // stack at the end gives true.
    bool run() {
        skip_whitespace();
        if (!value())
            return false;
        while (true) {
            skip_whitespace();
            // With nothing open, the text is valid only if nothing but whitespace remains.
            if (m_stack.empty())
                return m_p == m_end;
            if (m_p == m_end)
                return false;
            char open = m_stack.back();
            unsigned char c = *m_p++;
            if (c == ',') {
                skip_whitespace();
                // In an object, each member after a comma needs its key and colon before its
                // value.
                if (open == '{' && !member_key())
                    return false;
                if (!value())
                    return false;
            } else if ((open == '{' && c == '}') || (open == '[' && c == ']')) {
                m_stack.pop_back();
            } else {
                // A mismatched closer such as "[1}" or a missing comma ends here as not certain.
                return false;
            }
        }
    }

  private:
    void skip_whitespace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // `"key"` then `:`, leaving the scan before the member's value.
    bool member_key() {
        // The key must begin at a quote. string() itself steps over that opening quote.
        if (m_p == m_end || *m_p != '"' || !string())
            return false;
        skip_whitespace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        skip_whitespace();
        return true;
    }

    // One value. An opened container is left on the stack with the scan
    // after its first member (the loop goes down into it rather than calling
    // itself), or closed at once when empty.
    bool value() {
        while (true) {
            if (m_p == m_end)
                return false;
            switch (*m_p) {
            case '{':
                ++m_p;
                skip_whitespace();
                if (m_p < m_end && *m_p == '}') {
                    ++m_p;
                    return true;
                }
                m_stack.push_back('{');
                if (!member_key())
                    return false;
                // After a key, the loop reads the member's value. A nested container pushes again
                // and continues instead of recursing.
                continue;
            case '[':
                ++m_p;
                skip_whitespace();
                if (m_p < m_end && *m_p == ']') {
                    ++m_p;
                    return true;
                }
                m_stack.push_back('[');
                // The next loop turn reads the first element. Text that ends here, as in "[",
                // fails at the end check.
                continue;
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                // Any other first byte, including a byte order mark, is tried as a number and
                // fails there unless it is '-' or a digit.
                return number();
            }
        }
    }

    // The whole word must be present: "tru" at the end of the text, or "nul", fails.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() ||
            std::string_view(reinterpret_cast<const char*>(m_p), word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

    // Integers and fractions without exponent, up to a length that any reader
    // holds without overflow; the rest is left to the JSON reader.
    bool number() {
        const unsigned char* start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p == m_end || !digit(*m_p))
            return false;
        // A leading zero takes no more digits. In "012" the scan stops after 0 and then fails on
        // the stray '1'.
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p < m_end && digit(*m_p))
                ++m_p;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (m_p == m_end || !digit(*m_p))
                return false;
            while (m_p < m_end && digit(*m_p))
                ++m_p;
        }
        // Exponents are left to the reader and always end the scan as not certain.
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E'))
            return false;
        // The 300-byte cap counts the sign and fraction. Longer numbers go to the reader.
        return m_p - start <= 300;
    }

    static bool hex(unsigned char c) {
        return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool string() {
        ++m_p; // the opening quote
        while (m_p < m_end) {
            unsigned char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            // Raw control bytes below 0x20 are not allowed inside a string and must be escaped.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c < 0x80) {
                ++m_p;
            } else if (!utf8_sequence()) {
                return false;
            }
        }
        return false;
    }

    bool escape() {
        // An escape needs the backslash and at least one more byte.
        if (m_end - m_p < 2)
            return false;
        switch (m_p[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            m_p += 2;
            return true;
        case 'u':
            if (m_end - m_p < 6 || !hex(m_p[2]) || !hex(m_p[3]) || !hex(m_p[4]) || !hex(m_p[5]))
                return false;
            // Surrogates must pair up; that is the reader's business.
            if ((m_p[2] == 'd' || m_p[2] == 'D') && m_p[3] >= '8')
                return false;
            m_p += 6;
            return true;
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes (RFC 3629): no
    // overlong forms, no surrogates, nothing above U+10FFFF.
    bool utf8_sequence() {
        unsigned char c = *m_p;
        // cont(i) checks that byte i exists and lies in [low, high], 0x80–0xBF by default.
        auto cont = [&](std::ptrdiff_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
            return m_end - m_p > i && m_p[i] >= low && m_p[i] <= high;
        };
        // C0 and C1 would only start overlong two-byte forms, so lead bytes start at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            if (!cont(1))
                return false;
            m_p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // E0 needs a second byte of at least A0 to rule out overlong forms. ED allows at most
            // 9F to rule out surrogates, so ED A0 80 fails.
            unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            unsigned char high = c == 0xED ? 0x9F : 0xBF;
            if (!cont(1, low, high) || !cont(2))
                return false;
            m_p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F0 needs at least 90 to rule out overlong forms. F4 allows at most 8F so nothing
            // passes U+10FFFF. Leads F5–FF reach the final else.
            unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            if (!cont(1, low, high) || !cont(2) || !cont(3))
                return false;
            m_p += 4;
        } else {
            return false;
        }
        return true;
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    // The '{' or '[' of each open container, innermost last.
    std::vector<char> m_stack;
};

} // namespace

bool is_certainly_valid_json(std::string_view text) {
    return JsonScan(text).run();
}

std::optional<std::string> json_text_problem(std::string_view text) {
    // The scan first, then the library's accept. Only text that both reject pays for a full parse
    // to get the message.
    if (is_certainly_valid_json(text) || nlohmann::json::accept(text))
        return std::nullopt;
    try {
        nlohmann::json parsed = nlohmann::json::parse(text);
        (void)parsed;
    } catch (const nlohmann::json::exception& e) {
        return json_error_text(e);
    }
    // Returned when the parse throws nothing after accept has refused the text.
    return std::string("invalid JSON");
}

} // namespace quilmare::host
