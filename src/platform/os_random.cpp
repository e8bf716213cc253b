/*
 * Loops getrandom over the unfilled rest of the span until every byte is written, returning the
 * system's error text and errno code when a call fails.
 */
#include "platform/os_random.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/random.h>

namespace quilmare {

Result<std::monostate> fill_os_random(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            // An interrupted call returns -1 and counts nothing, so the same range is requested
            // again.
            if (errno == EINTR)
                continue;
            int code = errno;
            return make_error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) +
                              ")");
        }
        filled += static_cast<std::size_t>(n);
    }
    return std::monostate{};
}

} // namespace quilmare
