// SPDX-License-Identifier: MIT
#include "gui/ctessaromapp.h"

#include "app/commandlineerror.h"
#include "app/profilestore.h"
#include "app/terminationwatcher.h"
#include "session/editorsession.h"
#include "ui/appicon.h"
#include "ui/controlids.h"
#include "ui/ctessaromdlg.h"

#include <QCheckBox>
#include <QCommandLineParser>
#include <QListWidget>
#include <QSessionManager>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tessarom {

namespace {

struct StartOptions
{
    MainWindowOptions window;
    int selectIcon = 0;    // select this icon after start-up (0: none)
    int selectMessage = 0; // switch to message mode and select this message (0: none)
    bool showLcd = false;
};

// The command line of the desktop tool, shared by the start-up and by --help/--version.
struct CommandLine
{
    CommandLine()
    {
        parser.setApplicationDescription(
            QStringLiteral("Picture content tool for small embedded LCD devices"));
        parser.addOptions({project, root, icon, message, lcd});
        // A file manager opens a project as `tessarom FILE`: the same as --project FILE.
        parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QStringLiteral("The parameter file to open (as --project FILE)."),
            QStringLiteral("[FILE]"));
    }

    QCommandLineParser parser;
    const QCommandLineOption help{parser.addHelpOption()};
    const QCommandLineOption version{parser.addVersionOption()};
    const QCommandLineOption project{
        QStringLiteral("project"),
        QStringLiteral("The parameter file to use instead of the one beside the program."),
        QStringLiteral("FILE")};
    const QCommandLineOption root{
        QStringLiteral("root"),
        QStringLiteral("The root directory of the pictures for this run (not saved)."),
        QStringLiteral("DIR")};
    const QCommandLineOption icon{QStringLiteral("select-icon"),
                                  QStringLiteral("Select icon N after start-up."),
                                  QStringLiteral("N")};
    const QCommandLineOption message{
        QStringLiteral("select-message"),
        QStringLiteral("Switch to message mode and select message N after start-up."),
        QStringLiteral("N")};
    const QCommandLineOption lcd{QStringLiteral("show-lcd"),
                                 QStringLiteral("Show the virtual LCD after start-up.")};
};

bool parseCommandLine(const QStringList& arguments, StartOptions& options)
{
    CommandLine line;
    QCommandLineParser& parser = line.parser;
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1 || (files.size() == 1 && parser.isSet(line.project))) {
        std::fprintf(stderr, "tessarom: give one parameter file, as FILE or as --project FILE\n");
        return false;
    }
    options.window.projectPath = files.isEmpty() ? parser.value(line.project) : files.front();
    options.window.rootDir = parser.value(line.root);
    options.selectIcon = parser.value(line.icon).toInt();
    options.selectMessage = parser.value(line.message).toInt();
    options.showLcd = parser.isSet(line.lcd);
    return true;
}

// Selects entry row as a click would, even the entry highlighted at start-up.
void selectEntry(QListWidget* list, int row)
{
    {
        const QSignalBlocker block(list);
        list->clearSelection();
    }
    list->setCurrentRow(row);
}

// The preselections of the command line, made as the user would make them.
void preselect(CTESSAROMDlg& window, const StartOptions& options)
{
    if (options.selectMessage > 0) {
        if (auto* mode = window.findChild<QCheckBox*>(controlName(ids::kMsgMode));
            mode && !mode->isChecked())
            mode->click();
        selectEntry(window.recordList(), options.selectMessage - 1);
    } else if (options.selectIcon > 0) {
        selectEntry(window.recordList(), options.selectIcon - 1);
    }
    if (options.showLcd)
        window.OnShowLcd();
}

} // namespace

namespace {

// The options QGuiApplication and QApplication take for themselves (and remove before the
// tool's own are read), those with a value first.
bool isQtOption(const QString& arg, bool* takesValue)
{
    static const char* const kWithValue[] = {"platform",
                                             "platformpluginpath",
                                             "platformtheme",
                                             "plugin",
                                             "qwindowgeometry",
                                             "qwindowicon",
                                             "qwindowtitle",
                                             "session",
                                             "display",
                                             "geometry",
                                             "style",
                                             "stylesheet",
                                             "name",
                                             "title",
                                             "visual",
                                             "qmljsdebugger",
                                             "fn",
                                             "font",
                                             "bg",
                                             "background",
                                             "fg",
                                             "foreground",
                                             "btn",
                                             "button",
                                             "im",
                                             "inputstyle",
                                             "cmap"};
    static const char* const kFlags[] = {"reverse", "widgetcount", "nograb",
                                         "dograb",  "sync",        "testability"};
    if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-") ||
        arg == QLatin1String("--"))
        return false;
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    const bool valueJoined = equals >= 0;
    if (valueJoined)
        name.truncate(equals);
    for (const char* option : kWithValue)
        if (name == QLatin1String(option)) {
            *takesValue = !valueJoined;
            return true;
        }
    for (const char* option : kFlags)
        if (name == QLatin1String(option)) {
            *takesValue = false;
            return true;
        }
    return false;
}

