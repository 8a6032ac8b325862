/*
 * Turns statistics records into tab-separated lines, encrypts each with DES under a fixed key and
 * hex-encodes it, and posts them in JSON batches to the statistics server. Report may run on any
 * thread; records from other threads, and their sends, are passed to the main thread through
 * RunHandedOver, because the pending batch and the CHttpCommand are used only there. SendNow posts
 * the whole batch at once, and m_busy blocks another post until OnStatisticsResult reports back.
 */
#include "commonlib/logger/report/BigDataLog.h"

#include <ctime>
#include <vector>

#include "commonlib/core/DeploymentProfile.h"
#include "commonlib/http/CHttpCommand.h"
#include "commonlib/http/HttpLog.h"
#include "commonlib/logger/TraceLogger.h"
#include "commonlib/thread/MainThreadQueue.h"
#include "commonlib/thread/MainThreadTask2.h"
#include "commonlib/util/CommonUtils.h"
#include "commonlib/util/StringUtils.h"

namespace {
const wchar_t kFile[] = L"BigDataLog";
const unsigned char kKey[8] = {'k', 'e', 'l', 'v', 'o', '5', '1', '4'};
const char kContentType[] = "Content-Type:application/json;charset=utf-8";

std::string RenderField(const ProtoValue& value) {
  switch (value.type()) {
    case PV_STRING:
      return StringUtils::WideToUtf8(value.string());
    case PV_INTEGER:
      return StringUtils::FormatA("%lld", static_cast<long long>(value.integer()));
    case PV_MAP: {
      std::wstring joined;
      for (const auto& entry : *value.map()) {
        // Only text values are ever reported in a map; anything else gives an empty value.
        const std::wstring text =
            entry.second.type() == PV_STRING ? entry.second.string() : std::wstring();
        // Example: {a:"x", b:7} renders as "a:x,b:"; the trailing comma is dropped below.
        joined += entry.first + L":" + text + L",";
      }
      if (!joined.empty()) joined.pop_back();
      // Map text goes to the ANSI code page, while plain strings are encoded as UTF-8.
      return StringUtils::WideToAnsi(joined);
    }
    default:
      return std::string();
  }
}
}  // namespace

const wchar_t* const BigDataLog::StatisticsFieldNames[] = {
    L"ftime", L"logic_sevice_id", L"logname", L"title",           L"version",     L"mac",
    L"package_id", L"gate",       L"os",      L"count_dimension", L"count_value", L""};

BigDataLog& BigDataLog::GetInstance() {
  static BigDataLog instance;
  return instance;
}

BigDataLog::BigDataLog()
    : m_serverAddress(DeploymentProfile::StatisticsServerUrl()),
      m_busy(0),
      m_command(nullptr),
      m_ownerThread(GetCurrentThreadId()) {
  // The key schedule is built once and reused by every Encipher call.
  DesSetKey(kKey, m_schedule);
}

BigDataLog::~BigDataLog() { UnInit(); }

void BigDataLog::UnInit() {
  delete m_command;
  m_command = nullptr;
  m_pending = Json::Value();
  m_busy = 0;
}

bool BigDataLog::IsMainThread() const {
  HWND window = GetThreadingWindow();
  // The main thread is the one that owns the threading window; before that window exists, it is
  // the thread that constructed this object.
  DWORD mainThread = window ? GetWindowThreadProcessId(window, nullptr) : m_ownerThread;
  return mainThread == GetCurrentThreadId();
}

std::string BigDataLog::BuildLine(const ProtoValue& record) {
  std::string line;
  // Stops at the first empty name. Absent fields still leave their column, so the eleven names
  // always give ten tabs.
  for (int i = 0; StatisticsFieldNames[i][0]; ++i) {
    if (i) line += '\t';
    if (record.type() == PV_MAP && record.has(StatisticsFieldNames[i]))
      line += RenderField(record.get(StatisticsFieldNames[i]));
  }
  return line;
}

