#pragma once

#include <cstddef>
#include <functional>

#include "manifest/context.h"
#include "platform/result.h"

namespace quilmare::app {

inline constexpr const char* context_thread_name = "generated shell context creation";
inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;

using ContextFactory = std::function<manifest::Context()>;

// Runs `factory` on the named thread with an 8 MiB stack, whatever the default
// stack size of new threads is, and hands its context to the caller. A factory
// that throws has its report written to the error stream from its thread; the
// error then carries the line for the caller to print.
Result<manifest::Context> create_context_on_thread(const ContextFactory& factory);

} // namespace quilmare::app
