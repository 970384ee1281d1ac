#include "platform/widgets/qt/Menus.h"

#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/Menus.h"

#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

QChar FirstLetter(const QString& caption) { return caption.isEmpty() ? QChar() : caption.front().toUpper(); }

/// A key of the standard Russian layout: its X key code (the evdev code plus 8, as X and Wayland give it), the
/// Latin letter that the US layout puts on it, and its Cyrillic letter.
struct TRussianKey {
    quint32 KeyCode;
    char16_t Latin;
    char16_t Cyrillic;
};

constexpr TRussianKey RussianKeys[] = {
    {24, u'Q', u'Й'}, {25, u'W', u'Ц'}, {26, u'E', u'У'}, {27, u'R', u'К'}, {28, u'T', u'Е'},  {29, u'Y', u'Н'},
    {30, u'U', u'Г'}, {31, u'I', u'Ш'}, {32, u'O', u'Щ'}, {33, u'P', u'З'}, {34, u'[', u'Х'},  {35, u']', u'Ъ'},
    {38, u'A', u'Ф'}, {39, u'S', u'Ы'}, {40, u'D', u'В'}, {41, u'F', u'А'}, {42, u'G', u'П'},  {43, u'H', u'Р'},
    {44, u'J', u'О'}, {45, u'K', u'Л'}, {46, u'L', u'Д'}, {47, u';', u'Ж'}, {48, u'\'', u'Э'}, {49, u'`', u'Ё'},
    {52, u'Z', u'Я'}, {53, u'X', u'Ч'}, {54, u'C', u'С'}, {55, u'V', u'М'}, {56, u'B', u'И'},  {57, u'N', u'Т'},
    {58, u'M', u'Ь'}, {59, u',', u'Б'}, {60, u'.', u'Ю'},
};

/// The letter that a key press stands for, also where the platform gives no text while Alt is held.
QChar PressedLetter(const QKeyEvent& event) {
    if (!event.text().isEmpty())
        return event.text().front().toUpper();
    const int key = event.key();
    return key > 0 && key < 0x10000 ? QChar(static_cast<char16_t>(key)).toUpper() : QChar();
}

/// The letter that the standard Russian layout puts on the pressed key, or none: found by the key's code, which
/// names the key whatever the active layout, and where the platform gives none, by the US layout's letter.
QChar RussianLetter(const QKeyEvent& event) {
    const quint32 code = event.nativeScanCode();
    const QChar letter = PressedLetter(event);
    for (const TRussianKey& key : RussianKeys)
        if (code ? key.KeyCode == code : QChar(key.Latin) == letter)
            return QChar(key.Cyrillic);
    return QChar();
}

/// Whether the key press reaches an item whose caption begins with first: its own letter, or the Russian one of
/// the same key, so that Alt+C reaches "Сохранить" with the US layout active, as Alt+С does with the Russian one.
bool ReachesCaption(const QKeyEvent& event, QChar first) {
    if (first.isNull())
        return false;
    return PressedLetter(event) == first || RussianLetter(event) == first;
}

/// Whether the key press stands for a letter or digit at all, in the active layout or the Russian one.
bool PressesLetter(const QKeyEvent& event) {
    return PressedLetter(event).isLetterOrNumber() || !RussianLetter(event).isNull();
}

/// A drop-down where the first letter of an item's caption reaches the item, as on the bar with Alt.
class TPopupMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A menu bar that highlights the item that keyboard mode is on, as the system's menus do: Qt's styles draw a bar's
/// item highlighted only while its drop-down is open, so Alt alone, then Right, moved an invisible cursor.
class TMenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// The width that the items take in the style's own spacing.
    int NaturalWidth() const;
    /// Packs the items closer where they do not fit in the style's spacing, so that a large font keeps them all on
    /// the bar wherever their captions fit, as the system's menus do; the style's spacing otherwise.
    void FitItems();

    bool FTight = false;
};

void TPopupMenu::keyPressEvent(QKeyEvent* event) {
    // Without access keys in the captions, a letter goes to the items that begin with it, as the system's menus do.
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::AltModifier);
    if (modifiers == Qt::NoModifier && PressesLetter(*event)) {
        QList<QAction*> matches;
        for (QAction* action : actions())
            if (action->isVisible() && action->isEnabled() && ReachesCaption(*event, FirstLetter(action->text())))
                matches.append(action);
        if (matches.size() == 1) {
            setActiveAction(matches.front());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QMenu::keyPressEvent(&enter);
            return;
        }
        if (matches.size() > 1) {
            // Several items share the letter: move to the next one without running it.
            const auto current = matches.indexOf(activeAction());
            setActiveAction(matches[(current + 1) % matches.size()]);
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

void TMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenuBar::initStyleOption(option, action);
    // The bar holds the focus only in keyboard mode; its current item is then drawn as an open one is.
    if (hasFocus() && (option->state & QStyle::State_Selected))
        option->state |= QStyle::State_Sunken;
}

void TMenuBar::resizeEvent(QResizeEvent* event) {
    FitItems();
    QMenuBar::resizeEvent(event);
}

void TMenuBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        FitItems();
    QMenuBar::changeEvent(event);
}

