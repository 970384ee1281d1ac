#pragma once

#include "platform/AnsiString.h"

#include <QString>

/// ANSI text as a QString, through the code page.
QString AnsiToQString(const String& text);
/// A QString as ANSI text; a character outside the code page becomes '?'.
String QStringToAnsi(const QString& text);
/// The QString with every character outside the code page made '?', as it would be stored.
QString ToCodePage(const QString& text);
