/*
 * Runs one GET or POST through the command engine and decides what to do after each failed
 * attempt. Get, Post and GetWithIps build the address list; Launch moves https addresses first and
 * saves the first one; Submit registers the command with the current manager. Each attempt gets a
 * fresh CCurlHttp transfer in Start, and Done walks a retry ladder: the same address, the next
 * spare address, the known server addresses, then one DNS lookup on a CDNSThread whose answer
 * returns through cmd_dns_result_callback. Finish ends every path and posts the body and error
 * pair to the caller on the main thread.
 */
#include "commonlib/http/CHttpCommand.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "commonlib/core/IBufferStream.h"
#include "commonlib/core/OBufferStream.h"
#include "commonlib/http/CCurlHttp.h"
#include "commonlib/http/CCurlWorkshop.h"
#include "commonlib/http/CDNSThread.h"
#include "commonlib/http/CHttpMgr.h"
#include "commonlib/http/HttpChannel.h"
#include "commonlib/http/HttpLog.h"
#include "commonlib/http/ResultCodes.h"
#include "commonlib/logger/report/HttpErrorReport.h"
#include "commonlib/thread/MainThreadQueue.h"
#include "commonlib/thread/MainThreadTask4.h"
#include "commonlib/util/CommonUtils.h"
#include "commonlib/util/StringUtils.h"

CCurlWorkshop* g_commandWorkshop = nullptr;
CHttpMgr* g_commandManager = nullptr;

namespace {
const wchar_t kFile[] = L"http\\HttpCommand";

// Keeps only the low 32 bits of the pointer; it is used only as an id in log lines.
unsigned Id(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

bool HttpCommandEngineInit() { return HttpChannel::Open(g_commandWorkshop, g_commandManager); }

bool HttpCommandEngineUninit() { return HttpChannel::Close(g_commandWorkshop, g_commandManager); }

// False while the command channel has no manager, so a DNS answer that arrives before set-up or
// after shutdown is refused.
bool IsCommandRegistered(CHttpBase* request) {
  return g_commandManager && g_commandManager->IsRegistered(request);
}

CHttpCommand::CHttpCommand()
    : CHttpBase(g_commandWorkshop, g_commandManager),
      m_resultCallback(nullptr),
      m_userData(nullptr),
      m_reportErrors(false),
      m_sendOnce(false),
      m_dnsRetried(false),
      m_useResolved(false),
      m_dnsPending(false),
      m_fallbackError() {
  // Start of a transfer to the first answer, and status line to status line, may each take up to
  // kAnswerTimeoutMs (20000 ms).
  m_totalTimeout = kAnswerTimeoutMs;
}

CHttpCommand::~CHttpCommand() {
  // Stopping the lookup first clears m_dnsPending, so a DNS answer that arrives while the base
  // stops is refused by cmd_dns_result_callback.
  StopDnsThread();
  CHttpBase::Stop();
}

void CHttpCommand::StopDnsThread() {
  // Cleared before the wait, so an answer delivered during DestroyThread already sees the command
  // as not waiting.
  m_dnsPending = false;
  if (m_dnsThread) {
    // A run that does not end within the wait keeps the thread object alive itself and
    // reports nothing (it sees its stop flag within 20 ms).
    m_dnsThread->DestroyThread(100);
    m_dnsThread.reset();
  }
}

bool CHttpCommand::IsDottedIpv4(const std::wstring& text) {
  int parts = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t dot = text.find(L'.', pos);
    std::wstring part = text.substr(pos, dot == std::wstring::npos ? std::wstring::npos : dot - pos);
    // At most three digits, so wcstol cannot overflow.
    if (part.empty() || part.size() > 3) return false;
    for (wchar_t ch : part)
      if (ch < L'0' || ch > L'9') return false;
    if (std::wcstol(part.c_str(), nullptr, 10) > 255) return false;
    ++parts;
    if (dot == std::wstring::npos) break;
    pos = dot + 1;
  }
  return parts == 4;
}

bool CHttpCommand::GetWithIps(const std::wstring& allUrls, const std::wstring& url, void* userData,
                              const std::wstring& ipList, HttpCommandCallback callback) {
  // An empty allUrls keeps the list as it is.
  if (!allUrls.empty()) m_urls = StringUtils::SplitToList(allUrls);
  if (!url.empty()) {
    for (auto it = m_urls.begin(); it != m_urls.end();)
      it = (*it == url || it->size() < 3) ? m_urls.erase(it) : std::next(it);
  }
  if (!ipList.empty()) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::vector<std::wstring> parts;
    StringUtils::Split(parts, ipList, L";", true);
    // Picks without replacement: "a;b;c;d" gives three distinct addresses in random order, "a;b"
    // gives both.
    for (int i = 0; i < 3 && !parts.empty(); ++i) {
      size_t k = static_cast<size_t>(std::rand()) % parts.size();
      m_resolvedAddresses.push_back(parts[k]);
      parts.erase(parts.begin() + static_cast<long>(k));
    }
  }
  return Get(url, userData, callback);
}

