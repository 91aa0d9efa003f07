// Opening a profile of 512 parameters into a document window (offscreen), against loading the
// same XML into the model alone. Prints both and their ratio; the goal is the window within 5x.
#include <benchmark/benchmark.h>

#include "ProfileOfParameters.h"
#include "RatioReporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "app/TindraAppDelegate.h"
#include "app/TindraApplication.h"
#include "app/TindraDocument.h"
#include "editor/ParamItem.h"
#include "model/ZoKemProfileLoader.h"

namespace {

// A basic profile of 512 parameters on channels 1 to 512, named after the entries of the name
// menu in turn (so most rows have their name selected and every menu has disabled entries).
const std::string& profileOf512Parameters() {
    static const std::string xml = [] {
        std::vector<platform::Text> names;
        const auto& table = ZoKemCommon::paramDefaultsDictionary();
        for (const MenuItem& item : ParamItem::createParamsMenu())
            if (item.kind == MenuItem::Kind::Entry && item.title != "None") names.push_back(table.at(item.title).at(kemParamNameKey));
        return profileXmlOfParameters(512, [&](int i) { return names[static_cast<std::size_t>(i) % names.size()]; }, true);
    }();
    return xml;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    TindraAppDelegate delegate;
    DocumentController controller{&delegate};

    Fixture() {
        path = QDir(dir.path()).filePath("Bench512.ZoCtrl");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const std::string& xml = profileOf512Parameters();
        file.write(xml.data(), static_cast<qint64>(xml.size()));
        file.close();
        delegate.awakeFromNib();
    }

    // Opens the file into a window.
    std::shared_ptr<TindraDocument> open() {
        QString error;
        auto document = controller.openDocumentWithContentsOfFile(path, &error);
        if (!document) {
            std::fprintf(stderr, "cannot open the profile: %s\n", qPrintable(error));
            std::exit(1);
        }
        // The window is shown: it lays itself out and draws once.
        QCoreApplication::processEvents();
        return document;
    }
    // Closes the document and lets everything of it go before the next timed open, so that the
    // timing holds no part of closing: the controller releases a closed document from a queued
    // call, the delegate keeps the last current document until another one becomes current, and
    // the window's widgets go by deferred deletion.
    void close(std::shared_ptr<TindraDocument> document) {
        controller.closeDocument(*document);
        delegate.setCurrentDocument(std::shared_ptr<TindraDocument>());
        document.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Made in main, after the application object, and gone before it.
Fixture* theFixture = nullptr;

void BM_OpenInWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto document = theFixture->open();
        state.PauseTiming();
        theFixture->close(std::move(document));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

void BM_LoadModel(benchmark::State& state) {
    const std::string& xml = profileOf512Parameters();
    for (auto _ : state) benchmark::DoNotOptimize(ZoKemProfileLoader::profileWithData(xml));
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TindraApplication app(argc, argv);
    Fixture fixture;
    theFixture = &fixture;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("profile of 512 parameters (%zu bytes):\n", profileOf512Parameters().size());
    reporter.printRatio("BM_OpenInWindow", "BM_LoadModel", " (goal <= 5)");
    return 0;
}
