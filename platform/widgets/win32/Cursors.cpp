#include "platform/widgets/Cursors.h"

#include "platform/widgets/win32/Windows.h"

namespace {

// The cursor that the outermost wait cursor replaced.
HCURSOR Saved = nullptr;
int Depth = 0;

} // namespace

TWaitCursor::TWaitCursor() {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (Depth++ == 0)
        Saved = previous;
}

TWaitCursor::~TWaitCursor() {
    if (--Depth == 0)
        SetCursor(Saved);
}
