#include "platform/SystemServices.h"

// The system gives a large allocation its pages as they are touched, and large pages need a privilege that a user
// does not hold: there is nothing to ask for.
void AdviseLargeRoom(char*, std::size_t) {}
