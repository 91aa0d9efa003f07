#include "model/ZoKemElementObject.h"

#include "model/ZoKemDocumentInterface.h"
#include "model/ZoKemProfile.h"

ZoKemProfile* ZoKemElementObject::profile() const {
    for (const ZoKemElementObject* e = this; e; e = e->parent_) {
        if (auto* p = dynamic_cast<const ZoKemProfile*>(e)) return const_cast<ZoKemProfile*>(p);
    }
    throw NoProfileFound();
}

std::string ZoKemElementObject::toXML(int) const { return std::string(); }

ZoKemDocumentInterface* ZoKemElementObject::document() const {
    return profile()->myDoc();
}

platform::UndoManager* ZoKemElementObject::undoManager() const {
    ZoKemDocumentInterface* doc = document();
    return doc ? doc->undoManager() : nullptr;
}

void ZoKemElementObject::registerUndoAction(std::function<void()> action, const char* actionName) {
    platform::UndoManager* um = undoManager();
    if (!um) return;
    um->registerUndo(std::move(action));
    if (actionName) um->setActionName(actionName);
}
