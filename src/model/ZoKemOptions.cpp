/*
 * Writes flag groups as XML: a container with one self-closing child per set flag, in the order
 * passed.
 */
#include "model/ZoKemOptions.h"

std::string xmlFlagContainer(int depth, const char* container, std::initializer_list<FlagElement> flags) {
    bool any = false;
    for (const auto& f : flags) any = any || f.set;
    // Returning empty when no flag is set keeps an all-false group out of the output entirely.
    if (!any) return std::string();
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<" + container + ">\n";
    for (const auto& f : flags)
        if (f.set) out += indent + "\t<" + f.name + "/>\n";
    out += indent + "</" + container + ">\n";
    return out;
}

std::string ZoKemOptions::toXML(int depth) const {
    return xmlFlagContainer(depth, "options",
                            {{"preheat", preheat_},
                             {"multi_address_control", multi_address_control_},
                             {"multi_address_intensity", multi_address_intensity_}});
}
