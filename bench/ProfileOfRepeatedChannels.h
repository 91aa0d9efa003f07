#pragma once

#include <cstddef>
#include <string>

#include "platform/Numbers.h"

// The XML of a made-up profile of `count` parameters that crowd onto about count / 4 DMX
// channels: invalid (nearly every channel is shared, many 16-bit parameters run into the next
// parameter's channel, some labels are too long and some values too high) but loadable. Every
// tenth entry is a reference; each parameter has its encoder with a top and a bottom default, and
// the macros have steps on some of the parameters. `basic` marks it as this editor's own profile,
// which opens without the question a profile made elsewhere asks.
//
// With `withoutChannels`, every entry is on channel 0 (no channel), 8-bit, with short labels and
// values in range, and the macro steps are on the intensity parameter: a profile just as large
// that passes validation, so that a save writes it.
inline std::string profileXmlOfRepeatedChannels(int count, bool basic = true, bool withoutChannels = false) {
    const int channels = count / 4 > 0 ? count / 4 : 1;
    const auto num = [](long long v) { return platform::formatInt(v); };
    const auto id = [&](const char* kind, int i) { return std::string("IGNORE_") + kind + num(i); };
    // The channel of entry i: spread over the channels so that equal channels lie far apart.
    const auto channelOf = [&](int i) {
        return withoutChannels ? 0 : 1 + static_cast<int>((static_cast<long long>(i) * 7919) % channels);
    };

    std::string xml;
    xml.reserve(static_cast<std::size_t>(count) * 420 + 4096);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<profile format=\"0.7\" type=\"moving_head\" name=\"Crowd\" short_name=\"Crwd\" manufacturer=\"Basic "
           "Profile\" option=\"Many\">\n";
    if (basic) xml += "\t<profile_editor profile_type=\"Basic Profile\"/>\n";
    xml += "\t<chronicle mod_date=\"2009-03-14T15:26:53+00:00\" status=\"b\">\n"
           "\t\t<edit person=\"TND\" dts=\"2009-03-14T15:26:53+00:00\">first draft</edit>\n"
           "\t</chronicle>\n"
           "\t<patch icon=\"Spot.svg\"/>\n";
    xml += "\t<mappings number_of_dmx_channels=\"" + num(channels + 1) + "\">\n";
    xml += "\t\t<param param_name=\"Intensity\" short_label=\"Ints\" dmx_channel=\"1\" home_value=\"0\" bits=\"8\">\n"
           "\t\t\t<profile_editor intensity_mode=\"0\" control_mode=\"0\"/>\n"
           "\t\t\t<linear_range id=\"IGNORE_intensity\" short_label=\"Ints\">\n"
           "\t\t\t</linear_range>\n"
           "\t\t</param>\n";
    for (int i = 0; i < count; ++i) {
        const std::string channel = num(channelOf(i));
        if (i % 10 == 9) {
            xml += "\t\t<reference short_label=\"R" + num(i) + "\" dmx_channel=\"" + channel + "\"/>\n";
            continue;
        }
        const bool wide = !withoutChannels && i % 3 == 0;
        // Every seventh label is too long; every eleventh home value too high for 8 bits.
        const std::string label = (!withoutChannels && i % 7 == 6 ? "Label" : "L") + num(i % 100000);
        const std::string home = !withoutChannels && i % 11 == 5 ? "300" : "0";
        xml += "\t\t<param param_name=\"Param_" + num(i) + "\" short_label=\"" + label + "\" dmx_channel=\"" + channel +
               "\" bits=\"" + (wide ? "16" : "8") + "\" home_value=\"" + home + "\">\n";
        xml += "\t\t\t<linear_range id=\"" + id("range_", i) + "\" short_label=\"" + label + "\">\n";
        xml += "\t\t\t\t<shortcut select=\"" + std::string(wide ? "65535" : "255") + "\" label=\"Max\" id=\"" +
               id("top_", i) + "\"/>\n";
        xml += "\t\t\t\t<shortcut select=\"0\" label=\"--\" id=\"" + id("bottom_", i) + "\"/>\n";
        xml += "\t\t\t</linear_range>\n\t\t</param>\n";
    }
    xml += "\t</mappings>\n\t<control_macros>\n";
    const char* const macros[][2] = {{"fixture_reset_all", "recal all"}, {"lamp_douse", "douse"}, {"lamp_strike", "strike"}};
    for (const auto& macro : macros) {
        xml += std::string("\t\t<macro_value id=\"") + macro[0] + "\" label=\"" + macro[1] + "\">\n";
        for (int k = 0; k < 8; ++k) {
            const std::string stepName = withoutChannels ? std::string("Intensity") : "Param_" + num(k * 5);
            xml += "\t\t\t<step param_name=\"" + stepName + "\" value=\"" + num(k * 40) + "\"/>\n";
            xml += "\t\t\t<delay seconds=\"1\"/>\n";
        }
        xml += "\t\t</macro_value>\n";
    }
    xml += "\t</control_macros>\n\t<representations>\n";
    xml += "\t\t<encoder value_id=\"IGNORE_intensity\">\n\t\t</encoder>\n";
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9) continue;
        xml += "\t\t<encoder value_id=\"" + id("range_", i) + "\" sensitivity=\"1\">\n";
        xml += "\t\t\t<default value_id=\"" + id("top_", i) + "\" button=\"top\"/>\n";
        xml += "\t\t\t<default value_id=\"" + id("bottom_", i) + "\" button=\"bottom\"/>\n";
        xml += "\t\t</encoder>\n";
    }
    xml += "\t</representations>\n";
    xml += "\t<info_3d model_3d_head=\"Head.dwg\" model_3d_whole=\"Whole.dwg\">\n"
           "\t\t<focus travel_pan=\"540\" travel_tilt=\"270\" orthogonal_value_pan=\"32767\" "
           "orthogonal_value_tilt=\"32767\"/>\n"
           "\t\t<beam angle_range=\"12 40\" zoom_ratio=\"1:3\"/>\n"
           "\t\t<draw max_length=\"9000\" offset=\"0 0 30\"/>\n"
           "\t</info_3d>\n";
    xml += "</profile>\n";
    return xml;
}
