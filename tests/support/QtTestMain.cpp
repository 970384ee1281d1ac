// The main of the tests that need widgets: Qt's offscreen platform, so that no display is needed.
#include "platform/widgets/Application.h"

#include <QByteArray>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TApplication application;
    application.SetTitle("Plomrik");
    return RUN_ALL_TESTS();
}
