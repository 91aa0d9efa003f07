#include "app/AppResources.h"

namespace {

class NoImages : public TransformerImageSource {
public:
    bool hasImageNamed(std::string_view) const override { return false; }
};

} // namespace

std::shared_ptr<const TransformerImageSource> applicationImageSource() {
    static const auto source = std::make_shared<NoImages>();
    return source;
}

QPixmap applicationImage(const std::string&) { return QPixmap(); }
