#pragma once

#include <functional>
#include <string>

#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

// The XML of a profile of `count` parameters on the channels 1 to count, each named by `name`,
// labelled "P<i>", with its encoder and a top and a bottom shortcut. A basic profile (made by
// this editor) opens without the question a profile made elsewhere asks.
inline std::string profileXmlOfParameters(int count, const std::function<platform::Text(int)>& name, bool basic = false) {
    auto profile = ZoKemProfile::create();
    if (basic) profile->setIsBasicProfile(true);
    ZoKemMapping& mapping = *profile->mappings();
    for (int i = 0; i < count; ++i) {
        auto p = ZoKemElementObject::create<ZoKemParam>(&mapping);
        p->setParam_name(name(i));
        // Appended rather than prefixed: GCC 12 at -O3 warns falsely about "text" + string.
        std::string label = "P";
        label += platform::formatInt(i);
        p->setShort_label(platform::Text(label));
        p->setDmx_channel(platform::stringWithInt(i + 1));
        mapping.insertObjectInParamsAtIndex(p, mapping.countOfParams());
        p->createReferencedEncoder();
        p->createShortcutAndDefaultWithLabel(platform::Text("top"));
        p->createShortcutAndDefaultWithLabel(platform::Text("bottom"));
    }
    return profile->toXML(0);
}
