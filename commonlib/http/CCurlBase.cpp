/*
 * Wraps one libcurl easy handle and links libcurl's header, body and upload callbacks to a
 * CurlListener. Each callback holds a reference to the transfer and runs its handler through
 * WhileActive. Its results reach the main thread as posted tasks. There, the trampolines pass a
 * result on only when the transfer is still referenced and CurlListener::IsAlive accepts its
 * listener. Abandon clears m_active under m_streamLock before closing.
 */
#include "commonlib/http/CCurlBase.h"

#include <windows.h>

#include "commonlib/http/CCurlWorkshop.h"
#include "commonlib/http/CurlListener.h"
#include "commonlib/thread/MainThreadQueue.h"
#include "commonlib/thread/MainThreadTask2.h"
#include "commonlib/thread/MainThreadTask3.h"

CCurlBase::CCurlBase(CCurlWorkshop* workshop, CurlListener* listener)
    : m_easy(nullptr),
      m_listener(listener),
      m_workshop(workshop),
      m_progressEnabled(false),
      m_pendingBytes(0),
      m_lastProgressTick(0),
      m_active(true) {}

CCurlBase::~CCurlBase() { FreeEasy(); }

// Reuses the handle when one exists, since curl_easy_reset clears its options but keeps its live
// connections and caches. Returns nullptr when InitCurlOnce fails.
CURL* CCurlBase::PrepareEasy() {
  if (!m_easy) {
    m_easy = CCurlWorkshop::InitCurlOnce() ? curl_easy_init() : nullptr;
  } else {
    curl_easy_reset(m_easy);
  }
  return m_easy;
}

void CCurlBase::FreeEasy() {
  if (m_easy) {
    curl_easy_cleanup(m_easy);
    m_easy = nullptr;
  }
}

void CCurlBase::NoteRequestSent() {
  if (!m_easy) return;
  // The request's lines count only once sent; the body bytes as they go.
  long lines = 0;
  curl_off_t body = 0;
  curl_easy_getinfo(m_easy, CURLINFO_REQUEST_SIZE, &lines);
  curl_easy_getinfo(m_easy, CURLINFO_SIZE_UPLOAD_T, &body);
  // Negative counts clamp to 0, so 300 request bytes plus 1000 body bytes note 1300.
  const uint64_t sent = static_cast<uint64_t>(lines > 0 ? lines : 0) + static_cast<uint64_t>(body > 0 ? body : 0);
  // Never less than once noted: a redirect's new request starts over in libcurl's counts.
  if (sent > m_requestBytesSent.load()) m_requestBytesSent = sent;
}

void CCurlBase::Abandon() {
  // Clearing m_active and closing form one step for any code taking the same lock.
  std::lock_guard<std::mutex> guard(m_streamLock);
  m_active = false;
  Close();
}

// Runs on the main thread from a posted task, by which time the listener may be gone, hence the
// IsAlive check.
void CCurlBase::OnDoneTrampoline(const CRefPtr<CCurlBase>& t, int value) {
  if (t && CurlListener::IsAlive(t->m_listener)) t->m_listener->OnCurlDone(t.get(), value);
}

void CCurlBase::OnRecvProgressTrampoline(const CRefPtr<CCurlBase>& t, unsigned int value) {
  if (t && CurlListener::IsAlive(t->m_listener)) t->m_listener->OnRecvProgress(t.get(), value);
}

void CCurlBase::OnSendProgressTrampoline(const CRefPtr<CCurlBase>& t, unsigned int value) {
  if (t && CurlListener::IsAlive(t->m_listener)) t->m_listener->OnSendProgress(t.get(), value);
}

void CCurlBase::OnResponseCodeTrampoline(const CRefPtr<CCurlBase>& t, int value,
                                         const ProtoValue& headers) {
  if (t && CurlListener::IsAlive(t->m_listener)) t->m_listener->OnResponseCode(t.get(), value, headers);
}

void CCurlBase::OnRemovedTrampoline(const CRefPtr<CCurlBase>& t, int value) {
  if (t && CurlListener::IsAlive(t->m_listener)) t->m_listener->OnRemoved(t.get(), value);
}

