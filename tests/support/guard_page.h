// Buffers whose last byte is followed by an inaccessible page, so a read one
// byte too far faults at once.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

namespace kxtest {

class GuardedPages {
  public:
    // pages readable and writable pages, then one inaccessible page.
    explicit GuardedPages(size_t pages = 2);
    ~GuardedPages();
    GuardedPages(const GuardedPages &) = delete;
    GuardedPages &operator=(const GuardedPages &) = delete;

    char *begin() const { return base_; }
    char *end() const { return base_ + size_; }  // first byte of the guard page

    // Copies bytes and a terminator so that the terminator is the last
    // readable byte.  Returns the copy.
    char *place_at_end(const std::string &bytes) const;
    // Copies bytes and a terminator to page start + offset.
    char *place_at(size_t offset, const std::string &bytes) const;

  private:
    char *base_;
    size_t size_;
};

// The size of a page of this system.
size_t page_size();

// Makes whole pages read-only, or readable and writable again; false when
// the system refuses.
bool set_read_only(void *pages, size_t size, bool read_only);

}  // namespace kxtest
