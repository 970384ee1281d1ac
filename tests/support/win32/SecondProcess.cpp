#include "tests/support/SecondProcess.h"
#include "tests/support/win32/FileHolder.h"
#include "tests/support/win32/Wide.h"

#include <windows.h>

struct TFileHeldElsewhere::THolder {
    THolder(const std::string& path, DWORD access, DWORD share) : Holder(path, access, share) {}
    TFileHolder Holder;
};

TFileHeldElsewhere::TFileHeldElsewhere(const std::string& path, THolding holding) {
    DWORD access = GENERIC_READ, share = FILE_SHARE_READ;
    switch (holding) {
    case THolding::ReadingSharingReading:
        break;
    case THolding::ReadingSharingReadingAndWriting:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    case THolding::ReadingSharingNothing:
        share = 0;
        break;
    case THolding::WritingSharingReading:
        access = GENERIC_WRITE;
        break;
    case THolding::WritingSharingReadingAndWriting:
        access = GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    case THolding::WritingSharingNothing:
        access = GENERIC_WRITE;
        share = 0;
        break;
    }
    FHolder = std::make_unique<THolder>(path, access, share);
}

TFileHeldElsewhere::~TFileHeldElsewhere() = default;

bool SetWindowsAttributes(const std::string& path, std::uint32_t attributes) {
    return SetFileAttributesW(Wide(path).c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
}

std::uint32_t WindowsAttributesOf(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes;
}
