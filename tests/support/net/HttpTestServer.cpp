/*
 * Runs a loopback HTTP or HTTPS server that answers each request path from a registered script and
 * records every request it reads. Start optionally builds a TLS context, binds and listens, then
 * starts AcceptLoop, which starts one Serve thread for each accepted socket. Serve runs the
 * handshake and then calls ServeOne until the connection should end. ServeOne parses the head and
 * the body, records the request and notifies waiters, then Answer writes the chosen script's
 * reply, shaped by its flags. m_handlers, m_fallback, m_requests and m_threads are shared under
 * m_lock, and the loops poll m_stop and m_stallGeneration in 20 ms slices.
 */
#include "tests/support/net/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <random>

namespace {

std::string Lower(std::string s) {
  // Each char is cast to unsigned char first, so bytes above 127 are valid input to tolower.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string Trim(const std::string& s) {
  // A string made only of whitespace gives an empty result.
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// This text is used only when the script sets no reason of its own; any unlisted code is sent with
// the reason "Status".
const char* ReasonOf(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Value of a header parameter such as boundary=... or name="...".
std::string Param(const std::string& header, const std::string& key) {
  // The search runs on a lowered copy, but the value is cut from the original header, which keeps
  // its case. Positions agree because lowering does not change the length.
  std::string low = Lower(header);
  size_t pos = 0;
  while ((pos = low.find(key + "=", pos)) != std::string::npos) {
    // A match counts only at the start or after a space or ';'. In `form-data; filename="b";
    // name="a"`, the key name first hits inside filename, which is skipped, and then matches "
    // name=".
    if (pos == 0 || low[pos - 1] == ' ' || low[pos - 1] == ';') break;
    pos += key.size();
  }
  // A missing key gives an empty string.
  if (pos == std::string::npos) return std::string();
  pos += key.size() + 1;
  // A quoted value runs to the next quote, or to the end if there is none. An unquoted value runs
  // to ';' and is trimmed.
  if (pos < header.size() && header[pos] == '"') {
    size_t end = header.find('"', pos + 1);
    return header.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
  }
  size_t end = header.find(';', pos);
  return Trim(header.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
}

std::vector<HttpTestServer::Part> ParseMultipart(const std::string& contentType,
                                                 const std::string& body) {
  std::vector<HttpTestServer::Part> parts;
  // A body that is not form-data, or has no boundary, gives no parts.
  if (Lower(contentType).find("multipart/form-data") == std::string::npos) return parts;
  std::string boundary = Param(contentType, "boundary");
  if (boundary.empty()) return parts;
  const std::string delim = "--" + boundary;
  size_t pos = body.find(delim);
  while (pos != std::string::npos) {
    pos += delim.size();
    // "--" right after a delimiter marks the closing delimiter.
    if (body.compare(pos, 2, "--") == 0) break;
    if (body.compare(pos, 2, "\r\n") == 0) pos += 2;
    size_t headEnd = body.find("\r\n\r\n", pos);
    if (headEnd == std::string::npos) break;
    // The data ends at the CRLF before the next delimiter. A part with no header end or no
    // following delimiter ends parsing, and earlier parts are kept.
    size_t next = body.find("\r\n" + delim, headEnd + 4);
    if (next == std::string::npos) break;
    HttpTestServer::Part part;
    std::string heads = body.substr(pos, headEnd - pos);
    size_t lineStart = 0;
    // The `<=` lets the last header line, which has no CRLF, still be read.
    while (lineStart <= heads.size()) {
      size_t lineEnd = heads.find("\r\n", lineStart);
      std::string line = heads.substr(lineStart, lineEnd == std::string::npos ? std::string::npos
                                                                              : lineEnd - lineStart);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = Lower(Trim(line.substr(0, colon)));
        std::string value = Trim(line.substr(colon + 1));
        if (name == "content-disposition") {
          part.name = Param(value, "name");
          part.filename = Param(value, "filename");
        } else if (name == "content-type") {
          part.contentType = value;
        }
      }
      if (lineEnd == std::string::npos) break;
      lineStart = lineEnd + 2;
    }
    part.data = body.substr(headEnd + 4, next - headEnd - 4);
    parts.push_back(part);
    // pos lands on the next delimiter itself, so the loop's `+= delim.size()` steps past it
    // without another search.
    pos = next + 2;
  }
  return parts;
}

}  // namespace

// Once broken is set it stays set, and both SendAll and RecvSome then fail without touching the
// socket.
struct HttpTestServer::Conn {
  int fd = -1;
  SSL* ssl = nullptr;
  bool broken = false;

  bool SendAll(const char* data, size_t size) {
    while (size > 0 && !broken) {
      ssize_t n;
      if (ssl) {
        // Each write is capped at 1 MiB so the count fits an int; the loop sends the rest.
        int r = SSL_write(ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20)));
        n = r > 0 ? r : -1;
      } else {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
        n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
      }
      if (n <= 0) {
        broken = true;
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return !broken;
  }
  bool SendAll(const std::string& s) { return SendAll(s.data(), s.size()); }

  // Reads what is there within `ms`: >0 bytes, 0 on time-out, -1 when closed or broken.
  int RecvSome(std::string& out, int ms) {
    if (broken) return -1;
    // TLS may already hold decrypted bytes that poll cannot see, so poll is skipped while
    // SSL_pending reports any.
    if (!(ssl && SSL_pending(ssl) > 0)) {
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, ms);
      if (r == 0) return 0;
      // An interrupted poll is treated as a time-out.
      if (r < 0) return errno == EINTR ? 0 : -1;
    }
    char buf[16384];
    int n;
    if (ssl) {
      n = SSL_read(ssl, buf, sizeof buf);
    } else {
      n = static_cast<int>(::recv(fd, buf, sizeof buf, 0));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    }
    // recv returning 0 is the peer's orderly close.
    if (n <= 0) {
      broken = true;
      return -1;
    }
    out.append(buf, static_cast<size_t>(n));
    return n;
  }
};

std::string HttpTestServer::Request::Header(const std::string& name) const {
  // Names match without regard to case and the first match wins. A missing header and an empty one
  // both give "", and HasHeader tells them apart.
  std::string low = Lower(name);
  for (const auto& h : headers)
    if (Lower(h.first) == low) return h.second;
  return std::string();
}

bool HttpTestServer::Request::HasHeader(const std::string& name) const {
  std::string low = Lower(name);
  for (const auto& h : headers)
    if (Lower(h.first) == low) return true;
  return false;
}

HttpTestServer::HttpTestServer() : HttpTestServer(Options()) {}

HttpTestServer::HttpTestServer(const Options& options) : m_options(options) {
  // A path with no script gets 404 "not found" until SetFallback replaces it.
  Script missing;
  missing.status = 404;
  missing.body = "not found";
  m_fallback = std::make_shared<const Script>(missing);
}

HttpTestServer::~HttpTestServer() {
  Stop();
  // The TLS context is freed only here, so a Stop and a later Start reuse it.
  if (m_ctx) SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

std::string HttpTestServer::RandomBody(size_t size, unsigned seed) {
  // The same seed and size always give the same bytes, one low byte of each draw.
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& ch : s) ch = static_cast<char>(gen() & 0xFF);
  return s;
}

bool HttpTestServer::Start() {
  // TLS writes go through write(2); a peer that hung up must not kill the test process.
  ::signal(SIGPIPE, SIG_IGN);
  // TLS is used only when both a certificate and a key are given, and the context is built once.
  // If either fails to load, Start returns false before anything listens.
  if (!m_options.certPem.empty() && !m_options.keyPem.empty() && !m_ctx) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return false;
    BIO* cb = BIO_new_mem_buf(m_options.certPem.data(), static_cast<int>(m_options.certPem.size()));
    X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    BIO_free(cb);
    BIO* kb = BIO_new_mem_buf(m_options.keyPem.data(), static_cast<int>(m_options.keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    BIO_free(kb);
    bool ok = cert && key && SSL_CTX_use_certificate(ctx, cert) == 1 &&
              SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) {
      SSL_CTX_free(ctx);
      return false;
    }
    m_ctx = ctx;
  }
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  int one = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(m_options.port);
  if (::inet_pton(AF_INET, m_options.bindAddress.c_str(), &addr.sin_addr) != 1 ||
      ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_listen, 256) != 0) {
    ::close(m_listen);
    m_listen = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
  // With option port 0 the kernel picks a port, and it is read back here for Url.
  m_port = ntohs(addr.sin_port);
  // m_stop is cleared before the thread starts, so a server can be started again after Stop.
  m_stop = false;
  m_acceptThread = std::thread(&HttpTestServer::AcceptLoop, this);
  return true;
}

void HttpTestServer::Stop() {
  if (m_listen < 0) return;
  m_stop = true;
  // The accept thread is joined first, so no new connection thread can join m_threads after the
  // swap.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> g(m_lock);
    threads.swap(m_threads);
  }
  // Threads are joined outside the lock, because Serve threads take m_lock to record requests and
  // find scripts.
  for (auto& t : threads) t.join();
  ::close(m_listen);
  m_listen = -1;
}

