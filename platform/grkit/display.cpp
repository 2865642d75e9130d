/*
 * Probes a display server by opening a connection to its socket and closing it again at once; no
 * data is sent. Both checks turn a display name into an address, and local ones go through
 * tryLocalSocket, which builds the socket address for tryConnect. These helpers give 0 or an errno
 * number, and the checks turn that into a DisplayCheck with the reason in words. Nothing is kept
 * between calls.
 */
#include "platform/grkit/display.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform::grkit {

namespace {

constexpr int kAnswerMs = 2000;  // how long a server far away may take to answer

// 0 when something accepts a connection at `address`, or is there but too busy to take
// it now; else the errno of the connection.
int tryConnect(const sockaddr* address, socklen_t length, int family) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  int err = 0;
  if (::connect(fd, address, length) != 0) {
    err = errno;
    // The socket is non-blocking, so a connection may still be under way here. It becomes writable
    // once it has succeeded or failed, and SO_ERROR then tells which; a wait that runs out counts
    // as ETIMEDOUT.
    if (err == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      err = ::poll(&wait, 1, kAnswerMs) == 1 ? 0 : ETIMEDOUT;
      socklen_t size = sizeof err;
      if (err == 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) err = errno;
    }
    if (err == EAGAIN) err = 0;  // a full queue of connections: the server is there
  }
  ::close(fd);
  return err;
}

// Connects to a local socket, by its path or (`abstract`) in the abstract namespace.
int tryLocalSocket(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  // The strict limit leaves room for the zero byte that ends a path.
  if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name starts with a zero byte and has no terminator, since a trailing zero would
  // count as part of the name. A path includes its terminator, so a 17-character name takes 18
  // bytes either way.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  return tryConnect(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX);
}

DisplayCheck there() { return DisplayCheck{true, {}}; }

DisplayCheck notThere(const std::string& why) { return DisplayCheck{false, why}; }

}  // namespace

DisplayCheck checkXDisplay(const std::string& display) {
  const std::string named = "no X server at display " + display;
  // [protocol/][host]:number[.screen]
  const std::size_t colon = display.rfind(':');
  std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
  const std::size_t slash = host.find('/');
  // Drops a protocol prefix, so "tcp/host:0" leaves "host"; a leading slash marks a socket path
  // and stays.
  if (slash != std::string::npos && host[0] != '/') host.erase(0, slash + 1);
  const std::string rest = colon == std::string::npos ? "" : display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  // At most five digits pass, so std::stoi below can neither throw nor overflow.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
      number.size() > 5) {
    return notThere("DISPLAY=" + display + " is not the name of an X display");
  }

  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (tryLocalSocket(path, true) == 0) return there();
    const int err = tryLocalSocket(path, false);
    if (err == 0) return there();
    return notThere(named + " (" + path + ": " + std::strerror(err) + ")");
  }
  if (host[0] == '/') {  // a socket path given whole
    const int err = tryLocalSocket(host, false);
    return err == 0 ? there() : notThere(named + " (" + host + ": " + std::strerror(err) + ")");
  }

  // "localhost:10.0" has number 10 and so port 6010; the screen part plays no role.
  const std::string port = std::to_string(6000 + std::stoi(number));
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) return notThere(named + " (" + host + ": " + ::gai_strerror(lookup) + ")");
  // Stays the result if the list is empty; otherwise the error of the last address tried is
  // reported.
  int err = ENOENT;
  for (const addrinfo* a = found; a != nullptr && err != 0; a = a->ai_next) {
    err = tryConnect(a->ai_addr, a->ai_addrlen, a->ai_family);
  }
  ::freeaddrinfo(found);
  if (err == 0) return there();
  return notThere(named + " (" + host + " port " + port + ": " + std::strerror(err) + ")");
}

DisplayCheck checkWaylandDisplay(const std::string& display, const std::string& runtimeDir) {
  const std::string named = "no Wayland compositor at " + display;
  if (display.empty()) return notThere("WAYLAND_DISPLAY is empty");
  if (display[0] != '/' && runtimeDir.empty()) {
    return notThere(named + " (XDG_RUNTIME_DIR is not set)");
  }
  const std::string path = display[0] == '/' ? display : runtimeDir + "/" + display;
  const int err = tryLocalSocket(path, false);
  return err == 0 ? there() : notThere(named + " (" + path + ": " + std::strerror(err) + ")");
}

}  // namespace platform::grkit
