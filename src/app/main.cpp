// The editor program: `tindra [FILE...]` opens each file in a window of its own, or a new document
// when no file is given, and runs until the user quits.

#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "app/TindraAppDelegate.h"
#include "app/TindraApplication.h"
#include "app/TindraDocument.h"

namespace {

// The options, read before the window system starts, so that --help and --version answer on
// standard output without a display.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption help{QStringList{"h", "help"}, "Show this help and quit."};
    QCommandLineOption version{QStringList{"v", "version"}, "Show the version and quit."};
    QCommandLineOption screenshot{"screenshot", "Save a picture of the first window to FILE (PNG) once it is shown, then quit.",
                                  "FILE"};

    Options() {
        parser.setApplicationDescription("Tindra, the fixture profile editor.");
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(screenshot);
        parser.addPositionalArgument("FILE", "Profiles to open (.ZoCtrl, .ZoPBin, .ZoProf).", "[FILE...]");
    }
};

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    QCommandLineParser& parser = options.parser;
    if (!parser.parse(argumentsOf(argc, argv))) {
        std::fprintf(stderr, "tindra: %s\nTry 'tindra --help'.\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(options.help)) {
        std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "tindra")), stdout);
        return 0;
    }
    if (parser.isSet(options.version)) {
        std::printf("tindra %s\n", TINDRA_VERSION);
        return 0;
    }

    TindraApplication app(argc, argv);
    app.setApplicationDisplayName("Tindra");
    TindraAppDelegate delegate;
    DocumentController controller(&delegate);
    delegate.awakeFromNib();

    int opened = 0;
    for (const QString& path : parser.positionalArguments()) {
        QString error;
        if (controller.openDocumentWithContentsOfFile(path, &error)) {
            ++opened;
        } else if (!error.isEmpty()) {
            std::fprintf(stderr, "tindra: %s: %s\n", qPrintable(path), qPrintable(error));
        }
    }
    if (opened == 0) controller.newDocument();
    delegate.applicationDidFinishLaunching();

    if (parser.isSet(options.screenshot)) {
        const QString target = parser.value(options.screenshot);
        QTimer::singleShot(500, &app, [&] {
            const auto& documents = controller.documents();
            const bool saved = !documents.empty() && documents.front()->window()->grab().save(target, "PNG");
            if (!saved) std::fprintf(stderr, "tindra: cannot save the screenshot to %s\n", qPrintable(target));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    const int status = app.exec();
    delegate.applicationWillTerminate();
    return status;
}
