#include "tests/support/WidgetDriver.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/qt/Controls.h"
#include "platform/widgets/qt/Form.h"
#include "platform/widgets/qt/Memo.h"
#include "platform/widgets/qt/Menus.h"
#include "platform/widgets/qt/StatusBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

Qt::Key QtKey(TKey key) {
    switch (key) {
    case kBackspace:
        return Qt::Key_Backspace;
    case kTab:
        return Qt::Key_Tab;
    case kReturn:
        return Qt::Key_Return;
    case kKeypadEnter:
        return Qt::Key_Enter;
    case kEscape:
        return Qt::Key_Escape;
    case kPageUp:
        return Qt::Key_PageUp;
    case kPageDown:
        return Qt::Key_PageDown;
    case kEnd:
        return Qt::Key_End;
    case kHome:
        return Qt::Key_Home;
    case kLeft:
        return Qt::Key_Left;
    case kUp:
        return Qt::Key_Up;
    case kRight:
        return Qt::Key_Right;
    case kDown:
        return Qt::Key_Down;
    case kInsert:
        return Qt::Key_Insert;
    case kDelete:
        return Qt::Key_Delete;
    case kPlus:
    case kKeypadPlus:
        return Qt::Key_Plus;
    case kMinus:
        return Qt::Key_Minus;
    case kBracketLeft:
        return Qt::Key_BracketLeft;
    case kBracketRight:
        return Qt::Key_BracketRight;
    }
    // Letters and digits: Qt's codes for them are their upper-case characters.
    return Qt::Key(static_cast<int>(key));
}

Qt::KeyboardModifiers QtModifiers(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

} // namespace

bool ShowAndActivate(TForm& form) {
    form.Show();
    WindowOf(form).activateWindow();
    return QTest::qWaitForWindowActive(&WindowOf(form));
}

bool ShowAlone(TControl& control, int width, int height) {
    QWidget& widget = WidgetOf(control);
    widget.resize(width, height);
    widget.show();
    widget.activateWindow();
    const bool active = QTest::qWaitForWindowActive(&widget);
    widget.setFocus();
    return active;
}

bool HasTheFocus(TControl& control) { return QApplication::focusWidget() == &WidgetOf(control); }

bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition); }

void PressKey(TControl& control, TKey key, TShiftState shift) {
    Qt::KeyboardModifiers modifiers = QtModifiers(shift);
    if (key == kKeypadPlus)
        modifiers |= Qt::KeypadModifier;
    // Qt gives Shift with Tab as a key of its own.
    const Qt::Key qtKey = key == kTab && (shift & ssShift) ? Qt::Key_Backtab : QtKey(key);
    QTest::keyClick(&WidgetOf(control), qtKey, modifiers);
}

void TypeText(TControl& control, std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &WidgetOf(control), Qt::Key(0), QString(character), Qt::NoModifier);
}

void PressLetter(TControl& control, std::string_view utf8Letter, TShiftState shift) {
    const QString letter = QString::fromUtf8(utf8Letter.data(), static_cast<qsizetype>(utf8Letter.size()));
    QTest::sendKeyEvent(QTest::Click, &WidgetOf(control), Qt::Key(letter.toUpper().front().unicode()), letter,
                        QtModifiers(shift));
}

void SelectText(TMemo& memo, long anchor, long caret) {
    EditorOf(memo).SendScintilla(QsciScintillaBase::SCI_SETSEL, anchor, caret);
}

std::vector<std::uint32_t> DrawnPixels(TControl& control) {
    const QImage image = WidgetOf(control).grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
    return pixels;
}

TShownColors ShownColors(TMemo& memo) {
    // Scintilla's colours are red, green and blue with red in the lowest byte, as TColor's.
    auto color = [&](int message) {
        return static_cast<TColor>(EditorOf(memo).SendScintilla(message, QsciScintillaBase::STYLE_DEFAULT) & 0xFFFFFF);
    };
    return {color(QsciScintillaBase::SCI_STYLEGETFORE), color(QsciScintillaBase::SCI_STYLEGETBACK)};
}

void ChooseMenuItem(TMenuItem& item) { ActionOf(item)->trigger(); }

bool MenuOpen() { return QApplication::activePopupWidget() != nullptr; }

TMenuItem* OpenDropDown(TForm& form) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return nullptr;
    for (TComponent* component : form.Components())
        if (auto* item = dynamic_cast<TMenuItem*>(component); item && DropDownOf(*item) == popup)
            return item;
    return nullptr;
}

void PutOnClipboard(std::string_view utf8) {
    QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void PressKeyInDropDown(TForm&, TKey key) {
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, QtKey(key));
}

void TypeInDropDown(TForm&, std::string_view utf8Letter) {
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::sendKeyEvent(QTest::Click, popup, Qt::Key(0),
                            QString::fromUtf8(utf8Letter.data(), static_cast<qsizetype>(utf8Letter.size())),
                            Qt::NoModifier);
}

std::string ShownStatusText(TStatusBar& bar) { return LabelOf(bar)->text().toStdString(); }

std::string ShownCaption(TForm& form) { return WindowOf(form).windowTitle().toStdString(); }

std::optional<TShownMessageBox> FindMessageBox() {
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
            box = candidate;
    if (!box)
        return std::nullopt;
    TShownMessageBox shown;
    shown.Caption = box->windowTitle().toStdString();
    shown.Text = box->text().toStdString();
    shown.Buttons = static_cast<int>(box->buttons().size());
    shown.HasIcon = box->icon() != QMessageBox::NoIcon;
    shown.HasOwner = box->parentWidget() != nullptr;
    shown.DisablesOtherWindows = box->windowModality() != Qt::NonModal || QApplication::activeModalWidget() != nullptr;
    return shown;
}

void CloseMessageBoxes() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            box->close();
}

std::optional<TShownMessageBox> ChooseMenuItemAndCloseBox(TMenuItem& item) {
    // A modal box runs its own loop inside the click: a timer of that loop reads and closes it.
    std::optional<TShownMessageBox> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!shown && (shown = FindMessageBox()))
            CloseMessageBoxes();
    });
    watch.start(5);
    ChooseMenuItem(item);
    if (!shown && (shown = FindMessageBox()))
        CloseMessageBoxes();
    return shown;
}