std::string BigDataLog::Encipher(const std::string& line) const {
  const size_t length = line.size();
  // Always adds between 1 and 8 bytes, each holding the pad length: 13 bytes become 16 with pad
  // value 3, and 16 become 24 with pad value 8.
  const size_t padded = length / 8 * 8 + 8;
  std::vector<unsigned char> block(padded, static_cast<unsigned char>(padded - length));
  line.copy(reinterpret_cast<char*>(block.data()), length);
  DesEncryptEcb(padded, m_schedule, block.data(), block.data());
  // Two hex digits per byte plus one spare byte, which is popped below.
  std::string hex(2 * padded + 1, '\0');
  BytesToHexUpper(&hex[0], block.data(), padded);
  hex.pop_back();
  return hex;
}

bool BigDataLog::Report(const ProtoValue& record) {
  if (m_serverAddress.empty()) return false;
  if (record.type() != PV_NULL && record.type() != PV_MAP) return false;
  // A null record is treated as an empty map; ftime is always overwritten with the current time.
  ProtoValue copy = record.type() == PV_MAP ? record : ProtoValue(PV_MAP);
  copy[L"ftime"] = CommonUtils::GetTimeString(static_cast<int64_t>(time(nullptr)));
  const std::string line = BuildLine(copy);
  JF_HTTP_LOG(kLogInfo, kFile, L"统计数据 %s", StringUtils::Utf8ToWide(line).c_str());
  const std::string hex = Encipher(line);
  if (IsMainThread()) {
    Append(hex);
  } else {
    HandOver(false, hex);
  }
  return true;
}

void BigDataLog::Append(const std::string& hex) {
  // Each line becomes one array element holding empty headers and the hex text as its body.
  StatisticsRequest request(Json::objectValue);
  request["headers"] = Json::Value(Json::objectValue);
  request["body"] = hex;
  m_pending.append(request);
}

bool BigDataLog::Send() {
  if (IsMainThread()) return SendNow();
  // The command and its request manager belong to the main thread.
  HandOver(true, std::string());
  return true;
}

void BigDataLog::HandOver(bool send, const std::string& hex) {
  CRefPtr<MainThreadTaskBase> task =
      new MainThreadTask2<bool, bool, std::string, const std::string&>(RunHandedOver, send, hex);
  PostToMainThread(InvokeMainThreadTask, task);
}

void BigDataLog::RunHandedOver(bool send, const std::string& hex) {
  BigDataLog& log = GetInstance();
  if (!hex.empty()) log.Append(hex);
  if (send) log.SendNow();
}

bool BigDataLog::SendNow() {
  // Only one post is in flight at a time; OnStatisticsDone clears m_busy.
  if (m_busy) return false;
  if (PendingCount() == 0 || m_serverAddress.empty()) return false;
  Json::FastWriter writer;
  const std::string text = writer.write(m_pending);
  if (!m_command) {
    m_command = new CHttpCommand();
    // A post that went out may have been stored, whatever came back: sent again, its records
    // (a run's one success record among them) would be counted twice. One that never left is
    // sent again, or it would be lost.
    m_command->m_sendOnce = true;
  }
  if (!text.empty()) {
    m_command->ClearHeaders();
    m_command->AddHeader(kContentType);
    const bool accepted = m_command->Post(text, m_serverAddress, OnStatisticsResult);
    JF_HTTP_LOG(kLogInfo, kFile, L"开始统计 url:%s data:%s", m_serverAddress.c_str(),
                StringUtils::Utf8ToWide(text).c_str());
    if (accepted) m_busy = 1;
  }
  // The batch is emptied here; the posted text lives on as the command's body.
  m_pending = Json::Value();
  return true;
}

void BigDataLog::OnStatisticsDone(int errorType, int errorCode) {
  JF_HTTP_LOG(kLogInfo, kFile, L"OnStatisticsDone et:%d ec:%d", errorType, errorCode);
  m_busy = 0;
}

void OnStatisticsResult(void* /*userData*/, const std::string& response, int errorType,
                        int errorCode) {
  TraceLogger::Instance().Log(kLogInfo, L"统计结果 %d:%d %s", errorType, errorCode,
                              StringUtils::Utf8ToWide(response).c_str());
  BigDataLog::GetInstance().OnStatisticsDone(errorType, errorCode);
}
