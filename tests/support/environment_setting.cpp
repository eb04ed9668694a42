/*
 * Changes one variable of the process environment and undoes it on destruction, so nested objects
 * for one name must end in reverse order.
 */
#include "tests/support/environment_setting.h"

#include <cstdlib>
#include <utility>

EnvironmentSetting::EnvironmentSetting(std::string name, std::optional<std::string> value) : Name_(std::move(name))
{
    // Copied at once, because setenv may invalidate getenv's pointer.
    if (const char* old = std::getenv(Name_.c_str())) Previous_ = old;
    if (value) {
        setenv(Name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(Name_.c_str());
    }
}

EnvironmentSetting::~EnvironmentSetting()
{
    if (Previous_) {
        setenv(Name_.c_str(), Previous_->c_str(), 1);
    } else {
        unsetenv(Name_.c_str());
    }
}
