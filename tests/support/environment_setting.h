// An environment variable set (or unset) for the lifetime of the object; what was there before
// comes back at its end.
#pragma once

#include <optional>
#include <string>

class EnvironmentSetting {
public:
    EnvironmentSetting(std::string name, std::optional<std::string> value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    std::string Name_;
    std::optional<std::string> Previous_;
};
