#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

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
