// An allocator that fails on demand, for test programs: once RefuseAllocations() is called, every
// malloc, calloc, realloc and aligned allocation (and so every operator new) fails as it does
// when memory is exhausted, and is counted. Until then they go to the C library's own.
// Include in exactly one source file of a program: it defines the allocation functions.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace refusing_allocator {

inline std::atomic<bool> Refusing{false};
inline std::atomic<unsigned> Refused{0};

inline bool Refuse()
{
    if (!Refusing.load(std::memory_order_relaxed)) return false;
    Refused.fetch_add(1, std::memory_order_relaxed);
    errno = ENOMEM;
    return true;
}

// Writes "refused allocations: N" and a line end to standard error, without allocating.
inline void ReportRefused()
{
    char text[48] = "refused allocations: ";
    std::size_t used = sizeof "refused allocations: " - 1;
    char digits[12];
    std::size_t n = 0;
    unsigned value = Refused.load();
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) text[used++] = digits[--n];
    text[used++] = '\n';
    ssize_t ignored = ::write(2, text, used);
    (void)ignored;
}

}  // namespace refusing_allocator

// From now on every allocation fails; the count is reported on standard error when the program
// calls exit (from an exit handler registered here, so it runs before the earlier ones).
inline void RefuseAllocations()
{
    std::atexit(&refusing_allocator::ReportRefused);
    refusing_allocator::Refusing = true;
}

extern "C" {

void* malloc(std::size_t size) noexcept { return refusing_allocator::Refuse() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) noexcept
{
    return refusing_allocator::Refuse() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    return refusing_allocator::Refuse() ? nullptr : __libc_realloc(block, size);
}

void free(void* block) noexcept { __libc_free(block); }

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return refusing_allocator::Refuse() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return refusing_allocator::Refuse() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    if (refusing_allocator::Refuse()) return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

}  // extern "C"
