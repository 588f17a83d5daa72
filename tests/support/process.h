// Runs a command for the end-to-end tests: arguments, environment additions,
// standard input from a string (or a pseudo-terminal), captured output and
// exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dedevuru::testing {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

inline int DecodeStatus(int ws) {
    if (WIFEXITED(ws)) return WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
    return -1;
}

inline std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> v;
    for (std::string& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    return v;
}

// Runs exe with args; input is written to its standard input, which is then closed.
inline ProcessResult RunProcess(const std::string& exe, std::vector<std::string> args,
                                const std::vector<std::string>& env = {}, const std::string& input = "",
                                const std::string& cwd = "") {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return {};
    args.insert(args.begin(), exe);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        auto argv = Argv(args);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    ProcessResult r;
    std::vector<pollfd> fds = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    int open = 2;
    while (open > 0) {
        if (in[1] < 0) fds[2].fd = -1;
        if (poll(fds.data(), fds.size(), 60000) <= 0) break;
        for (std::size_t k = 0; k < 2; ++k) {
            if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP))) {
                char buf[65536];
                ssize_t n = read(fds[k].fd, buf, sizeof buf);
                if (n <= 0) {
                    close(fds[k].fd);
                    fds[k].fd = -1;
                    --open;
                } else {
                    (k == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = DecodeStatus(ws);
    return r;
}

// Starts exe with args in the background, its input and output on
// /dev/null; returns its process id (-1 when it cannot start).
inline pid_t StartProcess(const std::string& exe, std::vector<std::string> args,
                          const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), exe);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        auto argv = Argv(args);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a started process; its exit status, or 128 + signal.
inline int WaitProcess(pid_t pid) {
    int ws = 0;
    if (waitpid(pid, &ws, 0) != pid) return -1;
    return DecodeStatus(ws);
}

// Runs exe on a pseudo-terminal (standard input, output and error all on it),
// typing `typed` once the program has printed `waitFor`. Returns everything
// the terminal showed in out.
inline ProcessResult RunOnTerminal(const std::string& exe, std::vector<std::string> args,
                                   const std::string& waitFor, const std::string& typed) {
    args.insert(args.begin(), exe);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        auto argv = Argv(args);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    ProcessResult r;
    if (pid < 0) return r;
    bool typedYet = false;
    int ws = 0;
    bool exited = false;
    // Read until the child has gone and its output is drained; give up after 30 s.
    for (int waited = 0; waited < 30000;) {
        pollfd p{master, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready == 0) {
            waited += 100;
            if (!exited && waitpid(pid, &ws, WNOHANG) == pid) exited = true;
            if (exited) break;
            continue;
        }
        if (ready < 0) break;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the child has closed the terminal
        r.out.append(buf, static_cast<std::size_t>(n));
        if (!typedYet && r.out.find(waitFor) != std::string::npos) {
            typedYet = true;
            if (write(master, typed.data(), typed.size()) < 0) break;
        }
    }
    close(master);
    if (!exited) {
        if (waitpid(pid, &ws, WNOHANG) != pid) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
        }
    }
    r.status = DecodeStatus(ws);
    return r;
}

}  // namespace dedevuru::testing
