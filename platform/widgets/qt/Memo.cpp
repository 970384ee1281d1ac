#include "platform/widgets/qt/Memo.h"

#include "platform/CodePage.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Controls.h"
#include "platform/widgets/qt/Fonts.h"
#include "platform/widgets/qt/MemoAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

/// Scintilla's interface to a document built apart from every view, as SCI_CREATELOADER hands it out, which the
/// library's headers do not ship. It is declared here as the library declares it, name and all: the object is of
/// the library's class, which derives from this one, and only the same class lets a call through it be checked.
class ILoader {
public:
    /// Drops the caller's reference; the document goes with the last.
    virtual int Release() = 0;
    /// Adds length bytes at the end: a status of SC_STATUS_*.
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    /// The document itself, which the caller now holds one reference to.
    virtual void* ConvertToDocument() = 0;
};

namespace {

constexpr int AllMargins = 5;

// A whole text set at once still goes into the document in pieces, each converted on its own when it needs it.
constexpr std::size_t SetPiece = std::size_t(1) << 20;

/// A key of the edit control and the Scintilla command it runs.
struct TEditKey {
    int Key;
    int Modifiers;
    int Command;
};

using B = QsciScintillaBase;
constexpr int Shift = B::SCMOD_SHIFT, Ctrl = B::SCMOD_CTRL, Alt = B::SCMOD_ALT;

/// The editor's own commands, which Scintilla's undo, many levels deep, would not give: the edit control's undo,
/// and Ctrl+Y's undo of an undo.
constexpr int EditUndo = -1, EditRedo = -2;

// Every key that a plain multi-line edit control gives a meaning; any other key leaves the text alone.
constexpr TEditKey EditKeys[] = {
    {B::SCK_LEFT, 0, B::SCI_CHARLEFT},
    {B::SCK_LEFT, Shift, B::SCI_CHARLEFTEXTEND},
    {B::SCK_LEFT, Ctrl, B::SCI_WORDLEFT},
    {B::SCK_LEFT, Ctrl | Shift, B::SCI_WORDLEFTEXTEND},
    {B::SCK_RIGHT, 0, B::SCI_CHARRIGHT},
    {B::SCK_RIGHT, Shift, B::SCI_CHARRIGHTEXTEND},
    {B::SCK_RIGHT, Ctrl, B::SCI_WORDRIGHT},
    {B::SCK_RIGHT, Ctrl | Shift, B::SCI_WORDRIGHTEXTEND},
    {B::SCK_UP, 0, B::SCI_LINEUP},
    {B::SCK_UP, Shift, B::SCI_LINEUPEXTEND},
    {B::SCK_DOWN, 0, B::SCI_LINEDOWN},
    {B::SCK_DOWN, Shift, B::SCI_LINEDOWNEXTEND},
    // Home goes to the start of the line, not to its first non-blank character.
    {B::SCK_HOME, 0, B::SCI_HOME},
    {B::SCK_HOME, Shift, B::SCI_HOMEEXTEND},
    {B::SCK_HOME, Ctrl, B::SCI_DOCUMENTSTART},
    {B::SCK_HOME, Ctrl | Shift, B::SCI_DOCUMENTSTARTEXTEND},
    {B::SCK_END, 0, B::SCI_LINEEND},
    {B::SCK_END, Shift, B::SCI_LINEENDEXTEND},
    {B::SCK_END, Ctrl, B::SCI_DOCUMENTEND},
    {B::SCK_END, Ctrl | Shift, B::SCI_DOCUMENTENDEXTEND},
    {B::SCK_PRIOR, 0, B::SCI_PAGEUP},
    {B::SCK_PRIOR, Shift, B::SCI_PAGEUPEXTEND},
    {B::SCK_NEXT, 0, B::SCI_PAGEDOWN},
    {B::SCK_NEXT, Shift, B::SCI_PAGEDOWNEXTEND},
    {B::SCK_DELETE, 0, B::SCI_CLEAR},
    {B::SCK_DELETE, Ctrl, B::SCI_DELLINERIGHT},
    {B::SCK_DELETE, Shift, B::SCI_CUT},
    {B::SCK_BACK, 0, B::SCI_DELETEBACK},
    {B::SCK_BACK, Shift, B::SCI_DELETEBACK},
    {B::SCK_BACK, Ctrl, B::SCI_DELWORDLEFT},
    {B::SCK_BACK, Alt, EditUndo},
    {B::SCK_INSERT, Ctrl, B::SCI_COPY},
    {B::SCK_INSERT, Shift, B::SCI_PASTE},
    {'Z', Ctrl, EditUndo},
    {'Y', Ctrl, EditRedo},
    {'X', Ctrl, B::SCI_CUT},
    {'C', Ctrl, B::SCI_COPY},
    {'V', Ctrl, B::SCI_PASTE},
    {'A', Ctrl, B::SCI_SELECTALL},
    {B::SCK_RETURN, 0, B::SCI_NEWLINE},
    {B::SCK_RETURN, Shift, B::SCI_NEWLINE},
    {B::SCK_RETURN, Ctrl, B::SCI_NEWLINE},
};

/// The command of a key of the table, or 0; the key and its modifiers as Scintilla tells them.
int EditCommandOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    const int modifiers = (held & Qt::ShiftModifier ? Shift : 0) | (held & Qt::ControlModifier ? Ctrl : 0) |
                          (held & Qt::AltModifier ? Alt : 0) | (held & Qt::MetaModifier ? B::SCMOD_META : 0);
    const int key = event.key() == Qt::Key_Backspace ? int(B::SCK_BACK) : event.key();
    for (const TEditKey& editKey : EditKeys)
        if (editKey.Key == key && editKey.Modifiers == modifiers)
            return editKey.Command;
    return 0;
}