std::string HttpTestServer::Url(const std::string& path, const std::string& host) const {
  // The scheme follows whether a TLS context exists.
  return std::string(m_ctx ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

void HttpTestServer::Set(const std::string& path, const Script& script) {
  SharedScript shared = std::make_shared<const Script>(script);
  std::lock_guard<std::mutex> g(m_lock);
  // One shared script object answers every request to this path, and a later Set for the same path
  // replaces it.
  m_handlers[path] = [shared](const Request&) { return shared; };
}

void HttpTestServer::SetBody(const std::string& path, const std::string& body) {
  Script s;
  s.body = body;
  Set(path, s);
}

void HttpTestServer::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> g(m_lock);
  m_handlers[path] = [handler = std::move(handler)](const Request& req) {
    // The handler runs on the connection's thread for each request. ScriptFor calls it after
    // releasing m_lock, so it may call locking members such as Requests.
    return std::make_shared<const Script>(handler(req));
  };
}

void HttpTestServer::SetFallback(const Script& script) {
  std::lock_guard<std::mutex> g(m_lock);
  m_fallback = std::make_shared<const Script>(script);
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_requests;
}

std::vector<HttpTestServer::Request> HttpTestServer::RequestsFor(const std::string& path) const {
  std::vector<Request> out;
  std::lock_guard<std::mutex> g(m_lock);
  for (const auto& r : m_requests)
    if (r.path == path) out.push_back(r);
  return out;
}

size_t HttpTestServer::RequestCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_requests.size();
}

