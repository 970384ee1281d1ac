#pragma once

// Where a widget class's code lives: what every back end does alike is in the class's *Common.cpp, and so are the
// constructor and destructor of every class that holds a back end's state (a TImplPtr); the back end makes that
// state in the class's static CreateImpl and defines the rest in its own file. A class with no state of its own
// in the back end (TWaitCursor) is the back end's whole.

#include <vector>

/// The root of the framework's classes, so that an event can name its sender whatever its class.
class TObject {
public:
    virtual ~TObject() = default;
};

/// What a component is told about another one that it owns.
enum TOperation { opInsert, opRemove };

/// A component: it owns the components created with it as owner and frees them, last created first, when it goes.
class TComponent : public TObject {
public:
    /// Joins owner's components; a null owner leaves it on its own.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    /// The component that frees this one, or null.
    TComponent* Owner() const { return FOwner; }
    /// The components owned, in the order they were created.
    const std::vector<TComponent*>& Components() const { return FComponents; }

protected:
    /// Frees the owned components now, last created first; an owner whose own parts outlive them calls it first.
    void DestroyComponents();
    /// Called when an owned component joins (opInsert) or is about to go (opRemove).
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
