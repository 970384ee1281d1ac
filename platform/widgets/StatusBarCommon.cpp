#include "platform/widgets/StatusBar.h"

TStatusBar::TStatusBar(TComponent* owner) : TControl(owner), FImpl(CreateImpl(owner)) {}

TStatusBar::~TStatusBar() = default;
