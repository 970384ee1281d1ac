#pragma once

#include "platform/AnsiString.h"
#include "platform/Clock.h"
#include "platform/TimeSettings.h"

/// "Файл hosts успешно открыт": a file was loaded into the editor.
const String& MsgFileOpened();
/// "Ошибка отрытия файла!": loading a file failed.
const String& MsgOpenFailed();
/// "Изменения успешно сохранены": the editor's text was written to a file.
const String& MsgChangesSaved();
/// "Ошибка сохранения, проверьте атрибуты файла": writing a file failed.
const String& MsgSaveFailed();
/// "Файл резервной копии hosts успешно открыт": a backup copy was loaded.
const String& MsgBackupOpened();
/// "Резервная копия успешно создана": a backup copy was written.
const String& MsgBackupCreated();

/// "[" + the time in the long time format + "] " + message, with nothing added.
String StatusText(const String& message, TTimeOfDay time, const TLongTimeFormat& format);
/// Makes the time-stamped message the status line, replacing what was there.
void ShowStatus(const String& message);
