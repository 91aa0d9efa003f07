#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Text.h"
#include "platform/UndoManager.h"

class ZoKemProfile;
class DocumentInterface;

// Raised by an element that is not attached under a profile when it needs its profile.
class NoProfileFound : public std::runtime_error {
public:
    NoProfileFound() : std::runtime_error("Element isn't attached to a profil!") {}
    static const char* name() { return "NoProfileFound"; }
};

// Base of every element of the profile model.
//
// Elements are held by std::shared_ptr: the parent owns its children, and undo actions, rows and
// sheets may keep an element alive after its parent has gone (a replaced profile, a parameter
// dropped for good). The link to the parent is therefore a weak back link: once the parent is
// gone the element is detached, has no profile, and its undoable setters fail with
// NoProfileFound as those of any detached element. Elements are made with create<T>(parent),
// which sets the parent before the element's own init() runs, so that init() can already reach
// the profile and use the undoable setters.
class ZoKemElementObject : public std::enable_shared_from_this<ZoKemElementObject> {
public:
    virtual ~ZoKemElementObject() = default;
    ZoKemElementObject(const ZoKemElementObject&) = delete;
    ZoKemElementObject& operator=(const ZoKemElementObject&) = delete;

    template <class T, class... Args>
    static std::shared_ptr<T> create(ZoKemElementObject* parent, Args&&... args) {
        // One allocation for the element and its reference counts.
        std::shared_ptr<T> e = std::allocate_shared<T>(Allocator<T>(), std::forward<Args>(args)...);
        e->setParent(parent);
        e->init();
        return e;
    }

    // The parent, or null for the root, a detached element and one whose parent has gone. The
    // pointer is valid while the parent's owner holds it.
    ZoKemElementObject* parent() const { return parent_.lock().get(); }
    // Re-parents an element (the loader and list insertions attach elements to their owners).
    // The parent must be held by a std::shared_ptr (every element made with create is).
    void setParent(ZoKemElementObject* parent) {
        parent_ = parent ? parent->weak_from_this() : std::weak_ptr<ZoKemElementObject>();
    }

    // The nearest profile among this element and its ancestors; throws NoProfileFound.
    ZoKemProfile* profile() const;

    // The element's XML text at the given depth (one TAB per level); empty when the element
    // has nothing to write.
    virtual std::string toXML(int depth) const;

    // While one of these lives, the thread builds a profile that no document edits yet (the
    // loader does): undoable setters then know without walking up to the profile that there is
    // no document, and register nothing. Only code that builds a fresh, attached profile may
    // open one.
    class LoadingMode {
    public:
        LoadingMode();
        ~LoadingMode();
        LoadingMode(const LoadingMode&) = delete;
        LoadingMode& operator=(const LoadingMode&) = delete;
    };

protected:
    ZoKemElementObject() = default;
    virtual void init() {}

    // The allocator of create: a member, so that it may use the constructors that the element
    // classes keep to themselves and this class.
    template <class T>
    struct Allocator {
        using value_type = T;
        Allocator() = default;
        template <class U>
        Allocator(const Allocator<U>&) {}
        T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
        void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
        template <class U>
        void destroy(U* p) {
            p->~U();
        }
        template <class U>
        bool operator==(const Allocator<U>&) const { return true; }
    };

    // The document that edits the profile, or null (no document while a profile is being
    // loaded or built). Throws NoProfileFound when the element is not attached.
    DocumentInterface* document() const;
    // The document's undo manager, or null without a document. Throws NoProfileFound.
    platform::UndoManager* undoManager() const;

    template <class Self>
    std::shared_ptr<Self> self() {
        return std::static_pointer_cast<Self>(shared_from_this());
    }

    // Registers the undo of an undoable setter: calling the same setter with the value held
    // now, under the given action name. Without a document nothing is registered.
    template <class Self, class V, class Arg>
    void registerUndoSetter(void (Self::*setter)(Arg), V old, const char* actionName) {
        platform::UndoManager* um = undoManager();
        if (!um) return;
        auto target = self<Self>();
        um->registerUndo([target, setter, old]() { ((*target).*setter)(old); });
        um->setActionName(actionName);
    }

    // Registers any undo action on the document's undo manager; without a document nothing (and
    // the action is never wrapped into a function object: loading sets many values).
    template <class Action>
    void registerUndoAction(Action&& action, const char* actionName = nullptr) {
        platform::UndoManager* um = undoManager();
        if (!um) return;
        um->registerUndo(std::forward<Action>(action));
        if (actionName) um->setActionName(actionName);
    }

private:
    std::weak_ptr<ZoKemElementObject> parent_;
};

// Indentation of the XML writer: one TAB per level.
inline std::string xmlIndent(int depth) { return std::string(depth > 0 ? static_cast<std::size_t>(depth) : 0u, '\t'); }
