#include "support/guard_page.h"

#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace kxtest {

GuardedPages::GuardedPages(size_t pages) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_ = pages * page;
    void *p = mmap(nullptr, size_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char *>(p);
    if (mprotect(base_ + size_, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
}

GuardedPages::~GuardedPages() { munmap(base_, size_ + size_t(sysconf(_SC_PAGESIZE))); }

char *GuardedPages::place_at_end(const std::string &bytes) const {
    char *p = end() - bytes.size() - 1;
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    return p;
}

char *GuardedPages::place_at(size_t offset, const std::string &bytes) const {
    char *p = begin() + offset;
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    return p;
}

}  // namespace kxtest
