#pragma once

#include "platform/AnsiString.h"

#include <exception>
#include <utility>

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

/// The editor holds a character that the code page cannot write, so that no file can take its text as it shows.
class EUnwritableText : public Exception {
public:
    using Exception::Exception;
};

/// A file operation failed.
class EFileError : public Exception {
public:
    /// code is the system's error number, or 0 where the file services refused on their own.
    explicit EFileError(String message, int code = 0) : Exception(std::move(message)), FCode(code) {}
    /// The system's error number behind the failure, or 0 where the file services refused on their own.
    int Code() const noexcept { return FCode; }

private:
    int FCode;
};

/// A file could not be opened for reading.
class EFOpenError : public EFileError {
public:
    using EFileError::EFileError;
};

/// A file could not be created or opened for writing.
class EFCreateError : public EFileError {
public:
    using EFileError::EFileError;
};

/// Reading an open file failed.
class EReadError : public EFileError {
public:
    using EFileError::EFileError;
};

/// Writing an open file failed; the file was left as it was.
class EWriteError : public EFileError {
public:
    using EFileError::EFileError;
};

/// Writing failed and so did putting the old bytes back: the file holds neither its old text nor the new one.
class EFileDamaged : public EWriteError {
public:
    using EWriteError::EWriteError;
};
