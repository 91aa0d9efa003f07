/*
 * Gives the draw element its defaults and writes it as one self-closing tag. The draw distance
 * changes through an undoable setter; the offset is set without undo and is written only when
 * present.
 */
#include "model/ZoKem3DDraw.h"

#include "model/XmlWriter.h"

using platform::Text;

void ZoKem3DDraw::init() {
    setMax_length(Text("12000"));
    setOffset(Text("0 0 0"));
}

void ZoKem3DDraw::setMax_length(Text value) {
    // Skips only when given the very object held; an equal but separate text still registers an
    // undo step.
    if (value.sameObject(max_length_)) return;
    registerUndoSetter(&ZoKem3DDraw::setMax_length, max_length_, "Change Draw Distance");
    max_length_ = std::move(value);
}

std::string ZoKem3DDraw::toXML(int depth) const {
    return xmlIndent(depth) + "<draw" + xmlAttribute("max_length", max_length_) +
           xmlOptionalAttribute("offset", offset_) + "/>\n";
}
