// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tessarom {

void* MapZeroedPages(std::size_t bytes, bool huge)
{
    if (huge) {
        // Aligned to the huge page size, so that the kernel can back it with a few large
        // pages: one fault each rather than one for every 4 KiB written.
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        const std::size_t span = (bytes + kHuge - 1) / kHuge * kHuge;
        void* p = ::mmap(nullptr, span + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        auto* start = static_cast<char*>(p);
        auto* aligned = reinterpret_cast<char*>(
            (reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) / kHuge * kHuge);
        if (aligned > start)
            ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = static_cast<std::size_t>(start + span + kHuge - (aligned + span));
        if (tail > 0)
            ::munmap(aligned + span, tail);
        ::madvise(aligned, span, MADV_HUGEPAGE);
        return aligned;
    }
    void* p = ::mmap(nullptr, std::max<std::size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

void UnmapPages(void* pages, std::size_t bytes)
{
    if (pages)
        ::munmap(pages, std::max<std::size_t>(bytes, 1));
}

void DropPages(void* pages, std::size_t from, std::size_t to)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    from = (from + page - 1) / page * page; // whole pages only: the rest keeps its bytes
    to = to / page * page;
    if (to > from)
        ::madvise(static_cast<char*>(pages) + from, to - from, MADV_DONTNEED);
}

PictureBuffers::PictureBuffers(bool hugePages)
    : FrameBuffer(AllocateZeroed<std::uint32_t>(kFramePixels, hugePages)),
      StagingBuffer(AllocateZeroed<std::uint32_t>(kFramePixels, hugePages)),
      PictureWords(AllocateZeroed<std::uint16_t>(kPictureWordCount, hugePages))
{
}

} // namespace tessarom
