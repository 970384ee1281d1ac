// The floor of the start measurement: a Qt program built of the main window's parts and nothing else, a menu bar
// with the three items, a status bar and a Scintilla editor in the editor's font and colours, built on its own so
// that nothing of the program's own code is loaded with it.
#include "bench/FirstFrame.h"

#include <QApplication>
#include <QColor>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <Qsci/qsciscintillabase.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    ReportFirstFrame(std::atoi(argv[1]));
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plomrik"));
    window.menuBar()->addAction(QStringLiteral("Сохранить"));
    QMenu* copies = window.menuBar()->addMenu(QStringLiteral("Резервирование"));
    copies->addAction(QStringLiteral("Открыть копию"));
    copies->addAction(QStringLiteral("Сохранить копию"));
    window.menuBar()->addAction(QStringLiteral("О программе..."));
    using B = QsciScintillaBase;
    auto* editor = new B(&window);
    const QByteArray family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toUtf8();
    editor->SendScintilla(B::SCI_STYLESETFONT, static_cast<unsigned long>(B::STYLE_DEFAULT), family.constData());
    editor->SendScintilla(B::SCI_STYLESETSIZE, static_cast<unsigned long>(B::STYLE_DEFAULT), 8L);
    editor->SendScintilla(B::SCI_STYLESETFORE, static_cast<unsigned long>(B::STYLE_DEFAULT), QColor(0, 255, 0));
    editor->SendScintilla(B::SCI_STYLESETBACK, static_cast<unsigned long>(B::STYLE_DEFAULT), QColor(0, 0, 0));
    editor->SendScintilla(B::SCI_STYLECLEARALL);
    for (int margin = 0; margin < 5; ++margin)
        editor->SendScintilla(B::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), 0L);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    window.setCentralWidget(editor);
    window.statusBar()->showMessage(QStringLiteral(" "));
    window.resize(570, 459);
    window.show();
    return qt.exec();
}
