// Started programs over the toolkit's process: an argument list, no shell; the process's end is noticed
// by the message loop, so IsRunning follows it while the caller pumps.
#include "platform/window/program.h"

#include <QProcess>

#include "platform/files/dos_files.h"
#include "platform/window/window_qt.h"

namespace csk {

struct ProgramData {
  QProcess* process = new QProcess;
};

StartedProgram::StartedProgram() : data_(std::make_unique<ProgramData>()) {}

StartedProgram::~StartedProgram() {
  // A program that still runs goes on by itself; its process object goes once it has ended.
  QProcess* p = data_->process;
  if (p->state() == QProcess::NotRunning) {
    delete p;
    return;
  }
  QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
}

bool StartedProgram::Start(const std::vector<std::string>& argv, ShowState) {
  if (argv.empty() || argv[0].empty()) return false;
  Application::Ensure();
  std::string program = argv[0];
  std::string host;
  uint8_t attributes = 0;
  if (DosGetAttributes(program, attributes) == kDosOk && !(attributes & kAttrDirectory) &&
      DosToHostPath(program, host) == kDosOk) {
    program = host;
  }
  QStringList args;
  for (size_t i = 1; i < argv.size(); ++i) args << ToQ(argv[i]);
  data_->process->setProgram(QString::fromStdString(program));
  data_->process->setArguments(args);
  // The program starts in the DOS current directory, as a program started from DOS would.
  std::string currentDir;
  std::string hostDir;
  if (DosGetCurrentDir(0, currentDir) == kDosOk && DosToHostPath(currentDir, hostDir) == kDosOk) {
    data_->process->setWorkingDirectory(QString::fromStdString(hostDir));
  }
  data_->process->setProcessChannelMode(QProcess::ForwardedChannels);
  data_->process->start(QIODevice::NotOpen);
  return data_->process->waitForStarted(5000);
}

bool StartedProgram::IsRunning() const { return data_->process->state() != QProcess::NotRunning; }

int StartedProgram::ExitCode() const { return data_->process->exitCode(); }

}  // namespace csk