int TMenuBar::NaturalWidth() const {
    // Reckoned as Qt's menu bar places its items, in the application's style, whatever this bar's own is now.
    const QStyle* style = QApplication::style();
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, this);
    int width = 2 * (style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this) +
                     style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, this)) +
                spacing;
    for (QAction* action : actions()) {
        QStyleOptionMenuItem option;
        QMenuBar::initStyleOption(&option, action);
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, action->text());
        width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, this).width() + spacing;
    }
    return width;
}

void TMenuBar::FitItems() {
    const bool tight = NaturalWidth() > width();
    if (tight == FTight)
        return;
    FTight = tight;
    // A style sheet of the bar's own: the application's style goes on drawing everything else.
    setStyleSheet(tight ? QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 3px; }")
                        : QString());
}

/// Enters the menu bar's keyboard mode, or leaves it when the bar is in it, as F10 does in the system's menus: by the
/// way Alt pressed and released alone takes: Qt's bar hears the override in the window that holds it, then the release.
void EnterMenuBar(QWidget& window, QWidget& focused) {
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    // Unclaimed, as a shortcut's override starts out.
    override.ignore();
    QApplication::sendEvent(&window, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(&focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&focused, &release);
}

/// Opens the focused control's context menu at its caret, as the Menu key does through the platform.
void OpenContextMenu(QWidget& focused) {
    const QPoint at = focused.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focused.mapToGlobal(at), Qt::NoModifier);
    QApplication::sendEvent(&focused, &menu);
}

} // namespace

/// A menu item on Qt: an action, and the drop-down it opens once the item holds items.
struct TMenuItem::TImpl : QObject {
    explicit TImpl(TMenuItem& item);
    ~TImpl() override;

    TMenuItem& FItem;
    QAction* FAction;
    TPopupMenu* FSubMenu = nullptr;
};

/// The menu bar on Qt: the items on a window's menu bar, and Alt with a caption's first letter heard over it.
struct TMainMenu::TImpl : QObject {
    explicit TImpl(TMainMenu& menu) : FMenu(menu) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

    TMainMenu& FMenu;
    QMainWindow* FWindow = nullptr;
};

TMenuItem::TImpl::TImpl(TMenuItem& item) : FItem(item), FAction(new QAction(this)) {
    connect(FAction, &QAction::triggered, this, [this] { FItem.Click(); });
}

TMenuItem::TImpl::~TImpl() {
    // A drop-down is a window of its own, not a child: it goes with its item.
    delete FAction;
    delete FSubMenu;
}

TMenuItem::TImpl* TMenuItem::CreateImpl(TMenuItem& item) { return new TImpl(item); }

template struct TImplDeleter<TMenuItem::TImpl>;

TMainMenu::TImpl* TMainMenu::CreateImpl(TMainMenu& menu) { return new TImpl(menu); }

template struct TImplDeleter<TMainMenu::TImpl>;

QAction* ActionOf(const TMenuItem& item) { return item.Impl().FAction; }

QMenu* DropDownOf(const TMenuItem& item) { return item.Impl().FSubMenu; }

void TMenuItem::SetCaption(const String& caption) {
    FCaption = caption;
    FImpl->FAction->setText(AnsiToQString(caption));
    if (FImpl->FSubMenu)
        FImpl->FSubMenu->setTitle(FImpl->FAction->text());
}

void TMenuItem::Add(TMenuItem* item) {
    FItems.push_back(item);
    // The drop-down is made with the first item it holds.
    if (!FImpl->FSubMenu) {
        FImpl->FSubMenu = new TPopupMenu(FImpl->FAction->text());
        FImpl->FAction->setMenu(FImpl->FSubMenu);
    }
    FImpl->FSubMenu->addAction(item->FImpl->FAction);
}

void AttachMenu(TMainMenu& menu, QMainWindow& window) {
    TMainMenu::TImpl& impl = menu.Impl();
    impl.FWindow = &window;
    auto* bar = new TMenuBar(&window);
    window.setMenuBar(bar);
    bar->setFont(SystemFont());
    for (TMenuItem* item : menu.Items())
        bar->addAction(ActionOf(*item));
    qApp->installEventFilter(&impl);
}

bool TMainMenu::TImpl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !FWindow || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (widget->window() != FWindow)
        return false;
    if (key->key() == Qt::Key_F10 && !key->isAutoRepeat()) {
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            EnterMenuBar(*FWindow, *widget);
            return true;
        }
        if (modifiers == Qt::ShiftModifier) {
            OpenContextMenu(*widget);
            return true;
        }
    }
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    if (!PressesLetter(*key))
        return false;
    for (TMenuItem* item : FMenu.Items()) {
        QAction* action = ActionOf(*item);
        QMenu* dropDown = DropDownOf(*item);
        if (!ReachesCaption(*key, FirstLetter(action->text())))
            continue;
        if (dropDown) {
            FWindow->menuBar()->setActiveAction(action);
            // Reached by keyboard, a drop-down opens with its first item highlighted, so that Enter runs it.
            if (!dropDown->actions().isEmpty())
                dropDown->setActiveAction(dropDown->actions().front());
        } else
            item->Click();
        return true;
    }
    return false;
}
