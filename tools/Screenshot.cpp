// Draws the main window over the sample drive on the offscreen platform and saves it as a PNG.
#include "platform/Environment.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/qt/Form.h"
#include "ui/Main.h"

#include <QMainWindow>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plomrik-screenshot SAMPLE-HOSTS OUTPUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path drive = std::filesystem::temp_directory_path() / "plomrik-screenshot-drive";
    std::filesystem::create_directories(drive / "Windows/System32/drivers/etc");
    std::filesystem::copy_file(argv[1], drive / "Windows/System32/drivers/etc/hosts",
                               std::filesystem::copy_options::overwrite_existing);
    TApplication application;
    application.SetTitle("Plomrik");
    {
        TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + drive.string()})};
        application.CreateForm(MainForm);
    }
    MainForm->Show();
    if (!QTest::qWaitForWindowExposed(&WindowOf(*MainForm)))
        return 1;
    QTest::qWait(100);
    const bool saved = WindowOf(*MainForm).grab().save(argv[2], "PNG");
    std::filesystem::remove_all(drive);
    return saved ? 0 : 1;
}
