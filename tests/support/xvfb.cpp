/*
 * Starts Xvfb as a child process and waits up to about ten seconds for the display number it
 * writes to a pipe. The destructor terminates the child and reaps it.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

PrivateXvfb::PrivateXvfb()
{
    int fds[2];
    if (::pipe(fds) != 0) return;
    Pid_ = ::fork();
    if (Pid_ == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // End of file means the child has gone, for example after a failed exec, so waiting stops
        // early.
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // Only a complete line counts: "99\n" gives ":99".
    if (number.find('\n') != std::string::npos) Display_ = ":" + number.substr(0, number.find('\n'));
}

PrivateXvfb::~PrivateXvfb()
{
    // After a failed fork Pid_ is -1, which kill would take as every process.
    if (Pid_ <= 0) return;
    ::kill(Pid_, SIGTERM);
    ::waitpid(Pid_, nullptr, 0);
}
