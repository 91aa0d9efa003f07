#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bundle/ModelConverter.h"

// A model converter for the tests: a drawing whose bytes start with "BAD" does not convert;
// any other gives a model blob whose records are "REC(" + the drawing + ")". It keeps the
// drawings it was given, in order.
class FakeModelConverter : public ModelConverter {
public:
    static std::string recordsOf(const std::string& drawing) { return "REC(" + drawing + ")"; }

    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t> drawing) override {
        const std::string text(drawing.begin(), drawing.end());
        drawings.push_back(text);
        if (text.rfind("BAD", 0) == 0) return {};
        const std::string records = recordsOf(text);
        return TRef<ZoBlob*>(new ZoBlob(records.data(), static_cast<std::uint32_t>(records.size()), 0, 0, 1, 255, 0, false));
    }

    std::vector<std::string> drawings;
};
