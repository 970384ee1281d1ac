// The bare side of the start measurement: a Qt program with a main window and a label, built on its own so that
// nothing of the editor's libraries is loaded with it.
#include "bench/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    ReportFirstFrame(std::atoi(argv[1]));
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Plomrik")));
    window.resize(570, 459);
    window.show();
    return qt.exec();
}
