/*
 * Finds an element's profile by walking its weak parent links. It also gives the profile's
 * document and undo manager, both null while any LoadingMode is open on the calling thread, as a
 * thread-local count tracks those scopes.
 */
#include "model/ZoKemElementObject.h"

#include "model/DocumentInterface.h"
#include "model/ZoKemProfile.h"

ZoKemProfile* ZoKemElementObject::profile() const {
    // Each ancestor is held while the walk looks at it; an ancestor that has gone ends the walk.
    std::shared_ptr<const ZoKemElementObject> held;
    for (const ZoKemElementObject* e = this; e; e = held.get()) {
        if (auto* p = dynamic_cast<const ZoKemProfile*>(e)) return const_cast<ZoKemProfile*>(p);
        held = e->parent_.lock();
    }
    throw NoProfileFound();
}

std::string ZoKemElementObject::toXML(int) const { return std::string(); }

namespace {
thread_local int loadingModes = 0;
}

ZoKemElementObject::LoadingMode::LoadingMode() { ++loadingModes; }
ZoKemElementObject::LoadingMode::~LoadingMode() { --loadingModes; }

DocumentInterface* ZoKemElementObject::document() const {
    // Checked before profile(), so while loading no walk happens and even a detached element gets
    // null rather than NoProfileFound.
    if (loadingModes > 0) return nullptr;
    return profile()->myDoc();
}

platform::UndoManager* ZoKemElementObject::undoManager() const {
    DocumentInterface* doc = document();
    return doc ? doc->undoManager() : nullptr;
}

