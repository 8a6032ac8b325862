// A loopback port that answers no connection: its listening socket's queue is full, so the
// system drops every new connection's first packet and a client's connect waits until the
// client gives up. Nothing of a request can reach it. Close frees the port for a server.
#pragma once

#include <cstdint>

class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  // 0 when no port could be set up.
  uint16_t Port() const { return m_port; }
  void Close();

 private:
  int m_listen = -1;
  int m_filler = -1;  // the one connection the queue holds
  uint16_t m_port = 0;
};
