/*
 * Refuses to make a window backend: it returns null and a reason.
 */
#include "platform/backend.h"

std::unique_ptr<Backend> CreateWindowBackend(std::string& why)
{
    why = "the window backend is not built yet";
    return nullptr;
}
