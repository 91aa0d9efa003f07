/*
 * Finds named images through the shared resource catalog. The catalog-backed source only answers
 * whether a name exists. applicationImage loads the catalog's file once per name: SVG files are
 * rendered at their default size onto a transparent pixmap, and other files are read directly.
 */
#include "app/AppResources.h"

#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <map>

#include "editor/ResourceCatalog.h"

namespace {

// The application's images are the catalog's, by exact name.
class CatalogImages : public TransformerImageSource {
public:
    bool hasImageNamed(std::string_view name) const override {
        return ResourceCatalog::shared().pathForImageResource(name).has_value();
    }
};

QPixmap loadImage(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return QPixmap(file);
    QSvgRenderer svg(file);
    // An SVG that cannot be read gives a null pixmap, which is then cached like a missing name.
    if (!svg.isValid()) return QPixmap();
    QPixmap image(svg.defaultSize());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

} // namespace

std::shared_ptr<const TransformerImageSource> applicationImageSource() {
    static const auto source = std::make_shared<CatalogImages>();
    return source;
}

QPixmap applicationImage(const std::string& name) {
    // Misses are cached too, as null pixmaps, so an unknown name goes to the catalog only once.
    static std::map<std::string, QPixmap, std::less<>> loaded;
    if (const auto it = loaded.find(name); it != loaded.end()) return it->second;
    const std::optional<std::string> path = ResourceCatalog::shared().pathForImageResource(name);
    QPixmap image = path ? loadImage(*path) : QPixmap();
    loaded.emplace(name, image);
    return image;
}
