// The fuzzing build runs only on the headless backend.
#include "platform/backend/backend.h"

std::unique_ptr<Backend> CreateTerminalBackend(std::string& why)
{
    why = "no terminal backend in this build";
    return nullptr;
}

std::unique_ptr<Backend> CreateWindowBackend(std::string& why)
{
    why = "no window backend in this build";
    return nullptr;
}
