// A FUSE file system of one file, "hosts", whose bytes and size are those of a backing file, but whose reads end
// at a given offset, short of the size that it reports, and whose flushes fail: a network or FUSE file system that
// answers so is what the save's compare must not take for a shorter file.
//
// EarlyEndFs BACKING END MOUNTPOINT runs in the foreground until the mount point is unmounted.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Backing;
off_t End = 0;

bool IsHosts(const char* path) { return std::strcmp(path, "/hosts") == 0; }

int GetAttr(const char* path, struct stat* status, struct fuse_file_info*) {
    if (std::strcmp(path, "/") == 0) {
        *status = {};
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    }
    if (!IsHosts(path))
        return -ENOENT;
    return stat(Backing.c_str(), status) == 0 ? 0 : -errno;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
            enum fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, "hosts", nullptr, 0, FUSE_FILL_DIR_PLUS);
    return 0;
}

int Open(const char* path, struct fuse_file_info* info) {
    if (!IsHosts(path))
        return -ENOENT;
    const int fd = open(Backing.c_str(), info->flags & O_ACCMODE);
    if (fd < 0)
        return -errno;
    info->fh = static_cast<std::uint64_t>(fd);
    // Every read reaches this file system as asked, as the page cache would otherwise round it to pages.
    info->direct_io = 1;
    return 0;
}

int Read(const char*, char* buffer, std::size_t size, off_t offset, struct fuse_file_info* info) {
    if (offset >= End)
        return 0;
    const auto count = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(size), End - offset));
    const ssize_t got = pread(static_cast<int>(info->fh), buffer, count, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int Write(const char*, const char* buffer, std::size_t size, off_t offset, struct fuse_file_info* info) {
    const ssize_t put = pwrite(static_cast<int>(info->fh), buffer, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

int Truncate(const char* path, off_t size, struct fuse_file_info* info) {
    if (info)
        return ftruncate(static_cast<int>(info->fh), size) == 0 ? 0 : -errno;
    if (!IsHosts(path))
        return -ENOENT;
    return truncate(Backing.c_str(), size) == 0 ? 0 : -errno;
}

int Sync(const char*, int, struct fuse_file_info*) { return -EIO; }

int Release(const char*, struct fuse_file_info* info) {
    close(static_cast<int>(info->fh));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    Backing = argv[1];
    End = static_cast<off_t>(std::strtoll(argv[2], nullptr, 10));
    struct fuse_operations operations {};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.truncate = Truncate;
    operations.fsync = Sync;
    operations.release = Release;
    char* arguments[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"), argv[3], nullptr};
    return fuse_main(4, arguments, &operations, nullptr);
}
