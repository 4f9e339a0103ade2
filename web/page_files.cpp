/*
 * Answers the C library's file calls from a list of files held in memory, so that ordinary
 * opening, reading and seeking work without a file system. addPageFile fills the list; an open
 * looks its path up there and hands out a descriptor, through which the later read, seek, fstat
 * and close calls find the file's bytes and read position. The open entries point into the list
 * itself, so every file must be added before the first one is opened: a later addition may move
 * the strings they point to. The __syscall functions report failure as a negative errno, the
 * __wasi functions as a positive WASI code.
 */
#include "web/page_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

namespace {

struct PageFile {
    std::string path;   // relative to the current folder: "DATI/Frasi"
    std::string bytes;  // all of it
};

struct OpenFile {
    const std::string* bytes = nullptr;  // the file's bytes, kept in the folder; none when closed
    std::size_t at = 0;                  // where the next read starts
};

// A few files, opened a few times: lists are all it takes.
struct PageFolder {
    std::vector<PageFile> files;
    // A closed entry stays in its place, emptied, because an entry's index gives its descriptor.
    std::vector<OpenFile> open;  // by descriptor, less the standard streams' 0 to 2
};
constexpr int kFirstDescriptor = 3;

// Built at the first call, so it is ready whichever caller comes first.
PageFolder& folder() {
    static PageFolder pageFolder;
    return pageFolder;
}

// The path relative to the current folder, without "./" at its start.
std::string_view relative(const char* path) {
    std::string_view text(path);
    while (text.starts_with("./")) text.remove_prefix(2);
    return text;
}

// Compares whole paths, case included; if a path was added twice, the first one is found.
const PageFile* fileAt(std::string_view path) {
    for (const PageFile& file : folder().files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

// The file open at the descriptor, or null.
OpenFile* openAt(long descriptor) {
    auto& open = folder().open;
    const long i = descriptor - kFirstDescriptor;
    // Descriptors 0 to 2 give a negative index and so count as not open here, as do closed
    // entries.
    if (i < 0 || i >= static_cast<long>(open.size()) || open[i].bytes == nullptr) return nullptr;
    return &open[i];
}

// Folders are not stored: one exists as long as some file's path runs through it. With
// "DATI/Frasi" held, "DATI" is a folder because a slash follows it, while "DAT" is not. The size
// test comes first so that the index stays inside the name.
bool isFolder(std::string_view path) {
    if (path.empty() || path == ".") return true;
    for (const PageFile& file : folder().files) {
        const std::string_view name = file.path;
        if (name.size() > path.size() && name.starts_with(path) && name[path.size()] == '/')
            return true;
    }
    return false;
}

long statOf(const char* path, struct stat* info) {
    const std::string_view name = relative(path);
    // Fields not set below read as zero.
    std::memset(info, 0, sizeof *info);
    if (const PageFile* file = fileAt(name)) {
        info->st_mode = S_IFREG | 0444;
        info->st_size = static_cast<off_t>(file->bytes.size());
        return 0;
    }
    if (isFolder(name)) {
        info->st_mode = S_IFDIR | 0555;
        return 0;
    }
    return -ENOENT;
}

}  // namespace

// The path is stored as given, while lookups drop a leading "./", so it must come without one.
void addPageFile(const std::string& path, std::string bytes) {
    folder().files.push_back({path, std::move(bytes)});
}

}  // namespace vm

// The C library's calls for files, answered from the folder in memory.
extern "C" {

long __syscall_open(long path, long flags, ...) {
    const std::string_view name = vm::relative(reinterpret_cast<const char*>(path));
    // Any access mode but read-only is refused before the path is looked up.
    if ((flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const vm::PageFile* file = vm::fileAt(name);
    if (file == nullptr) return vm::isFolder(name) ? -EISDIR : -ENOENT;
    auto& open = vm::folder().open;
    open.push_back({&file->bytes, 0});
    // The new entry is the last, so the first open gives 3 + 1 - 1 = 3 and the next gives 4, even
    // if 3 was closed meanwhile.
    return vm::kFirstDescriptor + static_cast<long>(open.size()) - 1;
}

long __syscall_stat64(long path, long buf) {
    return vm::statOf(reinterpret_cast<const char*>(path), reinterpret_cast<struct stat*>(buf));
}

// The folder holds no links, so both calls give the same answer.
long __syscall_lstat64(long path, long buf) { return __syscall_stat64(path, buf); }

// The directory descriptor and the flags are ignored: paths are always taken from the current
// folder.
long __syscall_fstatat64(long, long path, long buf, long) { return __syscall_stat64(path, buf); }

long __syscall_fstat64(long fd, long buf) {
    const vm::OpenFile* file = vm::openAt(fd);
    if (file == nullptr) return -EBADF;
    auto* info = reinterpret_cast<struct stat*>(buf);
    std::memset(info, 0, sizeof *info);
    info->st_mode = S_IFREG | 0444;
    info->st_size = static_cast<off_t>(file->bytes->size());
    return 0;
}

// Every command succeeds on an open descriptor and changes nothing.
long __syscall_fcntl64(long fd, long, ...) { return vm::openAt(fd) != nullptr ? 0 : -EBADF; }

// No descriptor is a terminal or other device.
long __syscall_ioctl(long, long, ...) { return -ENOTTY; }

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* buffers, size_t count,
                              __wasi_size_t* read) {
    vm::OpenFile* open = vm::openAt(static_cast<long>(fd));
    if (open == nullptr) return __WASI_ERRNO_BADF;
    vm::OpenFile& file = *open;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A position at or past the end leaves 0 bytes, so the read succeeds with a total of 0,
        // which the C library takes as the end of the file.
        const std::size_t left = file.at < file.bytes->size() ? file.bytes->size() - file.at : 0;
        const std::size_t n = std::min(buffers[i].buf_len, left);
        std::memcpy(buffers[i].buf, file.bytes->data() + file.at, n);
        file.at += n;
        total += n;
    }
    *read = static_cast<__wasi_size_t>(total);
    return 0;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
    vm::OpenFile* open = vm::openAt(static_cast<long>(fd));
    if (open == nullptr) return __WASI_ERRNO_BADF;
    vm::OpenFile& file = *open;
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(file.at)
                                                   : static_cast<std::int64_t>(file.bytes->size());
    // A position before the start is refused and the old one kept; one past the end is accepted.
    // In a file of 100 bytes, -10 from the end gives 90.
    if (base + offset < 0) return __WASI_ERRNO_INVAL;
    file.at = static_cast<std::size_t>(base + offset);
    *position = file.at;
    return 0;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
    vm::OpenFile* open = vm::openAt(static_cast<long>(fd));
    if (open == nullptr) return __WASI_ERRNO_BADF;
    *open = {};
    return 0;
}

}  // extern "C"
