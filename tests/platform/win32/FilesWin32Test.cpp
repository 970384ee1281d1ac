// What only the Windows file services have: the names that the system itself forbids.
#include "platform/Exception.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

const std::string NewBytes = "# longer than before\r\n127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";

TEST(FileNameTest, ANameWithACharacterThatWindowsForbidsFailsAsTheSystemMakesItFail) {
    TTempDir dir;
    for (const char forbidden : {'<', '>', '|', '"', '?', '*'}) {
        const std::string path = dir.File(std::string("a") + forbidden + "b");
        SCOPED_TRACE(path);
        try {
            WriteWholeFile(path, NewBytes);
            ADD_FAILURE() << "saved";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Code(), ERROR_INVALID_NAME);
        }
        try {
            ReadFileText(path, 1 << 20);
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.Code(), ERROR_INVALID_NAME);
        }
    }
}

} // namespace
