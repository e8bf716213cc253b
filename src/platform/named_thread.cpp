/*
 * Runs a function on a freshly created, named pthread with a chosen stack size and waits for it to
 * finish. The name goes both to the OS thread and to a thread-local string that
 * current_thread_name reads; any other thread reads an empty name.
 */
#include "platform/named_thread.h"

#include <cstring>
#include <pthread.h>

namespace quilmare {
namespace {

thread_local std::string t_thread_name;

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* thread_main(void* arg) {
    auto* start = static_cast<ThreadStart*>(arg);
    t_thread_name = start->name;
    // Linux thread names are limited to 16 bytes including the terminator, hence at most 15
    // characters.
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    start->body();
    return nullptr;
}

// pthread functions return their error code instead of setting errno, so the code is passed in
// directly.
std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

} // namespace

Result<std::monostate> run_on_named_thread(std::string name, std::size_t stack_size,
                                           std::function<void()> body) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0)
        return make_error(os_error_text(rc));
    if (int rc = pthread_attr_setstacksize(&attr, stack_size); rc != 0) {
        pthread_attr_destroy(&attr);
        return make_error(os_error_text(rc));
    }
    ThreadStart start{std::move(name), std::move(body)};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, thread_main, &start);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return make_error(os_error_text(rc));
    // Joining here keeps start alive for thread_main, since start lives on this function's stack.
    pthread_join(thread, nullptr);
    return std::monostate{};
}

std::string_view current_thread_name() { return t_thread_name; }

} // namespace quilmare