bool HttpTestServer::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> g(m_lock);
  // The wait ends once the total number of recorded requests reaches count. It returns false if
  // the time-out passes first.
  return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs),
                            [&] { return m_requests.size() >= count; });
}

// Each stall loop compares against the generation it captured, so one increment releases every
// stall waiting at that moment.
void HttpTestServer::ReleaseStalls() { ++m_stallGeneration; }

void HttpTestServer::AcceptLoop() {
  // Connections are numbered from 1 in accept order, and each request carries its connection's
  // number.
  int serial = 0;
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    // The 20 ms poll bounds how long a Stop waits for this loop.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++m_connections;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    char text[INET_ADDRSTRLEN] = "";
    // This records which local address the client reached; it stays empty if getsockname fails.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
      ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    std::lock_guard<std::mutex> g(m_lock);
    // Threads collect in m_threads until Stop joins them.
    m_threads.emplace_back(&HttpTestServer::Serve, this, fd, ++serial, std::string(text));
  }
}

void HttpTestServer::Serve(int fd, int serial, std::string localAddress) {
  Conn c;
  c.fd = fd;
  bool ok = true;
  if (m_ctx) {
    c.ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
    SSL_set_fd(c.ssl, fd);
    // If the handshake fails, no request is served and the socket is closed.
    ok = SSL_accept(c.ssl) == 1;
  }
  std::string buffer;
  while (ok && !m_stop && ServeOne(c, buffer, serial, localAddress)) {
  }
  if (c.ssl) {
    // A close-notify is sent only on a healthy connection. resetAfter marks the connection broken
    // to avoid one.
    if (!c.broken) SSL_shutdown(c.ssl);
    SSL_free(c.ssl);
  }
  ::close(fd);
}

HttpTestServer::SharedScript HttpTestServer::ScriptFor(const Request& req) {
  Source source;
  {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_handlers.find(req.path);
    // The lookup uses the path without its query string.
    if (it == m_handlers.end()) return m_fallback;
    source = it->second;
  }
  return source(req);
}

