#include "platform/Memory.h"

// The system gives a large allocation its pages as they are touched, and large pages need a privilege that a user
// does not hold: the room is all there is to ask for.
void ReserveRoom(String& text, std::size_t size) { text.reserve(size); }
