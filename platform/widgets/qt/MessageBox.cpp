#include "platform/widgets/MessageBox.h"

#include "platform/widgets/qt/AnsiQt.h"

#include <QMessageBox>

void ShowMessageBox(const String& caption, const String& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, AnsiToQString(caption), AnsiToQString(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Shown, not run: exec() would make the box modal to the whole application.
    box->setWindowModality(Qt::NonModal);
    box->show();
}
