#include "app/ChmViewerQuery.h"

#include <QCoreApplication>
#include <utility>

namespace vscope {
namespace {

// xdg-mime reads a few small files; more than this means it hangs.
constexpr int kDeadlineMs = 5000;

}  // namespace

QStringList ChmViewerQuery::ChmTypes() {
  return {QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")};
}

void ChmViewerQuery::Start(std::function<void(bool hasViewer)> answer) {
  // Owned by the application object until it deletes itself, so that it also goes at exit.
  auto* query = new ChmViewerQuery(std::move(answer));
  query->setParent(QCoreApplication::instance());
  query->AskNext();
}

ChmViewerQuery::ChmViewerQuery(std::function<void(bool)> answer)
    : answer_(std::move(answer)), remaining_(ChmTypes()) {
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  // Its standard input is closed and its messages are not ours to show.
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(QProcess::nullDevice());
  connect(&process_, &QProcess::finished, this, &ChmViewerQuery::Finished);
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      Answer(false);
    }
  });
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { Answer(false); });
  deadline_.start(kDeadlineMs);
}

void ChmViewerQuery::AskNext() {
  if (remaining_.isEmpty()) {
    Answer(false);
    return;
  }
  process_.start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), remaining_.takeFirst()});
}

void ChmViewerQuery::Finished(int exitCode, QProcess::ExitStatus status) {
  if (answered_) {
    return;
  }
  // It names the application's desktop file, or prints nothing when there is none.
  if (status == QProcess::NormalExit && exitCode == 0 &&
      !process_.readAllStandardOutput().trimmed().isEmpty()) {
    Answer(true);
    return;
  }
  AskNext();
}

void ChmViewerQuery::Answer(bool hasViewer) {
  if (answered_) {
    return;
  }
  answered_ = true;
  deadline_.stop();
  answer_(hasViewer);
  // A query still running is killed when the process object goes.
  deleteLater();
}

}  // namespace vscope
