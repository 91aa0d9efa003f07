/*
 * Writes one default as a self-closing line with its value_id and, only for "top" or "bottom", its
 * button.
 */
#include "model/ZoKemEncoderDefault.h"

#include "model/XmlWriter.h"

std::string ZoKemEncoderDefault::toXML(int depth) const {
    std::string out = xmlIndent(depth) + "<default" + xmlAttribute("value_id", value_id_);
    if (button_ == "top" || button_ == "bottom") out += xmlAttribute("button", button_);
    out += "/>\n";
    return out;
}
