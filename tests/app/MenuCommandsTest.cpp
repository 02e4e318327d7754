// "Volume Control..." and "Help Contents": what they start or open, that they never wait for
// it, and that nothing is reported when nothing can start.
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <string>

#include "AppFixture.h"
#include "app/MenuCommands.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

// Runs the test with PATH set to the given folders, and puts it back afterwards.
class SearchPath {
 public:
  explicit SearchPath(const QString& path) : saved_(qgetenv("PATH")) {
    qputenv("PATH", path.toLocal8Bit());
  }
  ~SearchPath() { qputenv("PATH", saved_); }
  SearchPath(const SearchPath&) = delete;
  SearchPath& operator=(const SearchPath&) = delete;

 private:
  QByteArray saved_;
};

class MenuCommands : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
  }
  // An executable shell script in the test's folder.
  void WriteScript(const QString& name, const QByteArray& body) const {
    QFile file(Folder() + QStringLiteral("/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
  }
  // A stand-in for the desktop's opener that keeps the URL it was given in the file "opened",
  // with the shell's built-in commands only, so that it runs whatever the PATH.
  void WriteOpener() const {
    WriteScript(QStringLiteral("xdg-open"), "printf '%s' \"$1\" > \"${0%/*}/opened\"\n");
  }
  // The URL the stand-in opener was given, once it has written it.
  QUrl OpenedUrl() const {
    QFile opened(Folder() + QStringLiteral("/opened"));
    if (!QTest::qWaitFor([&] { return opened.size() > 0; }, 10000) ||
        !opened.open(QIODevice::ReadOnly)) {
      return {};
    }
    return QUrl::fromEncoded(opened.readAll());
  }
};

TEST_F(MenuCommands, VolumeControlPrefersPavucontrolOnItsInputTab) {
  WriteScript(QStringLiteral("pavucontrol"), "exit 0\n");
  {
    const SearchPath path(Folder());
    const ProgramCommand command = VolumeControlCommand();
    EXPECT_EQ(command.program, QStringLiteral("pavucontrol"));
    EXPECT_EQ(command.arguments, QStringList{QStringLiteral("--tab=4")});
  }
  {
    const SearchPath path(Folder() + QStringLiteral("/nothing-here"));
    const ProgramCommand command = VolumeControlCommand();
    EXPECT_EQ(command.program, QStringLiteral("x-terminal-emulator"));
    EXPECT_EQ(command.arguments, (QStringList{QStringLiteral("-e"), QStringLiteral("alsamixer"),
                                              QStringLiteral("-V"), QStringLiteral("capture")}));
  }
}

TEST_F(MenuCommands, VolumeControlStartsTheMixerWithoutWaitingForIt) {
  // The stand-in mixer records its arguments, one a line, and then waits to be released.
  WriteScript(QStringLiteral("pavucontrol"),
              "d=${0%/*}\n"
              "printf '%s\\n' \"$@\" > \"$d/arguments.part\" && mv \"$d/arguments.part\" "
              "\"$d/arguments\"\n"
              "i=0\n"
              "while [ ! -e \"$d/release\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
              ": > \"$d/finished\"\n");
  const SearchPath path(Folder() + QStringLiteral(":/usr/bin:/bin"));
  main->MenuVolume->trigger();
  QFile arguments(Folder() + QStringLiteral("/arguments"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return arguments.exists(); }, 10000));
  // The handler has returned while the mixer still runs.
  EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/finished")));
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  EXPECT_EQ(arguments.readAll(), QByteArray("--tab=4\n"));
  EXPECT_TRUE(messages.shown.empty());
  // Released, it ends before the test's folder goes.
  QFile release(Folder() + QStringLiteral("/release"));
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Folder() + QStringLiteral("/finished")); },
                              10000));
}

TEST_F(MenuCommands, NothingIsReportedWhenNoMixerCanStart) {
  const SearchPath path(Folder() + QStringLiteral("/nothing-here"));
  main->MenuVolume->trigger();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(main->isVisible());
}