/// The mouse event without Ctrl and Alt, with which Scintilla would start a rectangular or multiple selection.
QMouseEvent WithoutCtrlAlt(const QMouseEvent& event) {
    return QMouseEvent(event.type(), event.position(), event.scenePosition(), event.globalPosition(), event.button(),
                       event.buttons(), event.modifiers() & ~(Qt::ControlModifier | Qt::AltModifier),
                       event.pointingDevice());
}

/// The family of the editor's face: "Lucida Console" where it is installed as a fixed-pitch face, else the
/// system's fixed-pitch one. Found once a run, and Scintilla, which looks a font up by its family name alone, gets
/// the family actually found. Matching a family that is not installed costs several sorts of the font list, and
/// asking whether it is installed first costs none. The system's face is often named by a font configuration's alias
/// such as "monospace", which no face carries: the configuration's own match for it costs one look through the font
/// list, where Qt would load the face at the system's size and sort the whole list.
const QString& EditorFamily() {
    static const QString family = [] {
        const QString lucida = QStringLiteral("Lucida Console");
        if (IsInstalledFamily(lucida)) {
            QFont font(lucida);
            font.setStyleHint(QFont::TypeWriter);
            if (QFontInfo(font).fixedPitch())
                return QFontInfo(font).family();
        }
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        const QString matched = FixedPitchFamilyMatching(font.family());
        if (!matched.isEmpty())
            return matched;
        font.setStyleHint(QFont::TypeWriter);
        return QFontInfo(font).family();
    }();
    return family;
}

/// Stops drawing and the view's bookkeeping that a whole-text set does not need, and puts all back when it goes.
class TBulkSet {
public:
    explicit TBulkSet(TMemoEditor& memo)
        : FMemo(memo),
          FEventMask(memo.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)),
          FLayoutCache(memo.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE)) {
        FMemo.setUpdatesEnabled(false);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, static_cast<long>(QsciScintillaBase::SC_CACHE_NONE));
    }
    ~TBulkSet() {
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, FLayoutCache);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, FEventMask);
        FMemo.setUpdatesEnabled(true);
    }
    TBulkSet(const TBulkSet&) = delete;
    TBulkSet& operator=(const TBulkSet&) = delete;

