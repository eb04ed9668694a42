/*
 * Repeats write(2) from where the last call stopped, since one call may take only part: 4 of 10
 * bytes written leaves 6 to send.
 */
#include "platform/display/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace display {

void WriteAll(int fd, const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // Sleeps until there is room instead of spinning; a full second without any ends the
            // call with the remaining bytes unwritten.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) > 0) continue;
        }
        return;  // the descriptor is gone; nothing more can be shown
    }
}

}  // namespace display
