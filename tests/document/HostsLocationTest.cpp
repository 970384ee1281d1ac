#include "document/HostsLocation.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

TEST(HostsLocationTest, JoinsTheSystemDriveAsFoundWithTheFixedTail) {
    struct TCase {
        std::vector<String> Environment;
        String Drive;
    } cases[] = {
        {{"PATH=/usr/bin"}, ""},        {{"SystemDrive=D:"}, "D:"},
        {{"SystemDrive=C:\\"}, "C:\\"}, {{"HOME=/root", "systemdrive=E:"}, "E:"},
        {{"SystemDriveOld=Z:"}, ""},    {{"SystemDriveOld=Z:", "SYSTEMDRIVE=/mnt/c"}, "/mnt/c"},
        {{"SystemDrive= F: "}, " F: "},
    };
    for (const auto& c : cases) {
        TScopedEnvironment environment{TEnvironment(c.Environment)};
        SCOPED_TRACE(c.Environment.back());
        EXPECT_EQ(GetSystemDrive(), c.Drive);
        EXPECT_EQ(GetHostsFileName(), c.Drive + "\\Windows\\System32\\drivers\\etc\\hosts");
    }
}
