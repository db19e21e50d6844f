// The second-copy hand-over over a local socket. A request is three fields, each a 4-byte little-endian
// length and its bytes: the window title, the command number in decimal, the text (1252 bytes). The
// answer is one byte, '1' when the window was found, '0' otherwise.
#include "platform/window/instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/window/window_qt.h"

namespace csk {
namespace {

// A directory of this user that only this user can enter, written to, or list.
bool IsPrivateDirectory(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

QByteArray Field(const std::string& s) {
  QByteArray out;
  const auto n = static_cast<uint32_t>(s.size());
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
  out.append(s.data(), static_cast<qsizetype>(s.size()));
  return out;
}

// Takes one field off the front of buffer; false while it is not complete.
bool TakeField(QByteArray& buffer, std::string& out) {
  if (buffer.size() < 4) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(buffer[i])) << (8 * i);
  if (n > 64 * 1024) {
    buffer.clear();
    return false;
  }
  if (buffer.size() < 4 + static_cast<qsizetype>(n)) return false;
  out.assign(buffer.constData() + 4, n);
  buffer.remove(0, 4 + static_cast<qsizetype>(n));
  return true;
}

}  // namespace

std::string UserRuntimeDirectory() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg != '\0') {
    return IsPrivateDirectory(xdg) ? std::string(xdg) : std::string();
  }
  const std::string dir = "/tmp/caskell-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return IsPrivateDirectory(dir) ? dir : std::string();
}

struct InstanceData {
  std::string name;
  std::string path;
  std::unique_ptr<QLocalServer> server;
};

InstanceChannel::InstanceChannel(const std::string& programName) : data_(std::make_unique<InstanceData>()) {
  data_->name = programName;
  const std::string dir = UserRuntimeDirectory();
  if (!dir.empty()) data_->path = dir + "/" + programName + ".instance";
}

InstanceChannel::~InstanceChannel() {
  if (data_->server) data_->server->close();
}

const std::string& InstanceChannel::SocketPath() const { return data_->path; }
bool InstanceChannel::IsListening() const { return data_->server && data_->server->isListening(); }

bool InstanceChannel::PreviousInstanceRunning() const {
  if (data_->path.empty() || IsListening()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(data_->path));
  const bool up = socket.waitForConnected(1000);
  socket.abort();
  return up;
}

bool InstanceChannel::Listen() {
  if (data_->path.empty()) return false;
  if (IsListening()) return true;
  Application::Ensure();
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = QString::fromStdString(data_->path);
  if (!server->listen(path)) {
    // A socket left by a copy that ended without closing it: nobody answers there, so it is replaced.
    if (PreviousInstanceRunning()) return false;
    QLocalServer::removeServer(path);
    if (!server->listen(path)) return false;
  }
  QLocalServer* s = server.get();
  QObject::connect(s, &QLocalServer::newConnection, s, [s]() {
    while (QLocalSocket* socket = s->nextPendingConnection()) {
      auto* buffer = new QByteArray;
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QObject::destroyed, [buffer]() { delete buffer; });
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer]() {
        buffer->append(socket->readAll());
        QByteArray work = *buffer;
        std::string title, command, text;
        if (!TakeField(work, title) || !TakeField(work, command) || !TakeField(work, text)) return;
        buffer->clear();
        Window* w = FindTopWindow(title);
        if (w != nullptr) {
          if (w->IsMinimized()) {
            w->Show(ShowState::kRestore);
          } else {
            w->BringToTop();
          }
        }
        socket->write(w != nullptr ? "1" : "0");
        socket->flush();
        if (w == nullptr) return;
        // The text is ours now; the command is sent once the answer is on its way.
        const int id = std::atoi(command.c_str());
        const uint64_t serial = w->Impl().serial;
        Application::Instance()->Post([w, serial, id, copy = text]() {
          if (IsLiveWindow(w, serial)) w->SendCommand(id, reinterpret_cast<intptr_t>(copy.c_str()));
        });
      });
    }
  });
  data_->server = std::move(server);
  return true;
}

bool InstanceChannel::HandOver(const std::string& windowTitle, int command, const std::string& text,
                               int timeoutMs) const {
  if (data_->path.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(data_->path));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(Field(windowTitle) + Field(std::to_string(command)) + Field(text));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  if (!socket.waitForReadyRead(timeoutMs)) return false;
  const QByteArray answer = socket.read(1);
  socket.disconnectFromServer();
  return answer == "1";
}

}  // namespace csk