// The arguments without Qt's own, as the tool's parser sees them once QApplication has
// taken its options.
QStringList withoutQtOptions(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool takesValue = false;
        if (i > 0 && isQtOption(arguments.at(i), &takesValue)) {
            if (takesValue)
                ++i;
            continue;
        }
        if (arguments.at(i) == QLatin1String("--")) {
            kept += arguments.mid(i);
            break;
        }
        kept << arguments.at(i);
    }
    return kept;
}

int usageError(const QString& text)
{
    std::fprintf(stderr, "tessarom: %s\nTry 'tessarom --help'.\n", text.toLocal8Bit().constData());
    return 2;
}

} // namespace

int CTESSAROMApp::answerBeforeStart(int argc, char** argv)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSAROM_VERSION));
    // Such a name would open, or create, another file than the one meant.
    if (const QString name = firstArgumentNotUtf8(argc, argv); !name.isEmpty())
        return usageError(QStringLiteral("%1: the file name is not valid UTF-8").arg(name));
    CommandLine line;
    if (!line.parser.parse(withoutQtOptions(QCoreApplication::arguments())))
        return usageError(commandLineErrorText(line.parser));
    const bool help = line.parser.isSet(line.help) ||
                      line.parser.optionNames().contains(QStringLiteral("help-all"));
    if (!help && !line.parser.isSet(line.version)) {
        const QStringList files = line.parser.positionalArguments();
        if (files.size() > 1 || (files.size() == 1 && line.parser.isSet(line.project)))
            return usageError(QStringLiteral("give one parameter file, as FILE or as --project "
                                             "FILE"));
        return -1;
    }
    const QString text =
        help ? line.parser.helpText()
             : QStringLiteral("tessarom %1\n").arg(QStringLiteral(TESSAROM_VERSION));
    const QByteArray bytes = text.toLocal8Bit();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
            static_cast<std::size_t>(bytes.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tessarom: standard output: %s\n",
                     std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return 0;
}

CTESSAROMApp::CTESSAROMApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The application name stays the executable's base name, as the profile store expects.
    setOrganizationName(QString::fromUtf8(ProfileStore::kOrganisation));
    setApplicationVersion(QStringLiteral(TESSAROM_VERSION));
    // The installed desktop entry and icon carry the reverse-DNS id; Wayland matches on it.
    setDesktopFileName(QString::fromLatin1(kDesktopId));
    setWindowIcon(applicationIcon());
}

int CTESSAROMApp::InitInstance()
{
    StartOptions options;
    if (!parseCommandLine(arguments(), options))
        return 1;
    // The open project lives as long as the application.
    EditorSession session;
    options.window.session = &session;
    auto window = std::make_unique<CTESSAROMDlg>(std::move(options.window));
    // The file named is not a project and the user kept it: nothing was opened.
    if (session.document().openRefused())
        return 1;
    // The window ends through its close command only; its end is the application's end.
    connect(window.get(), &QDialog::finished, this, &QCoreApplication::quit);
    // Told to end (kill, a closed terminal, the end of the desktop session): what can be
    // saved without a question is saved, and nothing waits for an answer.
    TerminationWatcher termination;
    CTESSAROMDlg* shown = window.get();
    // Before anything that may ask: the unsaved image is kept for the next start.
    connect(&termination, &TerminationWatcher::terminationRequested, &session,
            [&session] { session.document().keepUnsavedForRecovery(); });
    connect(&termination, &TerminationWatcher::terminationRequested, shown,
            &CTESSAROMDlg::endOnTermination);
    connect(this, &QGuiApplication::commitDataRequest, shown,
            [&session](QSessionManager&) { session.document().saveBeforeClose(); });
    window->show();
    preselect(*window, options);
    const int status = exec();
    window.reset();
    return status;
}

} // namespace tessarom
