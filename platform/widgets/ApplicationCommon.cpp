#include "platform/widgets/Application.h"

#include "platform/CodePage.h"
#include "platform/widgets/Form.h"

#include <cstdlib>

TApplication* Application = nullptr;

namespace {

const String& OutOfMemoryText() {
    static const String text = AnsiText(u8"Недостаточно памяти");
    return text;
}

} // namespace

TApplication::TApplication(const String& translations) : FImpl(CreateImpl(*this, translations)) { Application = this; }

TApplication::~TApplication() { DestroyAll(); }

void TApplication::DestroyAll() {
    for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
        delete *it;
    FForms.clear();
    FMainForm = nullptr;
    FImpl.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::EndRunNow() {
    DestroyAll();
    // What follows the run: the program's own globals go as the process ends.
    std::exit(0);
}

void TApplication::AddForm(TForm* form) {
    FForms.push_back(form);
    if (!FMainForm) {
        FMainForm = form;
        WatchMainForm(*form);
    }
}

void TApplication::SetTitle(const String& title) { FTitle = title; }

String TApplication::ErrorBoxText(const String& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

Exception TApplication::AsException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& exception) {
        return exception;
    } catch (const std::bad_alloc&) {
        return Exception(OutOfMemoryText());
    } catch (...) {
        return Exception("");
    }
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    if (OnException)
        OnException(error);
    else
        ShowException(AsException(error));
}

void CallEventHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
    }
}
