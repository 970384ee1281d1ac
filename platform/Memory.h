#pragma once

#include "platform/AnsiString.h"

#include <cstddef>

/// Gives text room for size bytes; a large room is asked for in huge pages, as faulting in tens of MB 4 KB at a
/// time costs more than reading them.
void ReserveRoom(String& text, std::size_t size);
