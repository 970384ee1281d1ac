#pragma once

#include <cstdint>
#include <string>

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    /// The folder's path (UTF-8, no trailing slash).
    const std::string& Path() const { return FPath; }
    /// The path of a name inside the folder.
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

/// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string ReadBytes(const std::string& path);
/// Makes a file with exactly these bytes; throws std::runtime_error on failure.
void WriteBytes(const std::string& path, const std::string& bytes);
/// Writes bytes over a file at offset, leaving the rest as it is; throws std::runtime_error on failure.
void WriteBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes);
/// Makes an empty file of size bytes that is one hole; false where the file system keeps no holes or the system
/// cannot tell where they are.
bool MakeSparseFile(const std::string& path, std::uint64_t size);
