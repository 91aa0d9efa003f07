/*
 * Sets up the application delegate: it registers the shared value transformers once per process,
 * follows the focus-window signal of the GUI application, and holds the current document as a
 * shared pointer. The constructor runs initialize. awakeFromNib must run to start following
 * windows, and applicationWillTerminate drops the connections. windowDidBecomeMain and
 * setCurrentDocument both funnel into the shared-pointer overload.
 */
#include "app/TindraAppDelegate.h"

#include <QGuiApplication>
#include <QWindow>
#include <mutex>

#include "app/AppResources.h"
#include "app/DocumentController.h"
#include "editor/ValueTransformers.h"

TindraAppDelegate::TindraAppDelegate(QObject* parent) : QObject(parent) { initialize(); }

// applicationWillTerminate clears observed_, so an earlier explicit call leaves the destructor
// nothing to disconnect.
TindraAppDelegate::~TindraAppDelegate() { applicationWillTerminate(); }

void TindraAppDelegate::initialize() {
    static std::once_flag once;
    // Later delegates skip the registration, and both image transformers share the one image
    // source fetched here.
    std::call_once(once, [] {
        ValueTransformerRegistry& registry = ValueTransformerRegistry::shared();
        const auto images = applicationImageSource();
        registry.setValueTransformer(std::make_shared<BitTransformer>(), "BitTransformer");
        registry.setValueTransformer(std::make_shared<IconListTransformer>(), "IconListTransformer");
        registry.setValueTransformer(std::make_shared<IconImageTransformer>(images), "IconImageTransformer");
        registry.setValueTransformer(std::make_shared<ModelImageTransformer>(images), "ModelImageTransformer");
        registry.setValueTransformer(std::make_shared<StringToIntTransformer>(), "StringToIntTransformer");
    });
}

void TindraAppDelegate::awakeFromNib() {
    // The cast fails under a plain QCoreApplication, and then no window is followed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        observed_.push_back(connect(app, &QGuiApplication::focusWindowChanged, this, &TindraAppDelegate::windowDidBecomeMain));
}

void TindraAppDelegate::applicationWillTerminate() {
    for (const auto& connection : observed_) disconnect(connection);
    observed_.clear();
}

void TindraAppDelegate::setCurrentDocument(MyDocument* document) {
    // A null document, or no controller, clears the current document rather than leaving the old
    // one.
    setCurrentDocument(document && controller_ ? controller_->documentFor(document) : nullptr);
}

void TindraAppDelegate::setCurrentDocument(std::shared_ptr<TindraDocument> document) {
    if (document == current_) return;
    current_ = std::move(document);
}

void TindraAppDelegate::windowDidBecomeMain(QWindow* window) {
    // Only document windows become main; panels and sheets leave the current document alone.
    if (!controller_ || !window || !controller_->isDocumentWindow(window)) return;
    setCurrentDocument(controller_->currentDocument());
}
