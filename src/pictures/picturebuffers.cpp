// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"

#include <cstdint>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace tessarom {

void* mapZeroedPages(std::size_t bytes, std::size_t hugeFrom)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // A size this close to the top would wrap round to a few pages below.
    if (bytes > std::numeric_limits<std::size_t>::max() - page - kHugePageBytes)
        throw std::bad_alloc();
    // Exactly the pages unmapPages gives back later.
    const std::size_t span = (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
    if (hugeFrom >= bytes) {
        void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    // Aligned to the huge page size, so that the kernel can back it with huge pages: mapped
    // with room to spare, then cut to the aligned span.
    constexpr std::size_t kHuge = kHugePageBytes;
    void* p =
        ::mmap(nullptr, span + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<char*>(p);
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % kHuge;
    char* const aligned = start + (misalignment == 0 ? 0 : kHuge - misalignment);
    if (aligned > start)
        ::munmap(start, static_cast<std::size_t>(aligned - start));
    char* const end = start + span + kHuge;
    if (end > aligned + span)
        ::munmap(aligned + span, static_cast<std::size_t>(end - (aligned + span)));
    const std::size_t from = (hugeFrom + kHuge - 1) / kHuge * kHuge;
    if (from < span)
        ::madvise(aligned + from, span - from, MADV_HUGEPAGE);
    return aligned;
}

void unmapPages(void* pages, std::size_t bytes)
{
    if (pages)
        ::munmap(pages, std::max<std::size_t>(bytes, 1));
}

void dropPages(void* pages, std::size_t from, std::size_t to)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    from = (from + page - 1) / page * page; // whole pages only: the rest keeps its bytes
    to = to / page * page;
    if (to > from)
        ::madvise(static_cast<char*>(pages) + from, to - from, MADV_DONTNEED);
}

namespace {

std::size_t hugeFrom(bool hugePages)
{
    return hugePages ? 0 : kHugePageBytes;
}

} // namespace

PictureBuffers::PictureBuffers(bool hugePages)
    : FrameBuffer(allocateZeroed<std::uint32_t>(kFramePixels, hugeFrom(hugePages))),
      StagingBuffer(allocateZeroed<std::uint32_t>(kFramePixels, hugeFrom(hugePages))),
      PictureWords(allocateZeroed<std::uint16_t>(kPictureWordCount, hugeFrom(hugePages)))
{
}

} // namespace tessarom
