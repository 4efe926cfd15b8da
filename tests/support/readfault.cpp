// SPDX-License-Identifier: MIT
// A failing disk under one file, for LD_PRELOAD: read(), pread() and pread64() of the file
// named by TESSAROM_READ_FAULT_FILE fail with EIO once they reach the byte offset
// TESSAROM_READ_FAULT_AFTER (0 when unset). A read that starts before that offset returns
// the bytes up to it, as a disk returns what it has before the bad sector; the next read
// fails. With TESSAROM_READ_FAULT_OPEN=1 the file cannot even be opened: open(), open64(),
// openat() and openat64() of it fail with EIO, as on a network file system gone. The
// variables are looked up at every call, so a process can switch the fault on and off
// while it runs.
//
// A descriptor is on the file when fstat() finds the device and inode that stat() finds for
// the name at that moment: descriptors opened by any call, duplicated or inherited are all
// caught without keeping a table of them. These three calls are what Qt, the picture readers
// and the parameter file use (strace of build, check, info and import); readv() is not used,
// and glibc's stdio reads through internal calls that no preload can reach.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using PreadCall = ssize_t (*)(int, void*, size_t, off_t);
using Pread64Call = ssize_t (*)(int, void*, size_t, off64_t);
using OpenCall = int (*)(const char*, int, ...);
using OpenatCall = int (*)(int, const char*, int, ...);

template <typename Call> Call nextCall(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// Whether fd is on the faulty file; errno is kept as the caller left it.
bool onFaultyFile(int fd)
{
    const char* name = std::getenv("TESSAROM_READ_FAULT_FILE");
    if (name == nullptr || *name == '\0')
        return false;
    const int saved = errno;
    struct stat file
    {
    };
    struct stat opened
    {
    };
    const bool same = ::stat(name, &file) == 0 && ::fstat(fd, &opened) == 0 &&
                      file.st_dev == opened.st_dev && file.st_ino == opened.st_ino;
    errno = saved;
    return same;
}

// Whether opening path (relative to dirfd) would open the faulty file, which may not be
// opened.
bool openFails(int dirfd, const char* path)
{
    const char* name = std::getenv("TESSAROM_READ_FAULT_FILE");
    const char* openToo = std::getenv("TESSAROM_READ_FAULT_OPEN");
    if (name == nullptr || *name == '\0' || openToo == nullptr || std::strcmp(openToo, "1") != 0)
        return false;
    const int saved = errno;
    struct stat file
    {
    };
    struct stat opened
    {
    };
    const bool same = ::stat(name, &file) == 0 && ::fstatat(dirfd, path, &opened, 0) == 0 &&
                      file.st_dev == opened.st_dev && file.st_ino == opened.st_ino;
    errno = saved;
    return same;
}

// Whether the flags of an open call create a file, and so pass a mode after them.
bool createsFile(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int failWithEio()
{
    errno = EIO;
    return -1;
}

// How much of a read of count bytes at offset on the faulty file may go through: fewer up
// to the fault's offset, or -1 when the read starts at or past it.
ssize_t allowed(off_t offset, size_t count)
{
    const char* after = std::getenv("TESSAROM_READ_FAULT_AFTER");
    const off_t good = after ? static_cast<off_t>(std::strtoll(after, nullptr, 10)) : 0;
    if (offset < 0 || offset >= good)
        return -1;
    return static_cast<ssize_t>(std::min<off_t>(static_cast<off_t>(count), good - offset));
}

} // namespace

extern "C" {

// Found with dlsym by a test that needs the fault in its own process.
int tessaromReadFaultLoaded()
{
    return 1;
}

int open(const char* path, int flags, ...)
{
    static const OpenCall next = nextCall<OpenCall>("open");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = createsFile(flags) ? static_cast<mode_t>(va_arg(rest, unsigned int)) : 0;
    va_end(rest);
    return openFails(AT_FDCWD, path) ? failWithEio() : next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static const OpenCall next = nextCall<OpenCall>("open64");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = createsFile(flags) ? static_cast<mode_t>(va_arg(rest, unsigned int)) : 0;
    va_end(rest);
    return openFails(AT_FDCWD, path) ? failWithEio() : next(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    static const OpenatCall next = nextCall<OpenatCall>("openat");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = createsFile(flags) ? static_cast<mode_t>(va_arg(rest, unsigned int)) : 0;
    va_end(rest);
    return openFails(dirfd, path) ? failWithEio() : next(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    static const OpenatCall next = nextCall<OpenatCall>("openat64");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = createsFile(flags) ? static_cast<mode_t>(va_arg(rest, unsigned int)) : 0;
    va_end(rest);
    return openFails(dirfd, path) ? failWithEio() : next(dirfd, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static const ReadCall next = nextCall<ReadCall>("read");
    if (!onFaultyFile(fd))
        return next(fd, buffer, count);
    const ssize_t may = allowed(::lseek(fd, 0, SEEK_CUR), count);
    if (may < 0) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, static_cast<size_t>(may));
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const PreadCall next = nextCall<PreadCall>("pread");
    if (!onFaultyFile(fd))
        return next(fd, buffer, count, offset);
    const ssize_t may = allowed(offset, count);
    if (may < 0) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, static_cast<size_t>(may), offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    static const Pread64Call next = nextCall<Pread64Call>("pread64");
    if (!onFaultyFile(fd))
        return next(fd, buffer, count, offset);
    const ssize_t may = allowed(static_cast<off_t>(offset), count);
    if (may < 0) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, static_cast<size_t>(may), offset);
}

} // extern "C"