private:
    TMemoEditor& FMemo;
    long FEventMask;
    long FLayoutCache;
};

/// Whether size bytes can be had now; the room is given back at once.
bool RoomFor(std::size_t size) {
    // Through a volatile pointer, as a compiler may drop an allocation that is freed unused.
    void* volatile room = std::malloc(size);
    const bool had = room != nullptr;
    std::free(room);
    return had;
}

/// The room that the first keystroke into a document of size bytes takes: the gap buffer grows by up to a third
/// and holds the old and the new buffer while it copies. Without it, that keystroke would fail inside Qt's event
/// dispatch, where an exhausted memory cannot be caught.
std::size_t RoomToEdit(std::size_t size) { return size + size / 3; }

/// The room a document of length bytes is made with. A buffer that the text fills up to its last byte is grown and
/// copied whole by the first key typed into it, a pause of a large part of a second at a million lines; with 1 MB
/// more the first keys cost what the next ones do. Only typing and pastes take from that room, a megabyte is more
/// than a session types, and the document is cleared whole as it is made: a share of the text's size would be
/// memory held for nothing, 10 MB at five million lines. The spare room stays within the capacity, which the length
/// already is.
std::size_t RoomWithSpare(std::size_t length) {
    const std::size_t spare = std::size_t(1) << 20;
    return std::max(length + 1, std::min(length + spare, TMemo::Capacity + 1));
}

} // namespace

TMemoEditor::TMemoEditor(QWidget* parent) : QsciScintillaBase(parent) {
    CreateAccessibility();
    // The look first: a new document makes Scintilla lay out its view, which loads the fonts of its styles.
    CreateLook();
    CreateDocument();
    CreateKeys();
    CreateMouse();
    CreateEditTracking();
}

void TMemoEditor::CreateAccessibility() { new TMemoAccessibility(*this); }

void TMemoEditor::CreateDocument() {
    // No lexer styles this text, so the document keeps no style byte per character.
    auto* document = reinterpret_cast<void*>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    ApplyDocumentModes();
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1L);
}

void TMemoEditor::ApplyDocumentModes() {
    // The editor keeps its one change to undo itself; Scintilla's history would hold every change of the run.
    SendScintilla(SCI_SETCODEPAGE, static_cast<long>(SC_CP_UTF8));
    SendScintilla(SCI_SETEOLMODE, static_cast<long>(SC_EOL_CRLF));
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void TMemoEditor::CreateLook() {
    const QByteArray family = EditorFamily().toUtf8();
    SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(STYLE_DEFAULT), family.constData());
    SendScintilla(SCI_STYLESETSIZE, static_cast<unsigned long>(STYLE_DEFAULT), 8L);
    SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), QColor(0, 255, 0));
    SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), QColor(0, 0, 0));
    SendScintilla(SCI_STYLECLEARALL);
    SendScintilla(SCI_SETCARETFORE, QColor(0, 255, 0));
    // A selection in the palette's colours, as in the other text fields of the desktop.
    const QPalette palette = QApplication::palette();
    SendScintilla(SCI_SETSELFORE, 1UL, palette.color(QPalette::HighlightedText));
    SendScintilla(SCI_SETSELBACK, 1UL, palette.color(QPalette::Highlight));
    for (int margin = 0; margin < AllMargins; ++margin)
        SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), 0L);
    SendScintilla(SCI_SETWRAPMODE, static_cast<long>(SC_WRAP_NONE));
    // Every key repaints the lines in view; kept laid out, only the line that changed is laid out again, which
    // halves what a key costs.
    SendScintilla(SCI_SETLAYOUTCACHE, static_cast<long>(SC_CACHE_PAGE));
    SendScintilla(SCI_SETHSCROLLBAR, 1L);
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void TMemoEditor::CreateKeys() {
    // Scintilla's own map would cut, swap, duplicate and recase lines on a stray key; only the edit control's stay.
    // Tab is not among them: it moves the focus on, as in a dialog's edit control.
    SendScintilla(SCI_CLEARALLCMDKEYS);
    for (const TEditKey& key : EditKeys)
        if (key.Command > 0)
            SendScintilla(SCI_ASSIGNCMDKEY, static_cast<unsigned long>(key.Key | (key.Modifiers << 16)),
                          static_cast<long>(key.Command));
}

