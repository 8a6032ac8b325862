/*
 * Sets up a loopback listener on a free port whose zero-length queue is taken by one connected but
 * never accepted filler socket, so later connects stall; Close releases both sockets.
 */
#include "tests/support/net/SilentPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentPort::SilentPort() {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // A queue of length 0 holds one connection that is never accepted; the next one waits.
  if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(m_listen, 0) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    Close();
    return;
  }
  m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    Close();
    return;
  }
  // Set only after every step succeeded, so Port stays 0 on any failure.
  m_port = ntohs(a.sin_port);
}

SilentPort::~SilentPort() { Close(); }

void SilentPort::Close() {
  if (m_listen >= 0) ::close(m_listen);
  if (m_filler >= 0) ::close(m_filler);
  // Reset so the destructor's Close after an explicit one closes nothing twice.
  m_listen = m_filler = -1;
}
