#include "document/DocumentViews.h"

namespace {
TEditorText* Editor = nullptr;
TStatusLine* Status = nullptr;
} // namespace

void BindDocumentViews(TEditorText* editor, TStatusLine* status) {
    Editor = editor;
    Status = status;
}

TEditorText* BoundEditor() { return Editor; }

TStatusLine* BoundStatusLine() { return Status; }