// Waits `ms` while watching for a stop; with watchPeer, also ends when the peer closes.
bool HttpTestServer::Pause(Conn& c, int ms, bool watchPeer) {
  // Returns true only when the full time has passed, and false on stop or, with watchPeer, on peer
  // close. Bytes the peer sends meanwhile are read and discarded.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!m_stop) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return true;
    int slice = static_cast<int>(std::min<long long>(left, 20));
    if (watchPeer) {
      std::string sink;
      if (c.RecvSome(sink, slice) < 0) return false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
  }
  return false;
}

bool HttpTestServer::ServeOne(Conn& c, std::string& buffer, int serial,
                              const std::string& localAddress) {
  size_t headEnd;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    // A head without its blank line within 64 KiB drops the connection.
    if (m_stop || buffer.size() > (1 << 16)) return false;
    if (c.RecvSome(buffer, 20) < 0) return false;
  }
  Request req;
  req.connection = serial;
  req.localAddress = localAddress;
  std::string head = buffer.substr(0, headEnd);
  // Bytes after the head stay in buffer across calls, which holds the body and any pipelined next
  // request.
  buffer.erase(0, headEnd + 4);
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  size_t sp1 = first.find(' ');
  size_t sp2 = first.rfind(' ');
  // "GET /a HTTP/1.1" gives method GET, target /a and version HTTP/1.1. A line with a single space
  // has sp2 == sp1 and is rejected.
  if (sp1 == std::string::npos || sp2 == sp1) return false;
  req.method = first.substr(0, sp1);
  req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  req.version = first.substr(sp2 + 1);
  // "/f?x=1" becomes the path "/f", while target keeps the query.
  req.path = req.target.substr(0, req.target.find('?'));
  while (lineEnd != std::string::npos) {
    size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    size_t colon = line.find(':');
    // Lines without a colon are ignored.
    if (colon != std::string::npos)
      req.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  bool continueSent = false;
  if (Lower(req.Header("Expect")) == "100-continue") {
    // The 100 Continue is sent before reading the body, and continueSent keeps Answer from sending
    // a second one.
    c.SendAll("HTTP/1.1 100 Continue\r\n\r\n");
    continueSent = true;
  }
  if (Lower(req.Header("Transfer-Encoding")).find("chunked") != std::string::npos) {
    for (;;) {
      size_t le;
      while ((le = buffer.find("\r\n")) == std::string::npos)
        if (m_stop || c.RecvSome(buffer, 20) < 0) return false;
      // The size is hex, so "1a" means 26. The loop waits for the size line, the data and the
      // trailing CRLF, and a zero-size chunk ends the body.
      size_t size = std::strtoul(buffer.substr(0, le).c_str(), nullptr, 16);
      while (buffer.size() < le + 2 + size + 2)
        if (m_stop || c.RecvSome(buffer, 20) < 0) return false;
      req.body.append(buffer, le + 2, size);
      buffer.erase(0, le + 2 + size + 2);
      if (size == 0) break;
    }
  } else {
    // A missing Content-Length parses as 0, giving an empty body.
    size_t length = std::strtoull(req.Header("Content-Length").c_str(), nullptr, 10);
    while (buffer.size() < length)
      if (m_stop || c.RecvSome(buffer, 20) < 0) return false;
    req.body = buffer.substr(0, length);
    buffer.erase(0, length);
  }
  req.parts = ParseMultipart(req.Header("Content-Type"), req.body);
  {
    std::lock_guard<std::mutex> g(m_lock);
    // The request is recorded before it is answered, so WaitForRequests also sees requests whose
    // answers stall or close.
    m_requests.push_back(req);
  }
  m_changed.notify_all();
  const SharedScript script = ScriptFor(req);
  const Script& s = *script;
  bool keep = Answer(c, req, s, continueSent);
  // The connection is kept only if the answer went through, the script does not close, the client
  // did not ask to close, and the version is exactly HTTP/1.1.
  return keep && !s.close && Lower(req.Header("Connection")) != "close" && req.version == "HTTP/1.1";
}

