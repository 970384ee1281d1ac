#include "tests/support/qt/ActiveAccessibility.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {

TActiveAccessibility* Current = nullptr;

void KeepEvent(QAccessibleEvent* event) {
    if (!Current)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        Current->Events.push_back(
            {event->type(), event->object(), inserted->changePosition(), inserted->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        Current->Events.push_back({event->type(), event->object(), removed->changePosition(), removed->textRemoved()});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        Current->Events.push_back({event->type(), event->object(), updated->changePosition(), updated->textInserted()});
        break;
    }
    case QAccessible::TextCaretMoved:
        Current->Events.push_back(
            {event->type(), event->object(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}});
        break;
    default:
        break;
    }
}

/// Qt's public interface lets a program follow activation, not cause it: the platform's side does.
QPlatformAccessibility* PlatformAccessibility() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

TActiveAccessibility::TActiveAccessibility() {
    Current = this;
    QAccessible::installUpdateHandler(KeepEvent);
    if (QPlatformAccessibility* accessibility = PlatformAccessibility())
        accessibility->setActive(true);
}

TActiveAccessibility::~TActiveAccessibility() {
    if (QPlatformAccessibility* accessibility = PlatformAccessibility())
        accessibility->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    Current = nullptr;
}
