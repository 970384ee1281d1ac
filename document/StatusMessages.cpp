#include "document/StatusMessages.h"

#include "document/DocumentViews.h"
#include "platform/CodePage.h"

const String& MsgFileOpened() {
    static const String text = AnsiText(u8"Файл hosts успешно открыт");
    return text;
}

const String& MsgOpenFailed() {
    static const String text = AnsiText(u8"Ошибка отрытия файла!");
    return text;
}

const String& MsgChangesSaved() {
    static const String text = AnsiText(u8"Изменения успешно сохранены");
    return text;
}

const String& MsgSaveFailed() {
    static const String text = AnsiText(u8"Ошибка сохранения, проверьте атрибуты файла");
    return text;
}

const String& MsgBackupOpened() {
    static const String text = AnsiText(u8"Файл резервной копии hosts успешно открыт");
    return text;
}

const String& MsgBackupCreated() {
    static const String text = AnsiText(u8"Резервная копия успешно создана");
    return text;
}

String StatusText(const String& message, TTimeOfDay time, const TLongTimeFormat& format) {
    return "[" + FormatTimeOfDay(format, time) + "] " + message;
}

void ShowStatus(const String& message) {
    if (TStatusLine* status = BoundStatusLine())
        status->SetStatusText(StatusText(message, LocalTimeOfDay(), LongTimeFormat()));
}
