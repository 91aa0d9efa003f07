/*
 * Writes the patch's `settings` element from its two intensity flags through xmlFlagContainer.
 */
#include "model/ZoKemSettings.h"

#include "model/ZoKemOptions.h"

std::string ZoKemSettings::toXML(int depth) const {
    return xmlFlagContainer(depth, "settings",
                            {{"color_as_intensity", color_as_intensity_}, {"separate_intensity", separate_intensity_}});
}
