#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quilmare {

// Runs `body` on a new thread with the given name and stack size and waits for
// it to end. The name is kept whole for current_thread_name(); the kernel's
// copy is cut to its 15-byte limit. Fails, with the system's error, when the
// thread cannot be created.
Result<std::monostate> run_on_named_thread(std::string name, std::size_t stack_size,
                                           std::function<void()> body);

// The name given to the calling thread by run_on_named_thread ("main" on the
// main thread, empty on threads started otherwise).
std::string_view current_thread_name();

} // namespace quilmare