void CCurlBase::OnAddedTrampoline(const CRefPtr<CCurlBase>& t, int value) {
  if (t && CurlListener::IsAlive(t->m_listener)) t->m_listener->OnAdded(t.get(), value);
}

void PostCurlResult(CurlResultForwarder forwarder, const CRefPtr<CCurlBase>& transfer, int value) {
  // The task holds its own reference to the transfer, keeping it alive until the main thread runs
  // it.
  CRefPtr<MainThreadTaskBase> task =
      new MainThreadTask2<CRefPtr<CCurlBase>, const CRefPtr<CCurlBase>&, int, int>(forwarder,
                                                                                  transfer, value);
  PostToMainThread(InvokeMainThreadTask, task);
}

void PostCurlProgress(CurlProgressForwarder forwarder, const CRefPtr<CCurlBase>& transfer,
                      unsigned int value) {
  CRefPtr<MainThreadTaskBase> task =
      new MainThreadTask2<CRefPtr<CCurlBase>, const CRefPtr<CCurlBase>&, unsigned int,
                          unsigned int>(forwarder, transfer, value);
  PostToMainThread(InvokeMainThreadTask, task);
}

void PostCurlResponse(const CRefPtr<CCurlBase>& transfer, int httpCode, const ProtoValue& headers) {
  CRefPtr<MainThreadTaskBase> task =
      new MainThreadTask3<CRefPtr<CCurlBase>, const CRefPtr<CCurlBase>&, int, int, ProtoValue,
                          const ProtoValue&>(CCurlBase::OnResponseCodeTrampoline, transfer,
                                             httpCode, headers);
  PostToMainThread(InvokeMainThreadTask, task);
}

size_t CurlHeaderCallback(char* data, size_t size, size_t nmemb, void* user) {
  CCurlBase* t = static_cast<CCurlBase*>(user);
  if (!t) return 0;
  // Keeps t alive for the whole callback, even if every other holder lets go meanwhile.
  CRefPtr<CCurlBase> hold(t);
  size_t n = 0;
  t->WhileActive([&] { n = t->OnRecieveHeader(data, size * nmemb); });
  return n;
}

size_t CurlWriteCallback(char* data, size_t size, size_t nmemb, void* user) {
  CCurlBase* t = static_cast<CCurlBase*>(user);
  if (!t) return 0;
  CRefPtr<CCurlBase> hold(t);
  size_t n = 0;
  // Returning 0 for nonzero data makes libcurl abort the transfer with a write error.
  if (!t->WhileActive([&] { n = t->OnRecieveBody(data, size * nmemb); })) return 0;
  t->m_pendingBytes += n;
  // Bytes gather in m_pendingBytes and are posted in bursts: with the last post at tick 1000,
  // writes at 1005 only add to the count, and a write at 1011 posts the sum and resets it. The
  // unsigned difference stays right across the tick count's wraparound.
  if (t->m_progressEnabled && static_cast<uint32_t>(GetTickCount() - t->m_lastProgressTick) > 10) {
    t->m_lastProgressTick = GetTickCount();
    PostCurlProgress(CCurlBase::OnRecvProgressTrampoline, hold,
                     static_cast<unsigned int>(t->m_pendingBytes));
    if (t->m_workshop) t->m_workshop->GetSpeedCenter().AddDownloadSize(t->m_pendingBytes);
    t->m_pendingBytes = 0;
  }
  return n;
}

size_t CurlReadCallback(char* buffer, size_t size, size_t nmemb, void* user) {
  CCurlBase* t = static_cast<CCurlBase*>(user);
  if (!t) return 0;
  CRefPtr<CCurlBase> hold(t);
  size_t n = 0;
  // For a read callback, 0 tells libcurl the upload has ended.
  if (!t->WhileActive([&] { n = t->OnSendBody(buffer, size * nmemb); })) return 0;
  // Upload progress is posted at most about every 100 ms. It carries only this call's bytes, so
  // bytes read between posts are not reported.
  if (t->m_progressEnabled && static_cast<uint32_t>(GetTickCount() - t->m_lastProgressTick) > 100) {
    t->m_lastProgressTick = GetTickCount();
    PostCurlProgress(CCurlBase::OnSendProgressTrampoline, hold, static_cast<unsigned int>(n));
  }
  return n;
}
