/*
 * Holds the two encoder sensitivity tables as function-local statics, built on first use and
 * returned by reference. It converts between slider index, turns and XML sensitivity using the
 * table that the bit depth selects. The index lookups read the row at that position, which works
 * because each row's slider index equals its position.
 */
#include "model/SensitivityTables.h"

#include <cstdlib>

using Row = SensitivityTables::Row;

const std::vector<Row>& SensitivityTables::sensitivityTable16Bit() {
    static const std::vector<Row> table = {
        {0, 0.0f, 0},   {1, 1.0f, 295}, {2, 2.0f, 215}, {3, 3.0f, 168}, {4, 4.0f, 135},  {5, 5.0f, 110},
        {6, 6.0f, 89},  {7, 7.0f, 71},  {8, 8.0f, 55},  {9, 9.0f, 42},  {10, 10.0f, 30},
    };
    return table;
}

const std::vector<Row>& SensitivityTables::sensitivityTable8Bit() {
    static const std::vector<Row> table = {
        {0, 0.0f, 0}, {1, 1.75f, 1}, {2, 3.5f, 2}, {3, 5.0f, 3}, {4, 7.0f, 4}, {5, 9.0f, 5}, {6, 10.0f, 6},
    };
    return table;
}

const std::vector<Row>& SensitivityTables::tableForBits(int bits) {
    return bits == 16 ? sensitivityTable16Bit() : sensitivityTable8Bit();
}

double SensitivityTables::sensitivitySliderIndexToTurns(int index, int bits) {
    const auto& table = tableForBits(bits);
    // Negative and past-the-end indexes give 0, the same as row 0's values.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return 0.0;
    return table[static_cast<std::size_t>(index)].turns;
}

int SensitivityTables::sensitivitySliderIndexToXmlSensitivity(int index, int bits) {
    const auto& table = tableForBits(bits);
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return 0;
    return table[static_cast<std::size_t>(index)].xmlValue;
}

int SensitivityTables::sensitivityTurnsToSliderIndex(double turns, int bits) {
    for (const Row& row : tableForBits(bits))
        if (static_cast<double>(row.turns) == turns) return row.sliderIndex;
    return 0;
}

int SensitivityTables::sensitivityXmlValueToSliderIndex(int xmlValue, int bits) {
    int best = 0;
    long long bestDistance = -1;
    for (const Row& row : tableForBits(bits)) {
        if (row.xmlValue == xmlValue) return row.sliderIndex;
        long long distance = std::llabs(static_cast<long long>(row.xmlValue) - xmlValue);
        // Strict less-than keeps the earlier row on a tie. For example, 16-bit value 100 is 10
        // from 110 and 11 from 89, so it gives index 5.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = row.sliderIndex;
        }
    }
    return best;
}
