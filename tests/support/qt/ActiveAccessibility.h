#pragma once

#include <QAccessible>
#include <QString>

#include <vector>

/// Qt's accessibility made active for the scope, as an assistive technology's arrival makes it, with every event
/// sent meanwhile kept here instead of going to a bus.
class TActiveAccessibility {
public:
    /// What an event told.
    struct TEvent {
        QAccessible::Event Type;
        QObject* Object;
        /// The change's offset, or the caret's after it.
        int Offset;
        /// The text inserted or removed.
        QString Text;
    };

    TActiveAccessibility();
    ~TActiveAccessibility();
    TActiveAccessibility(const TActiveAccessibility&) = delete;
    TActiveAccessibility& operator=(const TActiveAccessibility&) = delete;

    /// The events of the types of text changes and caret moves, in the order sent.
    std::vector<TEvent> Events;
};
