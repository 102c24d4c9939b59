// Workers: fork, one pipe a child, answers as length-prefixed strings.
#include "Workers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace tools {

namespace {

// write may take fewer bytes than asked, so the loop advances past what went out; a size of 0, as
// for an empty answer, succeeds without a call.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// False also means end of file, which is how the parent learns that a child has sent everything.
bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<std::string> RunInWorkers(int jobs, int workers,
                                      const std::function<std::string(int)>& job, bool& failed) {
    std::vector<std::string> answers(static_cast<size_t>(std::max(jobs, 0)));
    failed = false;
    if (workers <= 1 || jobs <= 1) {
        for (int i = 0; i < jobs; ++i)
            answers[i] = job(i);
        return answers;
    }
    std::fflush(nullptr);  // nothing buffered is written twice by the children
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    for (int w = 0; w < workers && w < jobs; ++w) {
        int fds[2];
        if (pipe(fds) != 0) {
            failed = true;
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // With 4 workers and 10 jobs, child 1 runs jobs 1, 5 and 9.
            for (int i = w; i < jobs; i += workers) {
                const std::string answer = job(i);
                const int32_t index = i;
                const uint64_t size = answer.size();
                if (!WriteAll(fds[1], &index, sizeof index) ||
                    !WriteAll(fds[1], &size, sizeof size) ||
                    !WriteAll(fds[1], answer.data(), answer.size()))
                    _exit(1);
            }
            close(fds[1]);
            // _exit skips the flushing that a normal exit does, so it is done by hand.
            std::fflush(nullptr);
            _exit(0);
        }
        // The parent must drop its write end, or its reads would never reach end of file; doing so
        // before the next fork also keeps later children from inheriting it.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            failed = true;
            break;
        }
        children.push_back({pid, fds[0]});
    }
    // Drained one child at a time; a later child whose pipe fills simply blocks until its turn.
    for (const Child& c : children) {
        int32_t index;
        uint64_t size;
        while (ReadAll(c.fd, &index, sizeof index) && ReadAll(c.fd, &size, sizeof size)) {
            std::string answer(size, '\0');
            if (!ReadAll(c.fd, answer.data(), size) || index < 0 || index >= jobs) break;
            answers[index] = std::move(answer);
        }
        // Closed before waiting: after an early break, a child still writing then fails instead of
        // blocking for good.
        close(c.fd);
        int status = 0;
        waitpid(c.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    return answers;
}

}  // namespace tools
