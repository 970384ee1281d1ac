#pragma once

#include "platform/widgets/Dialogs.h"

#include <QStringList>

/// The name filters of a "name|pattern|..." filter in Qt's form, each pattern "*.*" widened to "*".
QStringList QtNameFilters(const String& filter);
/// The patterns of a "name|pattern|..." filter's first entry as Qt matches them.
QStringList QtPatterns(const String& filter);
