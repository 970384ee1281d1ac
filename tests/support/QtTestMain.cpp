// The main of the tests that need widgets: Qt's offscreen platform, so that no display is needed, or the platform
// that PLOMRIK_TEST_QPA_PLATFORM names, for the cases that the suite runs on an X server of their own.
#include "platform/widgets/Application.h"

#include <QByteArray>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("PLOMRIK_TEST_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    testing::InitGoogleTest(&argc, argv);
    TApplication application;
    application.SetTitle("Plomrik");
    return RUN_ALL_TESTS();
}
