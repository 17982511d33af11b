/*
 * Allocates a run of writable pages with one more page behind it that allows no access, through
 * VirtualAlloc on Windows and mmap elsewhere. The placement functions then copy strings into the
 * writable part, and each placement may overwrite the previous one in the same buffer.
 */
#include "support/guard_page.h"

#include <cstring>
#include <stdexcept>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kxtest {

#if defined(_WIN32)

size_t page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

GuardedPages::GuardedPages(size_t pages) {
    const size_t page = page_size();
    size_ = pages * page;
    void *p = VirtualAlloc(nullptr, size_ + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) throw std::runtime_error("VirtualAlloc failed");
    base_ = static_cast<char *>(p);
    DWORD old;
    if (!VirtualProtect(base_ + size_, page, PAGE_NOACCESS, &old)) throw std::runtime_error("VirtualProtect failed");
}

// MEM_RELEASE requires a size of 0 and frees the whole reservation, guard page included.
GuardedPages::~GuardedPages() { VirtualFree(base_, 0, MEM_RELEASE); }

bool set_read_only(void *pages, size_t size, bool read_only) {
    DWORD old;
    return VirtualProtect(pages, size, read_only ? PAGE_READONLY : PAGE_READWRITE, &old) != 0;
}

#else

size_t page_size() { return size_t(sysconf(_SC_PAGESIZE)); }

GuardedPages::GuardedPages(size_t pages) {
    const size_t page = page_size();
    size_ = pages * page;
    void *p = mmap(nullptr, size_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char *>(p);
    if (mprotect(base_ + size_, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
}

// The guard page lies beyond size_, so its length is added to unmap it too.
GuardedPages::~GuardedPages() { munmap(base_, size_ + page_size()); }

bool set_read_only(void *pages, size_t size, bool read_only) {
    return mprotect(pages, size, read_only ? PROT_READ : PROT_READ | PROT_WRITE) == 0;
}

#endif

char *GuardedPages::place_at_end(const std::string &bytes) const {
    // For "abc" the copy starts at end() - 4 and its terminator lands at end() - 1, so reading one
    // byte past the terminator faults.
    char *p = end() - bytes.size() - 1;
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    return p;
}

// The caller must keep offset + bytes.size() + 1 within the writable size, or the copy runs into
// the guard page.
char *GuardedPages::place_at(size_t offset, const std::string &bytes) const {
    char *p = begin() + offset;
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    return p;
}

}  // namespace kxtest
