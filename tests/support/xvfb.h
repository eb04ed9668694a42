// A private X display for window tests and benchmarks: Xvfb picks a free display number and
// tells it through -displayfd. Display is empty when Xvfb could not start (package xvfb).
#pragma once

#include <sys/types.h>

#include <string>

class PrivateXvfb {
public:
    PrivateXvfb();
    ~PrivateXvfb();
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    pid_t Pid() const { return Pid_; }
    const std::string& Display() const { return Display_; }

private:
    pid_t Pid_ = -1;
    std::string Display_;
};
