#include <gtest/gtest.h>

#include <string>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ZoKemProfile.h"
#include "FixedClock.h"

// The whole text of a new basic profile, as the document creates it (basic flag set, document
// attached). The linear range identifier is the only part that varies from run to run; it is
// fixed here through the random source.
TEST(FreshProfile, WritesTheCompleteNewProfileText) {
    std::string xml;
    {
        FixedClock clock;
        FixedRandomSource random;
        auto profile = ZoKemProfile::create();
        FakeDocument doc(profile);
        profile->setIsBasicProfile(true);
        xml = profile->toXML(0);
    }

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<profile format=\"0.7\" type=\"(null)\" name=\"(null)\" short_name=\"(null)\" manufacturer=\"Basic Profile\">\n"
        "\t<profile_editor profile_type=\"Basic Profile\"/>\n"
        "\t<chronicle mod_date=\"2009-03-14T15:26:53+00:00\" status=\"b\">\n"
        "\t</chronicle>\n"
        "\t<patch icon=\"PAR.svg\">\n"
        "\t\t<notation>\n"
        "\t\t</notation>\n"
        "\t</patch>\n"
        "\t<mappings number_of_dmx_channels=\"0\">\n"
        "\t\t<param param_name=\"Intensity\" short_label=\"Ints\" dmx_channel=\"0\" home_value=\"0\" bits=\"8\">\n"
        "\t\t\t<profile_editor intensity_mode=\"0\" control_mode=\"0\"/>\n"
        "\t\t\t<linear_range id=\"IGNORE_abcdefghijkl\" short_label=\"Ints\">\n"
        "\t\t\t</linear_range>\n"
        "\t\t</param>\n"
        "\t</mappings>\n"
        "\t<representations>\n"
        "\t\t<encoder value_id=\"IGNORE_abcdefghijkl\">\n"
        "\t\t</encoder>\n"
        "\t</representations>\n"
        "\t<info_3d model_3d_head=\"PAR.dwg\" model_3d_whole=\"PAR.dwg\">\n"
        "\t\t<focus travel_pan=\"520\" travel_tilt=\"240\" orthogonal_value_pan=\"32767\" orthogonal_value_tilt=\"32767\"/>\n"
        "\t\t<beam angle_range=\"5 10\" zoom_ratio=\"1:1\"/>\n"
        "\t\t<draw max_length=\"12000\" offset=\"0 0 0\"/>\n"
        "\t</info_3d>\n"
        "</profile>\n";
    EXPECT_EQ(xml, expected);
    EXPECT_TRUE(xmlIsWellFormed(xml));
}