bool CHttpCommand::AddFirstUrl(const std::wstring& url) {
  // A command whose transfer is running refuses a new request.
  if (m_started) return false;
  // A url shorter than 3 characters is not added, but the call still succeeds if spare addresses
  // remain.
  if (url.size() >= 3) m_urls.push_front(url);
  return !m_urls.empty();
}

bool CHttpCommand::Launch(void* userData, HttpCommandCallback callback) {
  m_userData = userData;
  m_reportErrors = false;
  m_resultCallback = callback;
  CommonUtils::SortHttpsFirst(m_urls);
  // The saved first address supplies the host for the DNS lookup and the port for resolved
  // addresses, after m_urls has been emptied.
  m_savedUrl = GetUrl();
  m_dnsRetried = false;
  m_useResolved = false;
  return Submit();
}

bool CHttpCommand::Get(const std::wstring& url, void* userData, HttpCommandCallback callback) {
  if (!AddFirstUrl(url)) return false;
  return Launch(userData, callback);
}

bool CHttpCommand::Post(const std::string& body, const std::wstring& url, HttpCommandCallback callback) {
  if (!AddFirstUrl(url)) return false;
  m_body = body;
  m_postSize = body.size();
  // Start checks method 2 to attach m_body as the input stream.
  m_method = 2;
  return Launch(nullptr, callback);
}

bool CHttpCommand::Submit() {
  // Each attempt's result map starts empty, so only the last attempt's codes remain.
  m_result.clear();
  if (!g_commandManager || !g_commandWorkshop) return false;
  // The channel of today: a command made before the channel was set up, or kept across a
  // restart of it, still holds the one of its construction (null, or freed).
  m_manager = g_commandManager;
  m_workshop = g_commandWorkshop;
  g_commandManager->Add(this);
  return true;
}

const std::wstring& CHttpCommand::GetUrl() {
  if (!m_urls.empty()) return m_urls.front();
  // Once the addresses are used up, the saved url stays the reported url; SetupCurl makes the
  // connection go to the resolved address.
  if (!m_resolvedAddresses.empty()) return m_savedUrl;
  return m_emptyUrl;
}

void CHttpCommand::SetupCurl() {
  // Applies only in resolved mode (m_urls empty): the connection is pinned to the first resolved
  // address, on the saved url's port.
  if (m_urls.empty() && !m_savedUrl.empty() && !m_resolvedAddresses.empty()) {
    JF_HTTP_LOG(kLogInfo, kFile, L"CHttpCommand setip %s %s", GetUrl().c_str(),
                m_resolvedAddresses.front().c_str());
    SetIp(L"", m_resolvedAddresses.front(), static_cast<uint16_t>(CommonUtils::GetUrlPort(m_savedUrl)));
  }
  CHttpBase::SetupCurl();
}

uint64_t CHttpCommand::Start() {
  if (m_started) return 0;
  // Each attempt gets its own transfer; the previous one is let go first.
  ReleaseTransfer();
  CCurlHttp* t = new CCurlHttp(m_workshop, m_manager);
  t->m_output = new OBufferStream();
  if (m_method == 2 && !m_body.empty())
    t->m_input = new IBufferStream(m_body.data(), static_cast<uint32_t>(m_body.size()), true);
  m_curlHttp = t;
  return CHttpBase::Start();
}

bool CHttpCommand::Stop() {
  StopDnsThread();
  return CHttpBase::Stop();
}

