#pragma once

class QString;

/// Whether family is in Qt's list of the installed families, under that name in any case; the font configuration's
/// aliases are not looked up.
bool IsInstalledFamily(const QString& family);
