// Window backend figures: the CPU a program costs while it idles with its cursor blinking and
// nothing else changing, in a key read and in a poll-plus-1-ms wait loop, in the window on a
// private Xvfb display with SDL's software renderer; the X server's own share meanwhile; and the
// same program idling in the terminal backend (a pseudo-terminal) beside it. Goal: under 1% of
// a core in the window.
//   bench_window [seconds] [demo program]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/xvfb.h"

namespace {

// CPU time a process has used so far, in microseconds (-1 when it is gone).
double ProcessCpuMicroseconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    if (in >> ns) return ns / 1000;
    return -1;
}

// The demo program in the window on that display.
pid_t StartInWindow(const std::string& demo, const char* mode, const std::string& display)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("ZOLTA_BACKEND", "window", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("ZOLTA_AUDIO", "none", 1);
        ::execl(demo.c_str(), demo.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

void WindowIdle(const std::string& demo, double seconds)
{
    PrivateXvfb server;
    const std::string& display = server.Display();
    const pid_t xvfb = server.Pid();
    if (display.empty()) {
        std::printf("window idle: no Xvfb (package xvfb), no figures\n");
        return;
    }
    for (const char* mode : {"idle-read", "idle-poll"}) {
        pid_t program = StartInWindow(demo, mode, display);
        // Start-up (the fonts, the window, the first frames) is no part of idling.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        double before = ProcessCpuMicroseconds(program), serverBefore = ProcessCpuMicroseconds(xvfb);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double cpu = ProcessCpuMicroseconds(program) - before;
        double server = ProcessCpuMicroseconds(xvfb) - serverBefore;
        if (before < 0 || cpu < 0) {
            std::printf("window idle: %s did not run in the window\n", mode);
        } else {
            std::printf("window   idle %.0f s in %-18s %6.3f %% of a core (goal < 1 %%); Xvfb meanwhile %6.3f %%\n",
                        seconds, std::string(mode) == "idle-read" ? "a key read" : "poll + 1 ms waits",
                        cpu / (seconds * 1e6) * 100, server / (seconds * 1e6) * 100);
        }
        Stop(program);
    }
}

void TerminalIdle(const std::string& demo, double seconds)
{
    for (const char* mode : {"idle-read", "idle-poll"}) {
        e2e::PtyOptions options;
        options.Program = demo;
        options.Arguments = {mode};
        options.Environment = {"ZOLTA_BACKEND=terminal"};
        e2e::PtyTerminal terminal(options);
        if (!terminal.WaitForText("READY", 1)) {
            std::printf("terminal idle: %s did not start\n", mode);
            continue;
        }
        double before = ProcessCpuMicroseconds(terminal.Pid());
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) terminal.Pump(std::chrono::milliseconds(20));
        double cpu = ProcessCpuMicroseconds(terminal.Pid()) - before;
        std::printf("terminal idle %.0f s in %-18s %6.3f %% of a core\n", seconds,
                    std::string(mode) == "idle-read" ? "a key read" : "poll + 1 ms waits", cpu / (seconds * 1e6) * 100);
        terminal.Type("q");
        terminal.WaitForExit();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::string demo = argc > 2 ? argv[2] : TERMINAL_DEMO;
    if (seconds <= 0) seconds = 10.0;
    WindowIdle(demo, seconds);
    TerminalIdle(demo, seconds);
    return 0;
}
