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
            FPath = path.string();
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

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}