void CHttpCommand::OnResponseCode(int httpCode, const ProtoValue& headers) {
  CHttpBase::OnResponseCode(httpCode, headers);
  // Resets the answer clock, so a slow body that keeps sending status lines is timed from the last
  // one.
  m_startTick = GetTickCount();
  m_result[L"http"][L"code"] = httpCode;
}

void CHttpCommand::PostHttpCommandResult(HttpCommandCallback callback, void* userData,
                                         const std::string& body, int errorType, int errorCode) {
  // The body is copied into the task, so the caller's callback runs on the main thread after this
  // command may have moved on.
  CRefPtr<MainThreadTaskBase> task =
      new MainThreadTask4<void*, void*, std::string, const std::string&, int, int, int, int>(
          callback, userData, body, errorType, errorCode);
  PostToMainThread(InvokeMainThreadTask, task);
}

void CHttpCommand::Retry() {
  // Records when the retry was requested, then registers the command again for another start.
  m_retryPending = true;
  m_retryTick = GetTickCount();
  Submit();
}

namespace {
// A failure that another attempt on the same address may cure.
bool IsRetryable(ErrorPair error) {
  // Any nonzero curl code, or the command's own time-out.
  return (error.type == kErrCurl && error.code != 0) ||
         (error.type == kErrUser && error.code == static_cast<int>(ResultCode::kRequestTimedOut));
}

// A failure that a different address may cure.
bool CallsForOtherAddress(ErrorPair error) {
  // Also a nonzero HTTP status: another server may answer where this one refused.
  return IsRetryable(error) || (error.type == kErrHttp && error.code != 0);
}
}  // namespace

void CHttpCommand::Done(int errorType, int errorCode) {
  // Keeps the transfer alive through the Stop calls in the ladder, which release it.
  CRefPtr<CCurlBase> hold = m_curlHttp;
  ErrorPair error{errorType, errorCode};
  if (!hold) {
    JF_HTTP_LOG(kLogError, kFile, L"m_curlHttp is Null et:%d ec:%d", error.type, error.code);
    return;
  }
  CCurlHttp* transfer = static_cast<CCurlHttp*>(hold.get());
  std::wstring ip = StringUtils::AnsiToWide(transfer->GetServerIp());
  // Only libcurl failures are read back from the result map; HTTP and user failures are used as
  // reported.
  if (error.type == kErrCurl) error = ReadCurlFailure(transfer, error.code);
  std::string body = transfer->CopyBufferedBody();
  std::wstring url = GetUrl();
  // A once-only request that sent at least one byte ends here, whatever the failure: sending it
  // again could count it twice.
  if (m_sendOnce && !error.Ok() && transfer->GetRequestBytesSent() > 0) {
    Finish(error, body, url, ip, true);
    return;
  }
  // Ladder order: same address, then the next spare. Each step that succeeds has already
  // resubmitted, so Done just returns.
  if (RetrySameAddress(error, url, ip) || TrySpareAddress(error, url, ip)) return;
  // The resolved address that just failed is dropped, so the next attempt uses the following one.
  if (m_useResolved && !m_resolvedAddresses.empty()) m_resolvedAddresses.pop_front();
  // Resolved addresses and the lookup both need the saved url; without it the failure is final.
  if (!m_savedUrl.empty() && (TryResolvedAddresses(error) || StartLookup(error))) return;
  Finish(error, body, url, ip, true);
}

ErrorPair CHttpCommand::ReadCurlFailure(CCurlHttp* transfer, int curlCode) {
  m_result[L"curl"][L"code"] = curlCode;
  ErrorPair stream = transfer->GetOutputError();
  // A stream error is recorded under its type's name only when that type has one.
  if (stream.code != 0 && ErrorTypeName(stream.type)) m_result[ErrorTypeName(stream.type)][L"code"] = stream.code;
  // The pair returned comes from GetError, not from curlCode.
  ErrorPair error = ErrorPair::Unpack(GetError());
  if (error.type == kErrCurl && error.code == CURLE_PEER_FAILED_VERIFICATION)
    JF_HTTP_LOG(kLogInfo, kFile, L"ssl 验证失败:%s", GetUrl().c_str());
  return error;
}

