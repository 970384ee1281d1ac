#include "platform/widgets/Memo.h"

#include "platform/CodePage.h"
#include "platform/widgets/AnsiQt.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

// Scintilla's own limit on a document without large-file support is 2 GB; stay well below it.
std::size_t TMemo::Capacity = std::size_t(1) << 30;

namespace {

constexpr int AllMargins = 5;

QFont EditorFont() {
    QFont font(QStringLiteral("Lucida Console"));
    font.setPointSize(8);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
    }
    return font;
}

/// Stops drawing and bookkeeping that a whole-text set does not need, and puts all back when it goes.
class TBulkSet {
public:
    explicit TBulkSet(TMemo& memo)
        : FMemo(memo),
          FEventMask(memo.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)),
          FLayoutCache(memo.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE)) {
        FMemo.setUpdatesEnabled(false);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, static_cast<long>(QsciScintillaBase::SC_CACHE_NONE));
    }
    ~TBulkSet() {
        FMemo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, FLayoutCache);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, FEventMask);
        FMemo.setUpdatesEnabled(true);
    }
    TBulkSet(const TBulkSet&) = delete;
    TBulkSet& operator=(const TBulkSet&) = delete;

private:
    TMemo& FMemo;
    long FEventMask;
    long FLayoutCache;
};

} // namespace

TMemo::TMemo(QWidget* parent) : QsciScintilla(parent) {
    CreateDocument();
    CreateLook();
    CreateKeys();
}

void TMemo::CreateDocument() {
    // No lexer styles this text, so the document keeps no style byte per character.
    auto* document = reinterpret_cast<void*>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    SendScintilla(SCI_SETCODEPAGE, static_cast<long>(SC_CP_UTF8));
    SendScintilla(SCI_SETEOLMODE, static_cast<long>(SC_EOL_CRLF));
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1L);
}

void TMemo::CreateLook() {
    const QFont font = EditorFont();
    const QByteArray family = font.family().toUtf8();
    SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(STYLE_DEFAULT), family.constData());
    SendScintilla(SCI_STYLESETSIZE, static_cast<unsigned long>(STYLE_DEFAULT), static_cast<long>(font.pointSize()));
    SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), QColor(0, 255, 0));
    SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), QColor(0, 0, 0));
    SendScintilla(SCI_STYLECLEARALL);
    SendScintilla(SCI_SETCARETFORE, QColor(0, 255, 0));
    for (int margin = 0; margin < AllMargins; ++margin)
        SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), 0L);
    SendScintilla(SCI_SETWRAPMODE, static_cast<long>(SC_WRAP_NONE));
    SendScintilla(SCI_SETHSCROLLBAR, 1L);
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void TMemo::CreateKeys() {
    // Tab moves the focus on, as in a dialog's edit control, and is never put into the text.
    SendScintilla(SCI_CLEARCMDKEY, static_cast<unsigned long>(SCK_TAB));
    SendScintilla(SCI_CLEARCMDKEY, static_cast<unsigned long>(SCK_TAB | (SCMOD_SHIFT << 16)));
}

std::size_t TMemo::Length() const { return static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)); }

String TMemo::Text() const {
    const std::size_t length = Length();
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return Utf8ToAnsi(std::string_view(bytes, length));
}

bool TMemo::TextEquals(const String& text) const {
    const std::size_t length = Length();
    if (text.size() > length || Utf8LengthOfAnsi(text) != length)
        return false;
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return AnsiEqualsUtf8(text, std::string_view(bytes, length));
}

bool TMemo::SetText(const String& text) {
    // ASCII is its own UTF-8, so most hosts files go in without a converted copy.
    std::string converted;
    std::string_view bytes = std::string_view(text).substr(0, text.find('\0'));
    if (!IsAscii(text)) {
        if (Utf8LengthOfAnsi(text) > Capacity)
            return false;
        converted = AnsiToUtf8(bytes);
        bytes = converted;
    }
    if (bytes.size() > Capacity)
        return false;
    bool taken;
    {
        TBulkSet bulk(*this);
        SendScintilla(SCI_CLEARALL);
        // One byte to spare: a buffer that the text fills exactly is grown to twice its size on insertion.
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes.size() + 1));
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.data());
        taken = SendScintilla(SCI_GETSTATUS) == SC_STATUS_OK;
        if (!taken) {
            // Out of memory half way: an empty editor is better than a part of the text.
            SendScintilla(SCI_SETSTATUS, static_cast<long>(SC_STATUS_OK));
            SendScintilla(SCI_CLEARALL);
        }
        SendScintilla(SCI_SETSAVEPOINT);
        SendScintilla(SCI_GOTOPOS, 0L);
    }
    return taken;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers();
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab);
        event->accept();
        return;
    }
    // Alt with a character belongs to the menu bar, never to the text.
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !event->text().isEmpty()) {
        event->ignore();
        return;
    }
    // What is shown is what a save writes: a character outside the code page becomes '?' as it is typed.
    const QString text = ToCodePage(event->text());
    if (text == event->text()) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    QKeyEvent mapped(event->type(), event->key(), modifiers, event->nativeScanCode(), event->nativeVirtualKey(),
                     event->nativeModifiers(), text, event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QsciScintilla::keyPressEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = ToCodePage(event->commitString());
    if (commit == event->commitString()) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent mapped(event->preeditString(), event->attributes());
    mapped.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QsciScintilla::inputMethodEvent(&mapped);
}

QByteArray TMemo::fromMimeData(const QMimeData* source, bool& rectangular) const {
    const QByteArray utf8 = QsciScintilla::fromMimeData(source, rectangular);
    String text = Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    const std::string back = AnsiToUtf8(text);
    return QByteArray(back.data(), static_cast<qsizetype>(back.size()));
}

void TMemo::focusInEvent(QFocusEvent* event) {
    SendScintilla(SCI_HIDESELECTION, 0L);
    QsciScintilla::focusInEvent(event);
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    // The selection shows only while the editor has the focus.
    SendScintilla(SCI_HIDESELECTION, 1L);
    QsciScintilla::focusOutEvent(event);
}
