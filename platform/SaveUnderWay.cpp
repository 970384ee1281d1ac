#include "platform/SaveUnderWay.h"

#include <utility>

namespace {

int SavesUnderWay = 0;

/// The action that waits for the saves under way.
std::function<void()>& Waiting() {
    static std::function<void()> action;
    return action;
}

} // namespace

TSaveUnderWay::TSaveUnderWay() { ++SavesUnderWay; }

TSaveUnderWay::~TSaveUnderWay() {
    if (--SavesUnderWay == 0 && Waiting())
        std::exchange(Waiting(), nullptr)();
}

bool TSaveUnderWay::Now() { return SavesUnderWay > 0; }

void TSaveUnderWay::AfterSaves(std::function<void()> action) {
    if (SavesUnderWay > 0)
        Waiting() = std::move(action);
    else if (action)
        action();
}
