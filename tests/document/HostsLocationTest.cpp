#include "document/HostsLocation.h"
#include "platform/Environment.h"
#include "tests/support/System.h"

#include <gtest/gtest.h>

// The path is spelt for the system it runs on: on Linux every "\\", the drive's own among them, is a "/".
TEST(HostsLocationTest, JoinsTheSystemDriveAsFoundWithTheFixedTail) {
    struct TCase {
        std::vector<String> Environment;
        String Drive;
        String OnLinux;
    } cases[] = {
        {{"PATH=/usr/bin"}, "", ""},
        {{"SystemDrive=D:"}, "D:", "D:"},
        {{"SystemDrive=C:\\"}, "C:\\", "C:/"},
        {{"HOME=/root", "systemdrive=E:"}, "E:", "E:"},
        {{"SystemDriveOld=Z:"}, "", ""},
        {{"SystemDriveOld=Z:", "SYSTEMDRIVE=/mnt/c"}, "/mnt/c", "/mnt/c"},
        {{"SystemDrive= F: "}, " F: ", " F: "},
    };
    for (const auto& c : cases) {
        TScopedOverride environment{EnvironmentInUse(), TEnvironment(c.Environment)};
        SCOPED_TRACE(c.Environment.back());
        EXPECT_EQ(GetSystemDrive(), c.Drive);
        EXPECT_EQ(GetHostsFileName(), OnWindows ? c.Drive + "\\Windows\\System32\\drivers\\etc\\hosts"
                                                : c.OnLinux + "/Windows/System32/drivers/etc/hosts");
    }
}
