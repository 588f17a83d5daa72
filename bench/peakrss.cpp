// Benchmark helper: runs a command (several times if asked) and reports its
// best wall-clock time and its peak resident memory, measured by the kernel
// through wait4(). Needs nothing installed beyond the system itself, unlike
// /usr/bin/time, which a fresh system often lacks.
//
//   peakrss [--repeat N] [--report FILE] [--] COMMAND [ARG...]
//
// Before each run the data written so far is flushed to disk (sync), outside
// the timed span: a conversion writes hundreds of megabytes, and without it
// each run would pay for the writing-back of the run before it.
//
// The command inherits standard input, output and error. After the last run
// one line is written to FILE (standard error without --report):
//   wall=SECONDS rss_kib=KIB status=STATUS runs=N cpu=SECONDS
// wall is the fastest run, cpu the least user + system time of a run, rss_kib the largest peak of all runs, status the
// exit code of the last run (128 + signal number when a signal ended it, 127
// when the command could not be started). Runs stop at the first failing run.
// peakrss exits with that status.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* const kUsage = "Usage: peakrss [--repeat N] [--report FILE] [--] COMMAND [ARG...]\n";

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct RunResult {
    double wall = 0;
    double cpu = 0;  // user + system seconds
    long rssKib = 0;
    int status = 0;
};

RunResult RunOnce(char** command) {
    RunResult r;
    sync();
    double start = Now();
    pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "peakrss: fork: %s\n", std::strerror(errno));
        r.status = 127;
        return r;
    }
    if (pid == 0) {
        execvp(command[0], command);
        std::fprintf(stderr, "peakrss: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t got;
    do {
        got = wait4(pid, &status, 0, &usage);
    } while (got < 0 && errno == EINTR);
    r.wall = Now() - start;
    if (got < 0) {
        std::fprintf(stderr, "peakrss: wait4: %s\n", std::strerror(errno));
        r.status = 127;
        return r;
    }
    r.rssKib = usage.ru_maxrss;  // kibibytes on Linux
    r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
    else r.status = 127;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    long repeat = 1;
    const char* reportPath = nullptr;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--repeat" && i + 1 < argc) {
            char* end = nullptr;
            repeat = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || repeat < 1) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (a == "--report" && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    char** command = argv + i;

    RunResult best;
    long runs = 0;
    for (long n = 0; n < repeat; ++n) {
        RunResult r = RunOnce(command);
        ++runs;
        if (n == 0 || r.wall < best.wall) best.wall = r.wall;
        if (n == 0 || r.cpu < best.cpu) best.cpu = r.cpu;
        if (r.rssKib > best.rssKib) best.rssKib = r.rssKib;
        best.status = r.status;
        if (r.status != 0) break;
    }

    FILE* report = stderr;
    if (reportPath) {
        report = std::fopen(reportPath, "w");
        if (!report) {
            std::fprintf(stderr, "peakrss: cannot create %s: %s\n", reportPath, std::strerror(errno));
            return 127;
        }
    }
    std::fprintf(report, "wall=%.3f rss_kib=%ld status=%d runs=%ld cpu=%.3f\n", best.wall, best.rssKib, best.status, runs,
                 best.cpu);
    if (report != stderr && std::fclose(report) != 0) return 127;
    return best.status;
}
