#pragma once

#include "platform/AnsiString.h"
#include "platform/Exception.h"
#include "platform/widgets/ImplPtr.h"

#include <exception>
#include <functional>
#include <new>
#include <vector>

class TForm;

/// The show states that a launch can ask for, as numbered by the system the program was made for.
enum TShowCommand : int {
    swShowNormal = 1,
    swShowMaximized = 3,
    swShowMinNoActive = 7,
};

/// The application object: title, main form, message loop and the standard error box.
class TApplication {
public:
    /// Brings up the toolkit with no command-line arguments and its texts in Russian; also sets the global
    /// Application.
    TApplication() : TApplication(String()) {}
    /// The same, with the toolkit's translations read from a folder of them (empty: where they were installed);
    /// none is needed.
    explicit TApplication(const String& translations);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    /// Prepares the run; nothing in this program hooks into it.
    void Initialize() {}
    /// The taskbar text of the program and the caption of the error box.
    void SetTitle(const String& title);

    /// Creates a form of class T; reference points at it while its constructor runs and is null when that throws.
    template <class T> void CreateForm(T*& reference);
    /// Shows the main form in the launch's show state and runs the message loop until the main form closes.
    void Run();
    /// The show state of the launch: on Windows the one the launch asked for, elsewhere normal, as launches there
    /// bring none.
    int ShowCommand = swShowNormal;

    /// Called each time the message loop, a nested one included, has no message waiting; may show a box.
    std::function<void()> OnIdle;
    /// When set, shows an error that escaped, in place of the standard error box; an EAbort never reaches it.
    std::function<void(std::exception_ptr)> OnException;

    /// The first form created; closing it ends the run.
    TForm* MainForm() const { return FMainForm; }
    /// Ends the run at once, from within any event, as its end does after the loop: the forms destroyed, then the
    /// process ends with exit code 0. For the end of the session, after which the system may end the process
    /// before the loop comes round again.
    [[noreturn]] void EndRunNow();
    /// Shows the error in the standard error box: the title as caption, a stop icon, one OK button.
    void ShowException(const Exception& error);
    /// Shows whatever was thrown last, as the message loop does: an EAbort silently, bad_alloc as exhausted memory.
    void HandleException(std::exception_ptr error);
    /// The text of the error box for a message: a full stop is added after a last byte above ".".
    static String ErrorBoxText(const String& message);
    /// The error that an exception stands for at the top level, where every error is shown (EAbort too).
    static Exception AsException(std::exception_ptr error);

    /// The back end's state of the application, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    void AddForm(TForm* form);
    /// Destroys the forms, newest first, then the toolkit's state.
    void DestroyAll();
    /// Lets the back end watch the main form, once it is known.
    void WatchMainForm(TForm& form);

    /// Brings the toolkit up for the application.
    static TImpl* CreateImpl(TApplication& application, const String& translations);

    String FTitle;
    TImplPtr<TImpl> FImpl;
    std::vector<TForm*> FForms;
    TForm* FMainForm = nullptr;
};

/// The one application object.
extern TApplication* Application;

/// Runs an event handler of a component: an error that escapes it is shown in the error box and the loop goes on.
void CallEventHandler(const std::function<void()>& handler);

template <class T> void TApplication::CreateForm(T*& reference) {
    // The reference is set before the constructor runs, so that what the constructor calls reaches the form.
    void* storage = ::operator new(sizeof(T));
    reference = static_cast<T*>(storage);
    try {
        reference = ::new (storage) T(nullptr);
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    AddForm(reference);
}
