// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

namespace lw {

// A vector that takes the storage its kind last gave back on this thread, and gives its own back
// when it goes. A scan over a long text fills hundreds of kilobytes of bookkeeping; fresh memory
// of that size comes from the system page by page, and those page faults cost more than the scan
// itself. Reused storage is already mapped.
//
// Only one spare is kept a kind and thread: a second buffer alive at the same time simply starts
// empty. Storage above kKeepBytes is freed, so that one huge text does not pin its memory.
template <typename T> class ReusedBuffer {
  public:
    static constexpr std::size_t kKeepBytes = 8u << 20;

    ReusedBuffer() {
        m_items.swap(spare());
        m_items.clear();
    }
    ~ReusedBuffer() {
        if (m_items.capacity() * sizeof(T) <= kKeepBytes && m_items.capacity() > spare().capacity()) {
            m_items.clear();
            m_items.swap(spare());
        }
    }
    ReusedBuffer(const ReusedBuffer&) = delete;
    ReusedBuffer& operator=(const ReusedBuffer&) = delete;

    std::vector<T>& operator*() { return m_items; }
    const std::vector<T>& operator*() const { return m_items; }
    std::vector<T>* operator->() { return &m_items; }
    const std::vector<T>* operator->() const { return &m_items; }

  private:
    static std::vector<T>& spare() {
        thread_local std::vector<T> items;
        return items;
    }

    std::vector<T> m_items;
};

} // namespace lw
