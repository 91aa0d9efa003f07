/*
 * Holds the focus element's pan and tilt travel and their orthogonal values, and writes all four
 * as attributes of one self-closing tag. Each setter skips the very object it already holds,
 * registers the old value for undo under its own action name, then stores the new one.
 */
#include "model/ZoKem3DFocus.h"

#include "model/XmlWriter.h"

using platform::Text;

// The defaults go through the undoable setters, so they are stored the same way a user edit is.
void ZoKem3DFocus::init() {
    setTravel_pan(Text("520"));
    setTravel_tilt(Text("240"));
    setOrthogonal_value_pan(Text("32767"));
    setOrthogonal_value_tilt(Text("32767"));
}

void ZoKem3DFocus::setTravel_pan(Text value) {
    if (value.sameObject(travel_pan_)) return;
    registerUndoSetter(&ZoKem3DFocus::setTravel_pan, travel_pan_, "Change Pan Travel");
    travel_pan_ = std::move(value);
}

void ZoKem3DFocus::setTravel_tilt(Text value) {
    if (value.sameObject(travel_tilt_)) return;
    registerUndoSetter(&ZoKem3DFocus::setTravel_tilt, travel_tilt_, "Change Tilt Travel");
    travel_tilt_ = std::move(value);
}

void ZoKem3DFocus::setOrthogonal_value_pan(Text value) {
    if (value.sameObject(orthogonal_value_pan_)) return;
    registerUndoSetter(&ZoKem3DFocus::setOrthogonal_value_pan, orthogonal_value_pan_, "Change Pan Orthog");
    orthogonal_value_pan_ = std::move(value);
}

void ZoKem3DFocus::setOrthogonal_value_tilt(Text value) {
    if (value.sameObject(orthogonal_value_tilt_)) return;
    registerUndoSetter(&ZoKem3DFocus::setOrthogonal_value_tilt, orthogonal_value_tilt_, "Change Tilt Orthog");
    orthogonal_value_tilt_ = std::move(value);
}

std::string ZoKem3DFocus::toXML(int depth) const {
    // All four attributes are written unconditionally, in pan-then-tilt order for travel and then
    // for orthogonal value.
    return xmlIndent(depth) + "<focus" + xmlAttribute("travel_pan", travel_pan_) +
           xmlAttribute("travel_tilt", travel_tilt_) + xmlAttribute("orthogonal_value_pan", orthogonal_value_pan_) +
           xmlAttribute("orthogonal_value_tilt", orthogonal_value_tilt_) + "/>\n";
}
