// A folder that is full after a few kilobytes: a tmpfs of that size mounted on a fresh temporary
// folder, so a write past it fails with ENOSPC half-way through a file. Mounting needs root (or the
// mount capability); where it is refused, available() is false and reason() says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/TestSupport.h"

namespace vrdtest {

class SmallFileSystem {
  public:
    explicit SmallFileSystem(size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool available() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }
    std::string file(const std::string& name) const { return m_dir.file(name); }
    // Its size in bytes: a file that has filled it is this long (a write that does not fit stores
    // what does, then fails).
    uint64_t capacity() const;

  private:
    TempDir m_dir;
    bool m_mounted = false;
    std::string m_reason;
};

}  // namespace vrdtest
