#include "document/DocumentViews.h"

TDocumentViews& DocumentViews() {
    static TDocumentViews views;
    return views;
}

void BindDocumentViews(TEditorText* editor, TStatusLine* status) { DocumentViews() = {editor, status}; }

TEditorText* BoundEditor() { return DocumentViews().Editor; }

TStatusLine* BoundStatusLine() { return DocumentViews().Status; }
