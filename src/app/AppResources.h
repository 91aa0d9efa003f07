#pragma once

#include <QPixmap>
#include <memory>
#include <string>

#include "editor/ValueTransformers.h"

// The application's named images (icons, 3D model previews, backgrounds), found by exact name.
std::shared_ptr<const TransformerImageSource> applicationImageSource();
// The image of that name; a null pixmap when the application has none.
QPixmap applicationImage(const std::string& name);