bool HttpTestServer::Answer(Conn& c, const Request& req, const Script& s, bool continueSent) {
  // The connection is dropped without sending anything.
  if (s.closeUnanswered) return false;
  if (s.stallBeforeHeaders) {
    // The request waits until ReleaseStalls, a stop or the peer's close, and then the connection
    // ends with no reply.
    unsigned gen = m_stallGeneration;
    while (!m_stop && gen == m_stallGeneration)
      if (!Pause(c, 20, true)) break;
    return false;
  }
  // A delay does not watch the peer, so a close during the delay is noticed only when writing.
  if (s.delayMs > 0 && !Pause(c, s.delayMs, false)) return false;
  if (!s.raw.empty()) {
    // Raw bytes go out as they are, and then the connection closes.
    c.SendAll(s.raw);
    return false;
  }
  if (s.interimContinue && !continueSent) c.SendAll("HTTP/1.1 100 Continue\r\n\r\n");

  int status = s.status;
  // The part of the script's body this answer carries, sliced in place.
  const char* body = s.body.data();
  size_t size = s.body.size();
  std::vector<std::pair<std::string, std::string>> headers;
  std::string range = req.Header("Range");
  if (s.ranges && status == 200 && range.compare(0, 6, "bytes=") == 0) {
    std::string spec = range.substr(6);
    size_t dash = spec.find('-');
    unsigned long long total = size;
    unsigned long long from = std::strtoull(spec.substr(0, dash).c_str(), nullptr, 10);
    unsigned long long to = total ? total - 1 : 0;
    // An end beyond the body is clamped to the last byte.
    if (dash != std::string::npos && dash + 1 < spec.size())
      to = std::min<unsigned long long>(to, std::strtoull(spec.substr(dash + 1).c_str(), nullptr, 10));
    if (dash == std::string::npos || from >= total || to < from) {
      status = 416;
      size = 0;
      headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
    } else {
      status = 206;
      body += from;
      size = static_cast<size_t>(to - from + 1);
      headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                std::to_string(to) + "/" + std::to_string(total));
    }
  }
  // With exactHeaders, only the script's own headers are sent.
  if (!s.exactHeaders) {
    // contentLength can announce a length that differs from the bytes actually sent.
    long long announced = s.contentLength >= 0 ? s.contentLength : static_cast<long long>(size);
    headers.emplace_back("Content-Length", std::to_string(announced));
    if (s.ranges) headers.emplace_back("Accept-Ranges", "bytes");
    if (!s.location.empty()) headers.emplace_back("Location", s.location);
    headers.emplace_back("Connection", s.close ? "close" : "keep-alive");
  }
  // Script headers are appended after the generated ones, so a name can appear twice.
  for (const auto& h : s.headers) headers.push_back(h);
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " +
                    (s.reason.empty() ? ReasonOf(status) : s.reason) + "\r\n";
  for (const auto& h : headers)
    out += (s.lowerCaseHeaders ? Lower(h.first) : h.first) + ": " + h.second + "\r\n";
  out += "\r\n";
  if (!c.SendAll(out)) return false;
  // HEAD gets the headers, including Content-Length, but no body, and the connection stays open.
  if (req.method == "HEAD") return true;

  size_t limit = size;
  // stallAfter and resetAfter each cut the body short, and the smaller one wins.
  if (s.stallAfter >= 0) limit = std::min<size_t>(limit, static_cast<size_t>(s.stallAfter));
  if (s.resetAfter >= 0) limit = std::min<size_t>(limit, static_cast<size_t>(s.resetAfter));
  // With trickleBytes 0 the body goes out in one call. With limit 4096 and trickleBytes 1000,
  // pieces of 1000, 1000, 1000, 1000 and 96 are sent, with pauses between them but none after the
  // last.
  size_t step = s.trickleBytes ? s.trickleBytes : limit;
  for (size_t pos = 0; pos < limit;) {
    size_t n = std::min(step, limit - pos);
    if (!c.SendAll(body + pos, n)) return false;
    pos += n;
    if (s.trickleBytes && pos < limit && !Pause(c, s.trickleMs, false)) return false;
  }
  if (s.resetAfter >= 0) {
    // A zero linger makes the coming close send a reset instead of a normal close.
    linger lg{1, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    c.broken = true;  // no TLS close-notify: the peer must see a reset
    return false;
  }
  if (s.stallAfter >= 0) {
    // After the partial body, the connection waits for ReleaseStalls, a stop or the peer's close,
    // and then closes.
    unsigned gen = m_stallGeneration;
    while (!m_stop && gen == m_stallGeneration)
      if (!Pause(c, 20, true)) break;
    return false;
  }
  // An announced length other than the body's leaves the stream unusable for another request.
  return s.contentLength < 0 || s.contentLength == static_cast<long long>(size);
}
