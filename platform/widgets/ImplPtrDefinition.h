#pragma once

#include "platform/widgets/ImplPtr.h"

/// Only for the back end's files, where T is complete: elsewhere it would delete an incomplete type.
template <typename T> void TImplDeleter<T>::operator()(T* impl) const { delete impl; }