bool CHttpCommand::RetrySameAddress(ErrorPair error, const std::wstring& url, const std::wstring& ip) {
  // With any spare (a second url or resolved addresses) an address gets one retry before the
  // ladder moves on; alone it gets m_retryLimit.
  uint32_t limit = (m_urls.size() > 1 || !m_resolvedAddresses.empty())
                       ? 1u
                       : static_cast<uint32_t>(m_retryLimit);
  if (m_attempts > limit || !IsRetryable(error)) return false;
  Stop();
  if (m_reportErrors)
    GetHttpErrorLog().AddRecord(1, ResultCode::kCommandFailedRecord, error.type, error.code,
                                L"CHttpCommand::Done() 失败重试....url:%s ip:%s", url.c_str(), ip.c_str());
  JF_HTTP_LOG(kLogError, kFile, L"CHttpCommand::Done() 重试.... type:%d code:%d  url:%s ip:%s", error.type,
              error.code, url.c_str(), ip.c_str());
  Retry();
  return true;
}

bool CHttpCommand::TrySpareAddress(ErrorPair error, const std::wstring& url, const std::wstring& ip) {
  if (m_urls.size() <= 1 || !CallsForOtherAddress(error)) return false;
  Stop();
  // A new address starts with a fresh attempt count.
  m_attempts = 0;
  // After the pop, GetUrl in the log below already names the spare address.
  m_urls.pop_front();
  JF_HTTP_LOG(kLogInfo, kFile,
              L"CHttpCommand::Done() type:%d code:%d  url:%s ip:%s 连接失败，尝试使用备用地址:%s", error.type,
              error.code, url.c_str(), ip.c_str(), GetUrl().c_str());
  if (m_reportErrors)
    GetHttpErrorLog().AddRecord(1, ResultCode::kCommandFailedRecord, error.type, error.code,
                                L"CHttpCommand::Done() url:%s ip:%s 连接失败，尝试使用备用地址:%s",
                                url.c_str(), ip.c_str(), GetUrl().c_str());
  Retry();
  return true;
}

bool CHttpCommand::TryResolvedAddresses(ErrorPair error) {
  if (m_resolvedAddresses.empty() || !CallsForOtherAddress(error)) return false;
  Stop();
  m_attempts = 0;
  // Emptying the list switches GetUrl and SetupCurl to resolved mode.
  m_urls.clear();
  JF_HTTP_LOG(kLogInfo, kFile, L"CHttpCommand::Done() 重试ip列表.... type:%d code:%d url:%s", error.type,
              error.code, m_savedUrl.c_str());
  m_useResolved = true;
  Retry();
  return true;
}

bool CHttpCommand::StartLookup(ErrorPair error) {
  // At most one lookup per request: m_dnsRetried is cleared only by Launch.
  if (m_dnsRetried || !CallsForOtherAddress(error)) return false;
  m_attempts = 0;
  JF_HTTP_LOG(kLogInfo, kFile, L"CHttpCommand::Done() 开始重试DNS解析.... type:%d code:%d url:%s ",
              error.type, error.code, m_savedUrl.c_str());
  m_retryPending = true;
  m_retryTick = GetTickCount();
  m_dnsRetried = true;
  // Kept so that the final result reports the failure that led to the lookup, not a lookup
  // failure.
  m_fallbackError = error;
  std::string host = StringUtils::WideToUtf8(CommonUtils::GetUrlHost(m_savedUrl));
  if (!m_dnsThread) m_dnsThread = std::make_shared<CDNSThread>();
  if (!m_dnsThread->Resolve(this, host, cmd_dns_result_callback)) {
    // No lookup can start: that is a failed lookup.
    FinishAfterFailedLookup();
    return true;
  }
  // The command stays registered while the lookup runs, and its clock runs on: a
  // time-out retries the last address (the lookup stops with it) and the ladder ends
  // without a second lookup. A lookup that a time-out started waits without a clock;
  // the lookup itself always answers.
  m_dnsPending = true;
  return true;
}

