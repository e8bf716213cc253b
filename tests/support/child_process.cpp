/*
 * Starts a program with fork and execve. Its environment is the caller's, with unset names removed
 * and then set names applied. Its standard error goes into a pipe that the parent reads without
 * blocking. A pidfd lets wait_for_exit poll for the exit and the pipe together, and the destructor
 * kills and reaps a child that was never waited for.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quilmare::testing {

ChildProcess::ChildProcess(const std::string& program, const Options& options) {
    std::map<std::string, std::string> env;
    // Entries without '=' are skipped, and when a name repeats, the later entry wins.
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Names are removed before set is applied, so a name that appears in both lists ends up set.
    for (const auto& name : options.unset)
        env.erase(name);
    for (const auto& [name, value] : options.set)
        env[name] = value;

    // env_strings and args must outlive envp and argv, which point into their buffers up to
    // execve.
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : env)
        env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> args{program};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    // O_CLOEXEC closes both pipe ends at execve. Only the child's stderr stays open, because dup2
    // makes a new descriptor without that flag.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the forked copy's atexit handlers and stdio
        // flushing.
        _exit(127);
    }
    close(pipe_fds[1]);
    m_stderr_fd = pipe_fds[0];
    // Non-blocking reads let drain_stderr stop when the pipe is empty instead of waiting for more
    // output.
    fcntl(m_stderr_fd, F_SETFL, O_NONBLOCK);
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd < 0)
        throw std::runtime_error(std::string("pidfd_open failed: ") + std::strerror(errno));
}

ChildProcess::~ChildProcess() {
    if (!m_reaped && m_pid > 0) {
        // SIGKILL followed by waitpid ensures the child ends and is reaped before its descriptors
        // close.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_pidfd >= 0)
        close(m_pidfd);
    if (m_stderr_fd >= 0)
        close(m_stderr_fd);
}

void ChildProcess::drain_stderr() {
    char buffer[4096];
    while (true) {
        ssize_t n = read(m_stderr_fd, buffer, sizeof buffer);
        // read returns 0 at end of file and -1 once the non-blocking pipe is empty; either ends
        // the loop.
        if (n <= 0)
            break;
        m_stderr.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    // A reaped child has no status left, so any later call returns nothing.
    if (m_reaped)
        return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() < 0)
            return std::nullopt;
        // Wake for output too, so a chatty child cannot fill the pipe and stall.
        pollfd fds[2] = {{m_pidfd, POLLIN, 0}, {m_stderr_fd, POLLIN, 0}};
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        // On EINTR the loop goes round again and recomputes the time left.
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        drain_stderr();
        // The pidfd becomes readable only once the child has exited, so this waitpid returns at
        // once.
        if (fds[0].revents & POLLIN) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_reaped = true;
            // A second drain collects any output written just before the exit.
            drain_stderr();
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return std::nullopt;
        }
    }
}

std::string ChildProcess::standard_error() {
    drain_stderr();
    return m_stderr;
}

} // namespace quilmare::testing
