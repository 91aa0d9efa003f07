#pragma once

#include <vector>

// The sensitivity tables of the encoders. The parameter rows show an encoder's sensitivity as a
// slider index; each index stands for a number of encoder turns and for the sensitivity value
// that the profile XML stores. There is one table for 8-bit and one for 16-bit parameters; a
// bit depth of 16 selects the 16-bit table and any other the 8-bit table.
class SensitivityTables {
public:
    struct Row {
        int sliderIndex;
        float turns;
        int xmlValue;
    };

    SensitivityTables() = delete;

    // 11 rows; the turns equal the index.
    static const std::vector<Row>& sensitivityTable16Bit();
    // 7 rows; the XML value equals the index.
    static const std::vector<Row>& sensitivityTable8Bit();
    static const std::vector<Row>& tableForBits(int bits);

    // The turns, or the XML value, of the row at the index; 0 for an index outside the table.
    static double sensitivitySliderIndexToTurns(int index, int bits);
    static int sensitivitySliderIndexToXmlSensitivity(int index, int bits);
    // The index of the first row whose turns equal the argument; 0 when none does.
    static int sensitivityTurnsToSliderIndex(double turns, int bits);
    // The index of the row with the XML value nearest the argument; of two rows at the same
    // distance the earlier wins.
    static int sensitivityXmlValueToSliderIndex(int xmlValue, int bits);
};