void CHttpCommand::Finish(ErrorPair error, const std::string& body, const std::wstring& url,
                          const std::wstring& ip, bool logFailure) {
  Stop();
  if (!error.Ok() && logFailure) {
    JF_HTTP_LOG(kLogError, kFile, L"CHttpCommand::Done() 最终失败.... type:%d code:%d  url:%s ip:%s",
                error.type, error.code, url.c_str(), ip.c_str());
    if (m_reportErrors)
      GetHttpErrorLog().AddRecord(2, ResultCode::kCommandFailedRecord, error.type, error.code,
                                  L"CHttpCommand::Done() 最终失败.... url:%s ip:%s", url.c_str(), ip.c_str());
  }
  // Emptied on every path, so the next Get or Post on this object starts from its own addresses.
  m_urls.clear();
  m_resolvedAddresses.clear();
  m_attempts = 0;
  // Nothing of this request may pin or shape the next one of the same object.
  m_fixedAddresses.clear();
  ClearHeaders();
  ClearFormFields();
  if (m_resultCallback) PostHttpCommandResult(m_resultCallback, m_userData, body, error.type, error.code);
}

void CHttpCommand::FinishAfterFailedLookup() {
  Stop();
  ErrorPair error = m_fallbackError;
  JF_HTTP_LOG(kLogInfo, kFile, L"CHttpCommand::OnDNSResult() 解析DNS失败 type:%d code:%d  url:%s",
              error.type, error.code, m_savedUrl.c_str());
  Finish(error, std::string(), m_savedUrl, std::wstring(), false);
}

void CHttpCommand::OnDNSResult(const std::wstring& domain, const std::wstring& ipList) {
  // Stops the last transfer and the lookup thread, which also clears m_dnsPending.
  Stop();
  // The failure that led to the lookup, not what the result map says now.
  ErrorPair error = m_fallbackError;
  m_urls.clear();
  m_resolvedAddresses.clear();
  if (m_savedUrl.empty()) {
    JF_HTTP_LOG(kLogInfo, kFile, L"CHttpCommand::OnDNSResult() 状态不对，忽略 type:%d code:%d", error.type,
                error.code);
    Finish(error, std::string(), m_savedUrl, std::wstring(), false);
    return;
  }
  std::vector<std::wstring> parts;
  StringUtils::Split(parts, ipList, L";", true);
  for (const auto& part : parts)
    if (IsDottedIpv4(part)) m_resolvedAddresses.push_back(part);
  if (!domain.empty() && !m_resolvedAddresses.empty()) {
    m_retryPending = true;
    m_retryTick = GetTickCount();
    JF_HTTP_LOG(kLogInfo, kFile,
                L"CHttpCommand::Done() 重试DNS解析到的ip列表.... type:%d code:%d  url:%s ip_list:%s", error.type,
                error.code, m_savedUrl.c_str(), ipList.c_str());
    m_useResolved = true;
    // Submit without Retry's counters: m_attempts was zeroed when the lookup started.
    Submit();
    return;
  }
  JF_HTTP_LOG(kLogInfo, kFile, L"CHttpCommand::OnDNSResult() 解析DNS失败 type:%d code:%d  url:%s", error.type,
              error.code, m_savedUrl.c_str());
  Finish(error, std::string(), m_savedUrl, std::wstring(), false);
}

void cmd_dns_result_callback(int code, void* context, const std::string& domain,
                             const std::string& ipList) {
  // Only the log line depends on success; an empty or failed answer still reaches OnDNSResult,
  // which ends with the saved failure.
  if (code == 0 && !ipList.empty()) {
    JF_HTTP_LOG(kLogInfo, kFile,
                L"cmd_dns_result_callback 解析成功 code:%d, domain:%hs, ip_list:%hs, id:0x%x", 0,
                domain.c_str(), ipList.c_str(), Id(context));
  } else {
    JF_HTTP_LOG(kLogInfo, kFile, L"cmd_dns_result_callback 失败 code:%d, domain:%hs ,id:0x%x", code,
                domain.c_str(), Id(context));
  }
  CHttpBase* request = static_cast<CHttpBase*>(context);
  // A late answer (the command finished, or moved on after a time-out) is not used.
  if (!context || !IsCommandRegistered(request) ||
      !static_cast<CHttpCommand*>(request)->IsWaitingForLookup()) {
    JF_HTTP_LOG(kLogError, kFile, L"DNS回调失效 找不到相关任务 id:0x%x %hs", Id(context), domain.c_str());
    return;
  }
  static_cast<CHttpCommand*>(request)->OnDNSResult(StringUtils::Utf8ToWide(domain),
                                                   StringUtils::Utf8ToWide(ipList));
}
