// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tessarom {

void* MapZeroedPages(std::size_t bytes)
{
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

PictureBuffers::PictureBuffers()
    : FrameBuffer(AllocateZeroed<std::uint32_t>(kFramePixels)),
      StagingBuffer(AllocateZeroed<std::uint32_t>(kFramePixels)),
      PictureWords(AllocateZeroed<std::uint16_t>(kPictureWordCount))
{
}

} // namespace tessarom
