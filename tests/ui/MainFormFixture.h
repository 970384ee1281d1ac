#pragma once

#include "platform/Environment.h"
#include "tests/support/FixedTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetDriver.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

/// A system drive in a temporary folder, and the main window created over it, with the time fixed at 9:05:07.
class TMainFormFixture : public testing::Test {
protected:
    void TearDown() override {
        delete MainForm;
        MainForm = nullptr;
    }

    std::string HostsFile() const { return Drive.Path() + "/Windows/System32/drivers/etc/hosts"; }

    void WriteHosts(const std::string& bytes) const {
        std::filesystem::create_directories(Drive.Path() + "/Windows/System32/drivers/etc");
        WriteBytes(HostsFile(), bytes);
    }

    TMainForm& CreateWindow() {
        MainForm = new TMainForm(nullptr);
        return *MainForm;
    }

    TMainForm& ShowWindow() {
        TMainForm& form = CreateWindow();
        EXPECT_TRUE(ShowAndActivate(form));
        return form;
    }

    static String Stamped(const String& message) { return "[9:05:07] " + message; }

    TFixedTime Time;
    TTempDir Drive;
    // The program's environment stays as it was at the start for the whole run; so does the test's.
    TScopedOverride<TEnvironment> Environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + Drive.Path()})};
};

class MainFormTest : public TMainFormFixture {};

/// A text of count lines, each ending in CR LF.
inline String Lines(int count) {
    String text;
    for (int i = 0; i < count; ++i)
        text += "10.0.0." + std::to_string(i % 250) + " host" + std::to_string(i) + "\r\n";
    return text;
}
