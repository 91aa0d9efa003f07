#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/TRef.h"
#include "core/ZoBlob.h"

// Turns the bytes of a 3D model drawing into a model blob: a blob header followed by the
// drawing's 3D model records. The import converts every model drawing of a profile through
// one of these, one drawing at a time, and keeps only the records after the header.
//
// The bundler uses defaultModelConverter() unless it is given another
// (ZoZazuduzUzovoru::setModelConverter); tests give it converters that fail or that return
// records of their own.
class ModelConverter {
public:
    virtual ~ModelConverter() = default;

    // The model blob of the drawing; an empty holder when the drawing does not convert.
    virtual TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t> drawing) = 0;
};

// The converter of this build: the DWG conversion with 3D model records. Shared, stateless.
std::shared_ptr<ModelConverter> defaultModelConverter();