void TMemoEditor::CreateMouse() {
    // Text moves in only by typing and pasting: no drops, neither of a dragged selection nor from elsewhere.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // A press does not grab the pointer: Qt delivers the drag's moves to the view that the press went to.
    SendScintilla(SCI_SETMOUSEDOWNCAPTURES, 0L);
}

void TMemoEditor::CreateEditTracking() {
    // Told before each change, with the length still that of the text it changes; these two kinds reach no
    // accessibility event of the base class, which only the changes themselves do.
    SendScintilla(SCI_SETMODEVENTMASK, SendScintilla(SCI_GETMODEVENTMASK) | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
                NoteModification(position, type, text, length);
            });
}

void TMemoEditor::NoteModification(int position, int type, const char* text, int length) {
    if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) || length <= 0)
        return;
    // The insertion before this change is in the document by now.
    const bool ascii = IsAsciiText();
    if ((type & SC_MOD_BEFOREINSERT) && ascii) {
        if (text)
            FAscii = IsAscii(std::string_view(text, static_cast<std::size_t>(length)));
        else
            FUnchecked = {position, length, static_cast<long>(Length())};
    }
    // An undo keeps its change itself; a composition's tentative text, and Scintilla's undo that takes it out, are
    // no change of the user's.
    if (FUndoing || FComposing || (type & SC_PERFORMED_UNDO))
        return;
    FUndone = false;
    if (type & SC_MOD_BEFOREDELETE)
        NoteRemoval(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
    else
        NoteInsertion(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
}

void TMemoEditor::BeginStep() {
    FUndo = TUndoStep();
    FUndoneRemovedWhole = FRemovedWhole;
}

void TMemoEditor::NoteRemoval(std::size_t position, std::size_t length) {
    // As in the edit control: a removal next to the last one, with nothing put in since, joins it on its side (the
    // Delete key's run to the right, Backspace's to the left); any other starts a change of its own.
    const bool follows = FUndo.Inserted == 0 && !FUndo.Removed.empty();
    const bool right = follows && position == FUndo.Position;
    const bool left = follows && !right && position + length == FUndo.Position;
    const bool whole = position == 0 && length == Length();
    if (!right && !left)
        BeginStep();
    // Told before the removal: the bytes are still there.
    const auto* bytes = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(length)));
    try {
        if (right)
            FUndo.Removed.append(bytes, length);
        else
            FUndo.Removed.insert(0, bytes, length);
        FUndo.Position = position;
    } catch (const std::bad_alloc&) {
        // No room to keep what goes: there is nothing to undo, as after a whole-text set.
        BeginStep();
    }
    FRemovedWhole = FRemovedWhole || whole;
}

void TMemoEditor::NoteInsertion(std::size_t position, std::size_t length) {
    // An insertion where the change removed, or next to what it put in, is part of it: the replacement of a
    // selection and the typing that follows it are one change.
    if (!FUndo.Empty() &&
        (position == FUndo.Position || (FUndo.Inserted != 0 && position == FUndo.Position + FUndo.Inserted))) {
        FUndo.Inserted += length;
        return;
    }
    BeginStep();
    FUndo.Position = position;
    FUndo.Inserted = length;
}

bool TMemoEditor::CanUndo() const { return !FUndo.Empty(); }

void TMemoEditor::Undo() {
    FUndone = true;
    if (FUndo.Empty())
        return;
    const std::size_t position = FUndo.Position;
    const std::size_t inserted = FUndo.Inserted;
    try {
        const auto* bytes = reinterpret_cast<const char*>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(inserted)));
        TUndoStep undone{position, std::string(bytes, inserted), FUndo.Removed.size()};
        FUndoing = true;
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position), static_cast<long>(position + inserted));
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(FUndo.Removed.size()), FUndo.Removed.data());
        FUndoing = false;
        FUndo = std::move(undone);
    } catch (const std::bad_alloc&) {
        FUndoing = false;
        return;
    }
    // The two texts trade places: the one undone is what the next undo gives.
    std::swap(FRemovedWhole, FUndoneRemovedWhole);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(position), static_cast<long>(position + FUndo.Inserted));
}

