#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quilmare::testing {

// A program started by a test, with its standard error captured. The
// environment is the test's own with `set` applied and `unset` removed.
class ChildProcess {
  public:
    struct Options {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> set;
        std::vector<std::string> unset;
    };

    ChildProcess(const std::string& program, const Options& options);
    ~ChildProcess(); // kills the child if it is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return m_pid; }

    // Waits until the child ends and returns its exit status, or nothing when
    // it is still running after `limit` (or died by a signal).
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

    // Everything the child wrote to its error stream so far (complete once it
    // has exited).
    std::string standard_error();

  private:
    void drain_stderr();

    int m_pid = -1;
    int m_pidfd = -1;
    int m_stderr_fd = -1;
    bool m_reaped = false;
    std::string m_stderr;
};

} // namespace quilmare::testing
