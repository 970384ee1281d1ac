#include "platform/Exception.h"

#include <utility>

Exception::Exception(String message) : FMessage(std::move(message)) {}