void TMemoEditor::Redo() {
    if (FUndone)
        Undo();
    FUndone = false;
}

bool TMemoEditor::IsAsciiText() const {
    if (FUnchecked.Before >= 0) {
        const TUnchecked unchecked = std::exchange(FUnchecked, TUnchecked{});
        if (static_cast<long>(Length()) == unchecked.Before + unchecked.Length) {
            const auto* bytes = reinterpret_cast<const char*>(
                SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(unchecked.Position), unchecked.Length));
            FAscii = bytes && IsAscii(std::string_view(bytes, static_cast<std::size_t>(unchecked.Length)));
        }
    }
    return FAscii;
}

void TMemoEditor::SetAsciiText(bool ascii) {
    FUnchecked = TUnchecked{};
    FAscii = ascii;
}

std::size_t TMemoEditor::Length() const { return static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)); }

bool TMemoEditor::TakeDocument(void* document) {
    TBulkSet bulk(*this);
    // Scintilla tells no change when it takes another document.
    const TWholeTextReplacement replacement(*this);
    void* const old = SendScintillaPtrResult(SCI_GETDOCPOINTER);
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, old);
    SendScintilla(SCI_SETSTATUS, static_cast<long>(SC_STATUS_OK));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    // The view lays the new document out as it takes it, and memory can run out there too: the old one comes back.
    if (SendScintilla(SCI_GETSTATUS) != SC_STATUS_OK) {
        SendScintilla(SCI_SETSTATUS, static_cast<long>(SC_STATUS_OK));
        SendScintilla(SCI_SETDOCPOINTER, 0UL, old);
        SendScintilla(SCI_RELEASEDOCUMENT, 0UL, old);
        return false;
    }
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, old);
    FCharacters.Clear();
    ApplyDocumentModes();
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0L);
    FUndo = TUndoStep();
    FRemovedWhole = FUndoneRemovedWhole = FUndone = false;
    replacement.Send();
    return true;
}

QMenu* TMemoEditor::CreateEditMenu() {
    auto* menu = new QMenu(this);
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const bool selected = start != end;
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    auto add = [&](std::u8string_view caption, bool enabled, int command) {
        QAction* action = menu->addAction(AnsiToQString(AnsiText(caption)), this, [this, command] {
            if (command == EditUndo)
                Undo();
            else
                SendScintilla(static_cast<unsigned int>(command));
        });
        action->setEnabled(enabled);
    };
    add(u8"Отменить", CanUndo(), EditUndo);
    menu->addSeparator();
    add(u8"Вырезать", selected, SCI_CUT);
    add(u8"Копировать", selected, SCI_COPY);
    add(u8"Вставить", clipboard && clipboard->hasText(), SCI_PASTE);
    // Enabled only with a selection, which it removes.
    add(u8"Удалить", selected, SCI_CLEAR);
    menu->addSeparator();
    add(u8"Выделить все", start != 0 || end != static_cast<long>(Length()), SCI_SELECTALL);
    return menu;
}

