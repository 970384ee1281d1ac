#pragma once

#include "platform/AnsiString.h"

#include <exception>

/// The toolkit's error class; its message is ANSI text.
class Exception : public std::exception {
public:
    explicit Exception(String message);
    /// The message as given, in the ANSI code page.
    const String& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    String FMessage;
};

/// The silent error: dropped without a box where the message loop catches it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

/// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

/// A file could not be created or opened for writing.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

/// Reading an open file failed.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

/// Writing an open file failed.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};
