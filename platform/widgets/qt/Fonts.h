#pragma once

class QFont;
class QString;

/// Whether family is in Qt's list of the installed families, under that name in any case; the font configuration's
/// aliases are not looked up.
bool IsInstalledFamily(const QString& family);
/// The application's font, under the name of the installed family that it is drawn in.
QFont SystemFont();
/// The family that the font configuration matches to name when it asks for a fixed-pitch face, or none where that
/// match is not one.
QString FixedPitchFamilyMatching(const QString& name);