void TMemoEditor::contextMenuEvent(QContextMenuEvent* event) {
    // The edit control's own menu, in the program's language whatever the locale; no redo, no zoom.
    QMenu* menu = CreateEditMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TMemoEditor::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers();
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab);
        event->accept();
        return;
    }
    // Scintilla's own undo would keep every change; the edit control keeps one.
    if (const int command = EditCommandOf(*event); command == EditUndo || command == EditRedo) {
        command == EditUndo ? Undo() : Redo();
        event->accept();
        return;
    }
    const bool printable = !event->text().isEmpty() && event->text().front().isPrint();
    // Alt with a character belongs to the menu bar, never to the text; Alt+Backspace is the edit control's undo.
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && printable) {
        event->ignore();
        return;
    }
    // Ctrl without Alt types nothing; Ctrl with Alt is AltGr, which does.
    const bool typesNothing = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    // What is shown is what a save writes: a character outside the code page becomes '?' as it is typed.
    const QString text = typesNothing ? QString() : ToCodePage(event->text());
    if (text == event->text()) {
        QsciScintillaBase::keyPressEvent(event);
        return;
    }
    QKeyEvent mapped(event->type(), event->key(), modifiers, event->nativeScanCode(), event->nativeVirtualKey(),
                     event->nativeModifiers(), text, event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QsciScintillaBase::keyPressEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

void TMemoEditor::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = ToCodePage(event->commitString());
    // Scintilla shows the text being composed in the document and takes it out again through its own undo history,
    // which is kept for that while a composition lasts; the tentative text is no change of the user's.
    const bool composing = event->commitString().isEmpty() && !event->preeditString().isEmpty();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    FComposing = composing;
    if (commit == event->commitString()) {
        QsciScintillaBase::inputMethodEvent(event);
    } else {
        QInputMethodEvent mapped(event->preeditString(), event->attributes());
        mapped.setCommitString(commit, event->replacementStart(), event->replacementLength());
        QsciScintillaBase::inputMethodEvent(&mapped);
    }
    FComposing = false;
    if (!composing) {
        SendScintilla(SCI_EMPTYUNDOBUFFER);
        SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    }
}

QByteArray TMemoEditor::fromMimeData(const QMimeData* source, bool& rectangular) const {
    const QByteArray utf8 = QsciScintillaBase::fromMimeData(source, rectangular);
    // A rectangular block from another Scintilla would be pasted as a block; here it is plain text.
    rectangular = false;
    String text = Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    const std::string back = AnsiToUtf8(text);
    return QByteArray(back.data(), static_cast<qsizetype>(back.size()));
}

void TMemoEditor::focusInEvent(QFocusEvent* event) {
    SendScintilla(SCI_HIDESELECTION, 0L);
    QsciScintillaBase::focusInEvent(event);
}

void TMemoEditor::focusOutEvent(QFocusEvent* event) {
    // The selection shows only while the editor has the focus.
    SendScintilla(SCI_HIDESELECTION, 1L);
    QsciScintillaBase::focusOutEvent(event);
}

void TMemoEditor::mousePressEvent(QMouseEvent* event) {
    // The middle button pastes nothing.
    if (event->button() == Qt::MiddleButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // A press inside the selection puts the caret there, as in an edit control, so that no drag of it begins.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) &&
        SendScintilla(SCI_GETSELECTIONEMPTY) == 0) {
        const QPoint point = event->position().toPoint();
        const long position =
            SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()), static_cast<long>(point.y()));
        if (position >= SendScintilla(SCI_GETSELECTIONSTART) && position <= SendScintilla(SCI_GETSELECTIONEND))
            SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    }
    QMouseEvent plain = WithoutCtrlAlt(*event);
    QsciScintillaBase::mousePressEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void TMemoEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    QMouseEvent plain = WithoutCtrlAlt(*event);
    QsciScintillaBase::mouseDoubleClickEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void TMemoEditor::mouseMoveEvent(QMouseEvent* event) {
    QMouseEvent plain = WithoutCtrlAlt(*event);
    QsciScintillaBase::mouseMoveEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void TMemoEditor::wheelEvent(QWheelEvent* event) {
    // Ctrl with the wheel scrolls as the wheel alone does; the text never zooms.
    QsciScintillaBase::wheelEvent(event);
}

void TMemoEditor::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }

void TMemoEditor::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }

void TMemoEditor::dropEvent(QDropEvent* event) { event->ignore(); }

/// The editor's state on Qt: its widget, which keeps the state of its own.
struct TMemo::TImpl final : TMemoEditor {
    using TMemoEditor::TMemoEditor;
};

template struct TImplDeleter<TMemo::TImpl>;

