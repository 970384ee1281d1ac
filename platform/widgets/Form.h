#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Component.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/ImplPtr.h"

#include <functional>
#include <vector>

class TControl;
class TMainMenu;

enum TPosition { poDesigned, poScreenCenter };

/// The edges of the client area whose distance a control keeps when the form is resized.
enum TAnchor : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

/// A form: a top-level window with a menu bar and a client area of controls placed in design pixels.
class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    /// The window's title.
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);
    /// Sizes the window so that its client area, below the menu bar, is width × height design pixels.
    void SetClientSize(int width, int height);
    /// Where the window opens on its first showing: as placed, or centred on the primary screen by its outer size.
    void SetPosition(TPosition position) { FPosition = position; }
    TPosition Position() const { return FPosition; }
    /// The colour of the client area behind the controls.
    void SetColor(TColor color);
    /// The form's font, which its controls take unless they have their own.
    void SetFont(const TFont& font);
    /// Puts the menu's items on the window's menu bar; the client area keeps its size.
    void SetMenu(TMainMenu* menu);

    /// Puts a control at design bounds in the client area; on resizing it keeps its distance to the anchored edges.
    void Place(TControl* control, const TRect& bounds, int anchors);
    /// Keeps a control along the bottom edge of the client area, over its whole width, at its design height.
    void AlignBottom(TControl* control, int height);

    /// Design pixels (96 dots per inch) in pixels of the screen.
    int Scaled(int designPixels) const;
    /// The client area below the menu bar, at 0, 0, in pixels of the screen.
    TRect ClientRect() const;
    /// Resizes the window by its outer size, in pixels of the screen.
    void SetSize(int width, int height);
    /// The outer size of the window, in pixels of the screen.
    int Width() const;
    int Height() const;

    /// Shows the window, normal.
    void Show();
    /// Closes the window as its close button does.
    void Close();

    /// The form's top-level window on the system's toolkit, as the back end and its tests cast it: the main window
    /// on Qt, the window's handle on Win32.
    void* Handle() const;

    /// The controls as placed, for the back end's layout.
    struct TPlacement {
        TControl* Control;
        TRect Bounds;
        int Anchors;
        bool Bottom;
    };
    const std::vector<TPlacement>& Placements() const { return FPlacements; }
    /// The client size of the design, in design pixels.
    int DesignClientWidth() const { return FClientWidth; }
    int DesignClientHeight() const { return FClientHeight; }
    /// Where each placed control lies, in the order of Placements, in a client area of width × height pixels of the
    /// screen: anchored edges keep their design distance; a bar along the bottom is as high as barHeight asks (when
    /// given) but never below its design height, and the controls anchored to the bottom keep their distance above it.
    std::vector<TRect> PlacedBounds(int width, int height, const std::function<int(TControl&)>& barHeight) const;
    /// Where a window of width × height outer pixels lies centred on the screen's area, never left of it or above
    /// it: a window larger than the screen keeps its top left corner on it.
    static TRect CentredBounds(const TRect& screen, int width, int height);

    /// The back end's state of the form, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    /// Lays the placed controls out anew in the back end's window.
    void Arrange();
    /// Sizes the back end's window to the design's client size, when there is one.
    void ApplyClientSize();

    String FCaption;
    int FClientWidth = 0;
    int FClientHeight = 0;
    TPosition FPosition = poDesigned;
    std::vector<TPlacement> FPlacements;
    /// Makes the back end's window of the form.
    static TImpl* CreateImpl(TForm& form);
    TImplPtr<TImpl> FImpl;
};
