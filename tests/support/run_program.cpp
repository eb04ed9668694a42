/*
 * Builds the child's environment and argument arrays, forks, and in the child wires the standard
 * streams before replacing it with the program. The parent drains both output pipes until each
 * reaches end of file, and only then collects the exit status. Reading both in one poll loop
 * matters: a child blocked on a full error pipe would never finish its standard output.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

void SetEntry(std::vector<std::string>& env, const std::string& entry)
{
    std::string name = entry.substr(0, entry.find('='));
    // The old value goes in both cases, so the last entry for a name wins: "A=1" then "A=2" leaves
    // one A=2, and a following "A" leaves none.
    std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (entry.find('=') != std::string::npos) env.push_back(entry);
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& entry : run.Environment) SetEntry(env, entry);
    // Pointers are taken only once env is final, because growing the vector could move its
    // strings.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{run.Program};
    args.insert(args.end(), run.Arguments.begin(), run.Arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Close-on-exec drops the original pipe ends at execve, while the dup2 copies on 1 and 2 stay
    // open.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const char* directory = run.WorkingDirectory.empty() ? nullptr : run.WorkingDirectory.c_str();
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the programs must not find the test's
        int null = ::open("/dev/null", O_RDONLY);
        if (null < 0) _exit(127);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (directory && ::chdir(directory) != 0) _exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed; _exit skips the exit handlers and stdio buffers copied
        // from the test.
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);

    ProgramResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Output, &result.ErrorOutput};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up is still read, since buffered bytes may remain before end of file.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other stream continues alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Exit code 3 gives 3; SIGKILL (9) gives 137.
    result.Status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return result;
}

}  // namespace e2e
