#include "platform/widgets/Memo.h"

TMemo::TMemo(TComponent* owner) : TControl(owner), FImpl(CreateImpl(owner)) {}

TMemo::~TMemo() = default;

// Scintilla's own limit on a document without large-file support is 2 GB; stay well below it.
std::size_t TMemo::Capacity = std::size_t(1) << 30;
