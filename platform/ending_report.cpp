// What the program leaves on standard error after the display is put back.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <locale.h>
#include <string>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/tables.h"

namespace {

std::string Report;

void WriteAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void SetEndingReport(std::string_view cp437Text)
{
    Report.assign(cp437Text);
}

void AddEndingReport(std::string_view cp437Text)
{
    Report.append(cp437Text);
}

void ClearEndingReport()
{
    Report.clear();
}

namespace machine {

const std::string& EndingReport()
{
    return Report;
}

void PrintEndingReport()
{
    if (Report.empty()) return;
    // The user's locale for the encoding only, without changing the program's own.
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    locale_t previous = user ? uselocale(user) : static_cast<locale_t>(0);
    std::string out;
    out.reserve(Report.size() * 3);
    for (unsigned char c : Report) {
        if (c == '\n') {
            out += '\n';
            continue;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(Cp437ToUnicode[c]), &state);
        if (n == static_cast<std::size_t>(-1)) {
            out += '?';
        } else {
            out.append(bytes, n);
        }
    }
    if (user) {
        uselocale(previous);
        freelocale(user);
    }
    std::fflush(stdout);
    WriteAll(2, out.data(), out.size());
}

}  // namespace machine