// Sends what this process writes to its standard output and error, the terminal the program
// was started from, to a file until Restore(), so that a test sees what a helper left there.
class CapturedTerminal {
 public:
  explicit CapturedTerminal(const QString& path) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int file =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    savedOut_ = ::dup(STDOUT_FILENO);
    savedErr_ = ::dup(STDERR_FILENO);
    ::dup2(file, STDOUT_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~CapturedTerminal() { Restore(); }
  CapturedTerminal(const CapturedTerminal&) = delete;
  CapturedTerminal& operator=(const CapturedTerminal&) = delete;
  void Restore() {
    if (savedOut_ < 0) {
      return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut_, STDOUT_FILENO);
    ::dup2(savedErr_, STDERR_FILENO);
    ::close(savedOut_);
    ::close(savedErr_);
    savedOut_ = savedErr_ = -1;
  }

 private:
  int savedOut_ = -1;
  int savedErr_ = -1;
};

// A helper that has much to say says it to the null device, not on the program's terminal:
// Debian's own xdg-open on a desktop with no browser and no CHM viewer (some 19 lines), and
// stand-ins that talk on both outputs. Each helper leaves the file "opened" when it is done.
TEST_F(MenuCommands, HelpersSayNothingOnTheProgramsTerminal) {
  ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/xdg-open")))
      << "xdg-open (Debian xdg-utils) is one of the program's packages";
  // The real opener in an empty home with no applications, on a display it finds no browser for.
  const QByteArray realOpener =
      "d=${0%/*}\n"
      "/usr/bin/env -u WAYLAND_DISPLAY -u BROWSER -u XDG_CURRENT_DESKTOP DISPLAY=:99 HOME=\"$d\" "
      "XDG_DATA_HOME=\"$d/none\" XDG_DATA_DIRS=\"$d/none\" XDG_CONFIG_HOME=\"$d/none\" "
      "XDG_CONFIG_DIRS=\"$d/none\" PATH=/usr/bin:/bin /usr/bin/xdg-open \"$1\"\n"
      "printf '%s' \"$1\" > \"$d/opened\"\n";
  const QByteArray chatter =
      "i=0\n"
      "while [ $i -lt 19 ]; do echo \"complaint $i\"; echo \"complaint $i\" >&2; i=$((i+1)); done\n"
      "printf '%s' \"$1\" > \"${0%/*}/opened\"\n";
  struct Case {
    const char* name;
    QAction* command;
    const char* helper;
    QByteArray script;
  };
  const Case cases[] = {{"HelpContentsDebiansOpener", main->menuContents, "xdg-open", realOpener},
                        {"HelpContents", main->menuContents, "xdg-open", chatter},
                        {"VolumeControl", main->MenuVolume, "pavucontrol", chatter}};
  // No CHM viewer: the query says nothing, and the pages are opened.
  WriteScript(QStringLiteral("xdg-mime"), "exit 0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScript(QString::fromLatin1(c.helper), c.script);
    QFile::remove(Folder() + QStringLiteral("/opened"));
    const SearchPath path(Folder());
    const QString terminal = Folder() + QStringLiteral("/terminal");
    CapturedTerminal captured(terminal);
    c.command->trigger();
    const bool ran = OpenedUrl().isValid();
    captured.Restore();
    EXPECT_TRUE(ran) << "the helper did not run";
    QFile said(terminal);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    EXPECT_EQ(said.readAll(), QByteArray());
    EXPECT_TRUE(messages.shown.empty());
    QFile::remove(Folder() + QStringLiteral("/") + QString::fromLatin1(c.helper));
  }
}

// What the desktop says about CHM files, played by a stand-in xdg-mime on the PATH, decides
// whether "Help Contents" opens the help file or the HTML pages beside the program.
struct HelpCase {
  const char* name;
  const char* xdgMime;  // the stand-in's script after recording its arguments; null: none
  bool pagesInstalled;
  const char* opened;  // beside the program
  const char* asked;   // the MIME types the stand-in was asked about, one a line
};

TEST_F(MenuCommands, HelpContentsOpensTheHelpFileOnlyWhereAViewerTakesIt) {
  const HelpCase cases[] = {
      {"ViewerForTheCanonicalType",
       "[ \"$3\" = application/vnd.ms-htmlhelp ] && echo xchm.desktop\nexit 0\n", true,
       "vantor-scope.chm", "application/vnd.ms-htmlhelp\n"},
      {"ViewerForTheOlderAlias",
       "[ \"$3\" = application/x-chm ] && echo kchmviewer.desktop\nexit 0\n", true,
       "vantor-scope.chm", "application/vnd.ms-htmlhelp\napplication/x-chm\n"},
      {"NoViewer", "exit 0\n", true, "vantor-scope-help/index.html",
       "application/vnd.ms-htmlhelp\napplication/x-chm\n"},
      {"QueryFails", "echo 'xdg-mime: no method' >&2\nexit 4\n", true,
       "vantor-scope-help/index.html", "application/vnd.ms-htmlhelp\napplication/x-chm\n"},
      {"NoXdgMime", nullptr, true, "vantor-scope-help/index.html", ""},
      {"NoPagesInstalled", "echo xchm.desktop\n", false, "vantor-scope.chm", ""},
  };
  const QString pages = Folder() + QStringLiteral("/vantor-scope-help");
  const QString asked = Folder() + QStringLiteral("/asked");
  WriteOpener();
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Folder() + QStringLiteral("/xdg-mime"));
    QFile::remove(asked);
    QDir(pages).removeRecursively();
    if (c.xdgMime != nullptr) {
      WriteScript(
          QStringLiteral("xdg-mime"),
          QByteArray(
              "[ \"$1 $2\" = 'query default' ] && printf '%s\\n' \"$3\" >> \"${0%/*}/asked\"\n") +
              c.xdgMime);
    }
    if (c.pagesInstalled) {
      ASSERT_TRUE(QDir().mkpath(pages));
      QFile index(pages + QStringLiteral("/index.html"));
      ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    }
    const SearchPath path(Folder());
    QFile::remove(Folder() + QStringLiteral("/opened"));
    main->menuContents->trigger();
    EXPECT_EQ(OpenedUrl().toLocalFile(), Folder() + QStringLiteral("/") + c.opened);
    QFile askedFile(asked);
    EXPECT_EQ(askedFile.open(QIODevice::ReadOnly) ? askedFile.readAll() : QByteArray(),
              QByteArray(c.asked));
    EXPECT_TRUE(messages.shown.empty());
  }
}

TEST(HelpFileUrl, KeepsTheWholePathWhateverItsCharacters) {
  struct Case {
    const char* program;
    const char* help;
  };
  const Case cases[] = {
      {"/opt/scope/vantor-scope", "/opt/scope/vantor-scope.chm"},
      {"/opt/scope/vantor-scope.bin", "/opt/scope/vantor-scope.chm"},
      {"/home/a b/#1 100%/v.2/scope", "/home/a b/#1 100%/v.2/scope.chm"},
      {"/home/x?y/scope", "/home/x?y/scope.chm"},
  };
  for (const Case& c : cases) {
    const QUrl url = HelpFileUrl(c.program);
    EXPECT_TRUE(url.isLocalFile()) << c.program;
    EXPECT_EQ(url.toLocalFile().toStdString(), std::string(c.help));
  }
  // Bytes that are no valid text reach the opener as they are, percent-encoded.
  const QUrl latin1 = HelpPagesUrl("/home/caf\xE9/scope");
  EXPECT_TRUE(latin1.isValid());
  EXPECT_EQ(latin1.toEncoded(), QByteArray("file:///home/caf%E9/scope-help/index.html"));
}

}  // namespace
}  // namespace vscope::testing
