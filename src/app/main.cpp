// The editor program: `tindra [FILE...]` opens each file in a window of its own, or a new document
// when no file is given, and runs until the user quits.

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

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
    QCommandLineOption screenshot{"screenshot", "Save a picture of the first window to FILE (PNG) once it is shown, or of the screen while a question waits, then quit.",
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

    // With --screenshot, the picture is taken half a second after start, even while opening waits on
    // a question (the profile choice of a bundle of several profiles): then the screen is taken, so
    // the question shows over what lies under it, and the program ends without waiting for an answer.
    // On a busy machine the window or the question may not be on the screen yet after half a second:
    // the picture then waits for it (looking again every tenth of a second, for at most a minute).
    int screenshotStatus = -1;
    std::function<void(int)> takeScreenshot;
    if (parser.isSet(options.screenshot)) {
        const QString target = parser.value(options.screenshot);
        takeScreenshot = [&, target](int triesLeft) {
            QPixmap picture;
            if (QWidget* question = QApplication::activeModalWidget()) {
                const QWindow* shown = question->windowHandle();
                if (triesLeft > 0 && (shown == nullptr || !shown->isExposed())) {
                    QTimer::singleShot(100, &app, [&, triesLeft] { takeScreenshot(triesLeft - 1); });
                    return;
                }
                question->repaint();  // on the screen before the screen is read back
                if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0);
            } else if (!controller.documents().empty()) {
                picture = controller.documents().front()->window()->grab();
            } else if (triesLeft > 0) {
                QTimer::singleShot(100, &app, [&, triesLeft] { takeScreenshot(triesLeft - 1); });
                return;
            }
            const bool saved = !picture.isNull() && picture.save(target, "PNG");
            if (!saved) std::fprintf(stderr, "tindra: cannot save the screenshot to %s\n", qPrintable(target));
            screenshotStatus = saved ? 0 : 1;
            QCoreApplication::exit(screenshotStatus);
        };
        QTimer::singleShot(500, &app, [&] { takeScreenshot(600); });
    }

    int opened = 0;
    for (const QString& path : parser.positionalArguments()) {
        QString error;
        // A file that cannot be opened is reported as the Open command reports it.
        if (controller.openDocumentReportingError(path, &error)) {
            ++opened;
        } else if (screenshotStatus >= 0) {
            break;
        } else if (!error.isEmpty()) {
            std::fprintf(stderr, "tindra: %s: %s\n", qPrintable(path), qPrintable(error));
        }
    }
    if (screenshotStatus >= 0) {
        delegate.applicationWillTerminate();
        return screenshotStatus;
    }
    if (opened == 0) controller.newDocument();
    delegate.applicationDidFinishLaunching();

    const int status = app.exec();
    delegate.applicationWillTerminate();
    return status;
}
