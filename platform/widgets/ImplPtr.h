#pragma once

#include <memory>

/// Frees a back end's state of type T, whose type is complete only inside the back end. The back end's file that
/// completes T includes ImplPtrDefinition.h and defines the deleter in one line: template struct TImplDeleter<T>;
template <typename T> struct TImplDeleter { void operator()(T* impl) const; };

/// The owner of a widget's state in the back end: the neutral header names the state's type and nothing of it.
template <typename T> using TImplPtr = std::unique_ptr<T, TImplDeleter<T>>;
