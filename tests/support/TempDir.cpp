#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#endif

TTempDir::TTempDir() {
    // A name nobody has: create_directory fails on one that exists, so a taken name is passed over.
    std::random_device seed;
    std::mt19937_64 numbers(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("plomrik-test-" + std::to_string(numbers() % 1000000000));
        if (std::filesystem::create_directory(path)) {
            // Nobody else's business, as the tests plant links and files in it.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            const std::u8string utf8 = path.u8string();
            FPath.assign(utf8.begin(), utf8.end());
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
}

TTempDir::~TTempDir() {
    std::error_code error;
    // Tests leave read-only files and folders behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
    std::filesystem::remove_all(FPath, error);
}

namespace {

/// The file system's name of a path given in UTF-8; on Windows a narrow name would go through the ANSI code page.
std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return path;
#endif
}

} // namespace

std::string ReadBytes(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void WriteBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    std::fstream out(NativePath(path), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

bool MakeSparseFile(const std::string& path, std::uint64_t size) {
#ifdef _WIN32
    const std::filesystem::path name = NativePath(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    FILE_ALLOCATED_RANGE_BUFFER query{}, range{};
    query.Length.QuadPart = static_cast<LONGLONG>(size);
    // The system must also tell the hole for what it is, or a load would read it all.
    const bool sparse = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
                        SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
                        DeviceIoControl(file, FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, &range, sizeof range,
                                        &returned, nullptr) &&
                        returned == 0;
    CloseHandle(file);
    return sparse;
#else
    WriteBytes(path, "");
    std::filesystem::resize_file(path, size);
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && static_cast<std::uint64_t>(status.st_blocks) * 512 < size / 2;
#endif
}
