/*
 * Refuses every request: stores a reason in why and returns null.
 */
#include "platform/backend.h"

std::unique_ptr<Backend> CreateTerminalBackend(std::string& why)
{
    why = "the terminal backend is not built yet";
    return nullptr;
}