TMemoEditor& EditorOf(const TMemo& memo) { return memo.Impl(); }

TMemo::TImpl* TMemo::CreateImpl(TComponent* owner) { return new TImpl(ParentWidgetFor(owner)); }

void* TMemo::Handle() const { return static_cast<QWidget*>(FImpl.get()); }

String TMemo::Text() const {
    const std::size_t length = FImpl->Length();
    const auto* bytes =
        static_cast<const char*>(FImpl->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return Utf8ToAnsi(std::string_view(bytes, length));
}

std::string_view TMemo::TextBytes(String& storage) const {
    const std::size_t length = FImpl->Length();
    const std::string_view bytes(
        static_cast<const char*>(FImpl->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER)), length);
    // ASCII is its own ANSI.
    if (FImpl->IsAsciiText() || IsAscii(bytes))
        return bytes;
    storage = Utf8ToAnsi(bytes);
    return storage;
}

bool TMemo::WholeTextRemovedSinceSet() const { return FImpl->FRemovedWhole; }

bool TMemo::SetText(const String& text) {
    const std::string_view ansi = std::string_view(text).substr(0, text.find('\0'));
    try {
        // ASCII is its own UTF-8; any other text is measured first, so that the document gets its size at once.
        const auto newText = NewText(IsAscii(ansi) ? ansi.size() : Utf8LengthOfAnsi(ansi));
        for (std::size_t done = 0; done < ansi.size(); done += SetPiece)
            if (!newText->Append(ansi.substr(done, SetPiece)))
                return false;
        return newText->Commit();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

/// A document that Scintilla builds apart from every view, filled and then handed over whole.
struct TMemo::TNewText::TState {
    explicit TState(TMemoEditor& memo) : Memo(memo) {}

    TMemoEditor& Memo;
    /// The document being built; null once it failed or went to the view.
    ILoader* Loader = nullptr;
    std::size_t Appended = 0;
    std::string Converted;
    bool Ascii = true;

    ~TState() {
        if (Loader)
            Loader->Release();
    }
    void Fail() { std::exchange(Loader, nullptr)->Release(); }
};

std::unique_ptr<TMemo::TNewText> TMemo::NewText(std::size_t length) {
    auto state = std::make_unique<TNewText::TState>(*FImpl);
    // Each UTF-8 character is at least as long as the ANSI one, so a longer text would be refused anyway. Its full
    // size at once, with room to spare for the typing that follows; memory that runs out here is reported as a
    // null loader.
    if (length <= Capacity)
        state->Loader = reinterpret_cast<ILoader*>(
            FImpl->SendScintilla(QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(RoomWithSpare(length)),
                                 static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
    return std::unique_ptr<TNewText>(new TNewText(std::move(state)));
}

TMemo::TNewText::TNewText(std::unique_ptr<TState> state) : FState(std::move(state)) {}

TMemo::TNewText::~TNewText() = default;

bool TMemo::TNewText::Append(std::string_view ansi) {
    TState& state = *FState;
    if (!state.Loader)
        return false;
    try {
        std::string_view bytes = ansi;
        if (!IsAscii(ansi)) {
            state.Ascii = false;
            state.Converted = AnsiToUtf8(ansi);
            bytes = state.Converted;
        }
        // The document reports exhausted memory as its status, not by throwing.
        if (state.Appended <= TMemo::Capacity && bytes.size() <= TMemo::Capacity - state.Appended &&
            (bytes.empty() || state.Loader->AddData(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())) ==
                                  QsciScintillaBase::SC_STATUS_OK)) {
            state.Appended += bytes.size();
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    state.Fail();
    return false;
}

bool TMemo::TNewText::Commit() {
    TState& state = *FState;
    if (!state.Loader || !RoomFor(RoomToEdit(state.Appended)))
        return false;
    void* const document = state.Loader->ConvertToDocument();
    state.Loader = nullptr;
    if (!state.Memo.TakeDocument(document))
        return false;
    state.Memo.SetAsciiText(state.Ascii);
    return true;
}
