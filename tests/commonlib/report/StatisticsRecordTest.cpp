// The statistics record: the cipher against an independent DES, the line's fields, and the
// posts as the scripted server receives them.
#include <gtest/gtest.h>
#include "platform/testing/hooks/tick.h"
#include <openssl/des.h>
#include <windows.h>

#include <atomic>
#include <regex>
#include <thread>

#include "commonlib/logger/report/BigDataLog.h"
#include "commonlib/logger/report/DesCipher.h"
#include "tests/support/core/MainThreadPump.h"
#include "tests/support/net/HttpTestServer.h"
#include "tests/support/net/SilentPort.h"
#include "tests/support/ReservedPort.h"
#include "tests/support/TraceCapture.h"
#include "commonlib/http/CHttpCommand.h"
#include "commonlib/http/CHttpMgr.h"
#include "commonlib/util/StringUtils.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Widens each byte to one wide character, so it is only right for ASCII text such as the test
// server's URL.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Reads two hex digits per byte; a trailing odd digit is ignored, and std::stoi throws on a pair
// that is not hex.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The oracle: OpenSSL's DES in ECB mode, block by block.
std::string Oracle(const std::string& key, const std::string& input, int mode) {
  // The oracle takes the first 8 bytes of the key as it stands; DES_set_key_unchecked skips the
  // parity and weak-key checks, so any byte pattern works as a key.
  DES_cblock k;
  memcpy(k, key.data(), 8);
  DES_key_schedule ks;
  DES_set_key_unchecked(&k, &ks);
  // The output has the input's size; bytes past the last whole block are not enciphered and stay
  // zero, so callers pass whole blocks.
  std::string out(input.size(), '\0');
  // Only whole 8-byte blocks are processed, each on its own in ECB mode, so equal plain blocks
  // under one key give equal cipher blocks.
  for (size_t i = 0; i + 8 <= input.size(); i += 8) {
    DES_cblock in;
    memcpy(in, input.data() + i, 8);
    DES_ecb_encrypt(&in, reinterpret_cast<DES_cblock*>(&out[i]), &ks, mode);
  }
  return out;
}

std::string OracleEncrypt(const std::string& key, const std::string& plain) {
  // No fill is added here, so the plain text must already be a multiple of 8 bytes long.
  return Oracle(key, plain, DES_ENCRYPT);
}

// Deciphers under the record key and drops the PKCS#5 fill.
std::string OracleDecrypt(const std::string& cipher) {
  std::string out = Oracle("kelvo514", cipher, DES_DECRYPT);
  // The last byte gives the fill length, for example 8 when a whole block of fill was added, and
  // that many bytes are cut off; an empty result stays empty.
  if (!out.empty()) out.resize(out.size() - static_cast<unsigned char>(out.back()));
  return out;
}

std::string Hex(const std::string& bytes) {
  // The buffer has room for two digits per byte plus one spare character, which pop_back removes,
  // so the result holds exactly two digits per byte.
  std::string out(bytes.size() * 2 + 1, '\0');
  BytesToHexUpper(&out[0], reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  out.pop_back();
  return out;
}

// Counts field separators: the record lines checked below have eleven fields and so ten tabs.
int CountTabs(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\t')); }

}  // namespace

TEST(DesCipher, FipsVectorAndOracle) {
  const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const unsigned char plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  DesKeySchedule schedule;
  DesSetKey(key, schedule);
  unsigned char out[8];
  DesEncryptEcb(8, schedule, plain, out);
  // The known answer for this key and block must match before the oracle itself is trusted as a
  // reference.
  EXPECT_EQ("85E813540F0AB405", Hex(std::string(reinterpret_cast<char*>(out), 8)));

  // Pseudo-random keys and multi-block inputs against the oracle.
  unsigned seed = 7;
  // A fixed-seed linear congruential step, so every run sees the same keys and texts; the cast
  // keeps the low byte of bits 16 and up.
  auto next = [&seed] { seed = seed * 1103515245u + 12345u; return static_cast<char>(seed >> 16); };
  for (int round = 0; round < 50; ++round) {
    std::string k, p;
    for (int i = 0; i < 8; ++i) k += next();
    // Plain texts cycle through 8, 16, 24, 32 and 40 bytes as the round goes from 0 to 4 modulo 5.
    for (int i = 0; i < 8 * (1 + round % 5); ++i) p += next();
    DesSetKey(reinterpret_cast<const unsigned char*>(k.data()), schedule);
    std::string mine(p.size(), '\0');
    DesEncryptEcb(p.size(), schedule, reinterpret_cast<const unsigned char*>(p.data()),
                  reinterpret_cast<unsigned char*>(&mine[0]));
    // ASSERT stops at the first round that differs and reports its number.
    ASSERT_EQ(Hex(OracleEncrypt(k, p)), Hex(mine)) << "round " << round;
  }
}

TEST(StatisticsRecord, PaddingAndKnownRecords) {
  BigDataLog& log = BigDataLog::GetInstance();
  // An empty line still gives one block, the whole block of fill; since ECB enciphers that block
  // the same way, every line whose length is a multiple of 8 ends in these same 16 digits.
  EXPECT_EQ("10F58056BF67CC1B", log.Encipher(""));
  EXPECT_EQ("78BED6ADFD87860110F58056BF67CC1B", log.Encipher("12345678"));
  // 16 bytes become 24: a whole block of fill.
  EXPECT_EQ("8A041FAD8BBA34AB81EF4FA6FECBB24010F58056BF67CC1B", log.Encipher("0123456789abcdef"));
  EXPECT_EQ("1CE9FA141567448AECD75EFA310622A65E017D1E97960AAAB1764F51132C22DF63E6C43367E5DC10",
            log.Encipher("2024-01-02 03:04:05\t\tinstall\t\t\t\t\t\t\t\t"));
  for (size_t length = 0; length < 41; ++length) {
    std::string line(length, 'a' + static_cast<char>(length % 26));
    std::string hex = log.Encipher(line);
    // The fill always adds 1 to 8 bytes, so the hex length is (length / 8 + 1) * 16: length 7
    // gives one block and 16 digits, length 8 gives two blocks and 32 digits.
    EXPECT_EQ((length / 8 + 1) * 16, hex.size());
    // Deciphering with the independent oracle and cutting the fill must give the line back, which
    // checks both the cipher and the fill rule.
    EXPECT_EQ(line, OracleDecrypt(FromHex(hex)));
  }
}

TEST(StatisticsRecord, FieldsInOrder) {
  ProtoValue r(PV_MAP);
  r[L"logname"] = L"install";
  // With only logname set, it lands in the third field: two tabs before it and eight after.
  EXPECT_EQ("\t\tinstall\t\t\t\t\t\t\t\t", BigDataLog::BuildLine(r));

  r[L"ftime"] = L"2024-01-02 03:04:05";
  r[L"title"] = -5;
  r[L"os"] = L"视窗 10";
  ProtoValue m(PV_MAP);
  m[L"b"] = L"2";
  m[L"a"] = L"1";
  m[L"c"] = 3;  // not a text: an empty value
  r[L"count_value"] = m;
  r[L"gate"] = 1.5;  // other kinds give an empty field
  r[L"unknown"] = L"x";
  std::string line = BigDataLog::BuildLine(r);
  // Still ten tabs: the unknown key adds no field.
  EXPECT_EQ(10, CountTabs(line));
  // ftime is field 1, logname 3, title 4 as the text -5, os 9 in UTF-8, and count_value 11 as
  // key:value pairs sorted by key and joined by commas.
  EXPECT_EQ("2024-01-02 03:04:05\t\tinstall\t-5\t\t\t\t\t\xE8\xA7\x86\xE7\xAA\x97 10\t\ta:1,b:2,c:",
            line);
  // A value that is not a map still yields eleven empty fields.
  EXPECT_EQ(std::string(10, '\t'), BigDataLog::BuildLine(ProtoValue()));
}

class StatisticsSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tick clock is overridden, so request timers only move when the test calls
    // jf::TickAdvance.
    jf::TickOverride(5000000);
    HttpCommandEngineInit();
    ASSERT_TRUE(server.Start());
    server.SetBody("/", "ok");
    // The collector is a process-wide instance, so it is reset here and in TearDown to keep one
    // test's records out of the next.
    log().UnInit();
    // The address is restored in TearDown so later tests see the collector as it was.
    saved = log().GetServerAddress();
    log().SetServerAddress(Wide(server.Url("/")));
  }
  void TearDown() override {
    // The engine is only shut down after any post in flight has finished.
    MainThreadPump::Until([this] { return !log().IsBusy(); });
    log().UnInit();
    log().SetServerAddress(saved);
    HttpCommandEngineUninit();
    MainThreadPump::Drain();
    jf::TickRestore();
  }
  static BigDataLog& log() { return BigDataLog::GetInstance(); }
  // Plays the request timer until the collector is idle again; due retries run at once.
  bool DriveUntilIdle() {
    return MainThreadPump::Until([] {
      if (!log().IsBusy()) return true;
      // At most one retry is resumed per pass; the pump calls the predicate again until the
      // collector is idle or the limit of 30000 is reached.
      for (CHttpBase* r : g_commandManager->m_requests) {
        if (r->m_retryPending) {
          jf::TickAdvance(501);
          g_commandManager->ResumeDueRetries();
          break;
        }
      }
      return false;
    }, 30000);
  }
  // The plain lines of a posted body.
  static std::vector<std::string> Lines(const std::string& body) {
    std::vector<std::string> out;
    // Each posted record is a JSON object whose body is the enciphered line in upper-case hex; the
    // capture group takes that hex.
    std::regex object("\\{\"body\":\"([0-9A-F]+)\",\"headers\":\\{\\}\\}");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), object); it != std::sregex_iterator(); ++it)
      out.push_back(OracleDecrypt(FromHex((*it)[1])));
    return out;
  }

  HttpTestServer server;
  std::wstring saved;
};

TEST_F(StatisticsSendTest, BodyAndHeaderOnTheWire) {
  TraceCapture trace;
  ProtoValue r(PV_MAP);
  r[L"logname"] = L"install";
  r[L"ftime"] = L"1999-01-01 00:00:00";  // replaced by the current time
  ASSERT_TRUE(log().Report(r));
  // Report works on its own copy: the ftime it replaces is not written back into the caller's map.
  EXPECT_EQ(L"1999-01-01 00:00:00", r.get(L"ftime").string());  // the caller's record stays
  ASSERT_TRUE(log().Send());
  EXPECT_TRUE(log().IsBusy());
  // Send moves every pending record into the post, so the collector is busy and holds none.
  EXPECT_EQ(0u, log().PendingCount());
  ASSERT_TRUE(DriveUntilIdle());
  ASSERT_EQ(1u, server.RequestCount());
  const HttpTestServer::Request req = server.Requests()[0];
  EXPECT_EQ("POST", req.method);
  EXPECT_EQ("application/json;charset=utf-8", req.Header("Content-Type"));
  // The body is a JSON array with exactly one object, followed by a newline.
  EXPECT_TRUE(std::regex_match(req.body, std::regex("\\[\\{\"body\":\"[0-9A-F]+\",\"headers\":\\{\\}\\}\\]\n")))
      << req.body;
  std::vector<std::string> lines = Lines(req.body);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(10, CountTabs(lines[0]));
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t\tinstall(\t){8}")))
      << lines[0];
  EXPECT_EQ(1, trace.Count(L"统计结果 0:0 ok"));
  // With no records pending, Send declines to post.
  EXPECT_FALSE(log().Send());  // nothing pending
}

TEST_F(StatisticsSendTest, SendWhileInFlightKeepsTheRecords) {
  HttpTestServer::Script slow;
  // The delay keeps the first post in flight while more records are reported.
  slow.delayMs = 300;
  slow.body = "ok";
  server.Set("/", slow);
  ProtoValue r(PV_MAP);
  r[L"logname"] = L"first";
  ASSERT_TRUE(log().Report(r));
  ASSERT_TRUE(log().Send());
  r[L"logname"] = L"second";
  ASSERT_TRUE(log().Report(r));
  r[L"logname"] = L"third";
  ASSERT_TRUE(log().Report(r));
  // A second Send while busy is refused and the two new records wait.
  EXPECT_FALSE(log().Send());
  EXPECT_EQ(2u, log().PendingCount());
  ASSERT_TRUE(DriveUntilIdle());
  // Once idle, one Send posts both waiting records together, in the order they were reported.
  ASSERT_TRUE(log().Send());
  ASSERT_TRUE(DriveUntilIdle());
  ASSERT_EQ(2u, server.RequestCount());
  EXPECT_EQ(1u, Lines(server.Requests()[0].body).size());
  std::vector<std::string> both = Lines(server.Requests()[1].body);
  ASSERT_EQ(2u, both.size());
  EXPECT_NE(std::string::npos, both[0].find("\tsecond\t"));
  EXPECT_NE(std::string::npos, both[1].find("\tthird\t"));
}

// A post of which nothing went out (the connection was refused, or timed out while it was still
// being opened) is sent again, header and all, and arrives once.
TEST_F(StatisticsSendTest, RetriedPostKeepsItsHeader) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "connect timed out" : "refused");
    // Only one of the two ports exists in each pass: a ReservedPort in the refused pass, a
    // SilentPort in the silent one.
    std::unique_ptr<ReservedPort> refused(silent ? nullptr : new ReservedPort);
    std::unique_ptr<SilentPort> unanswered(silent ? new SilentPort : nullptr);
    HttpTestServer::Options o;
    o.port = silent ? unanswered->Port() : refused->Port();
    ASSERT_NE(0, o.port);
    log().SetServerAddress(L"http://127.0.0.1:" + std::to_wstring(o.port) + L"/");
    ASSERT_TRUE(log().Report(ProtoValue()));
    ASSERT_TRUE(log().Send());
    ASSERT_TRUE(MainThreadPump::Until([&] {
      for (CHttpBase* r : g_commandManager->m_requests) {
        if (r->m_retryPending) return true;
        // In the silent pass the connect has started, so the clock jumps past kAnswerTimeoutMs and
        // CheckTimeouts fails the request, which then waits for a retry.
        if (silent && r->m_startTick != 0) {
          jf::TickAdvance(CHttpCommand::kAnswerTimeoutMs + 1);
          g_commandManager->CheckTimeouts();
          break;
        }
      }
      return false;
    }));
    // Both ports are released, and a real server is started on the same port, so the retry reaches
    // it.
    refused.reset();
    unanswered.reset();
    HttpTestServer later(o);
    later.SetBody("/", "ok");
    ASSERT_TRUE(later.Start());
    TraceCapture trace;
    ASSERT_TRUE(DriveUntilIdle());
    // The one request the server sees is the retry, and it still carries the JSON header.
    ASSERT_EQ(1u, later.RequestCount());
    EXPECT_EQ("application/json;charset=utf-8", later.Requests()[0].Header("Content-Type"));
    EXPECT_EQ(1u, Lines(later.Requests()[0].body).size());
    EXPECT_EQ(1, trace.Count(L"统计结果 0:0 ok"));
  }
}

// Once the post went out, it may have been stored whatever came back: it is not sent again.
TEST_F(StatisticsSendTest, PostThatWentOutIsNotSentAgainWhateverComesBack) {
  HttpTestServer::Script empty, garbage, failing;
  // The three answers: connection closed without a reply, raw text that is not HTTP, and status
  // 500.
  empty.closeUnanswered = true;
  garbage.raw = "garbage";
  failing.status = 500;
  for (const HttpTestServer::Script& answer : {empty, garbage, failing}) {
    SCOPED_TRACE(answer.raw + std::to_string(answer.status));
    server.Set("/", answer);
    // The server counts requests across passes, so each pass compares against its own starting
    // count.
    const size_t before = server.RequestCount();
    ASSERT_TRUE(log().Report(ProtoValue()));
    ASSERT_TRUE(log().Send());
    ASSERT_TRUE(DriveUntilIdle());
    // Extra pump time gives any late resend a chance to show up in the count.
    MainThreadPump::For(30);
    EXPECT_EQ(1u, server.RequestCount() - before);
  }
}

// A server that takes the post and never answers may have stored it: the post times out and is
// not sent again, so no record arrives twice.
TEST_F(StatisticsSendTest, PostThatTimedOutIsNotSentAgain) {
  HttpTestServer::Script silent;
  silent.stallBeforeHeaders = true;
  server.Set("/", silent);
  TraceCapture trace;
  ASSERT_TRUE(log().Report(ProtoValue()));
  ASSERT_TRUE(log().Send());
  // Waiting until the server has the request makes the timeout fall after the post went out.
  ASSERT_TRUE(MainThreadPump::Until([this] { return server.RequestCount() == 1; }));
  ASSERT_TRUE(MainThreadPump::Until([] {
    // The clock moves in steps until the timeout fires; resuming due retries here would expose any
    // resend.
    jf::TickAdvance(1000);
    g_commandManager->CheckTimeouts();
    g_commandManager->ResumeDueRetries();
    return !log().IsBusy();
  }, 30000));
  MainThreadPump::For(30);
  EXPECT_EQ(1u, server.RequestCount());
  EXPECT_EQ(1, trace.Count(StringUtils::Format(L"统计结果 %d:%d ", static_cast<int>(kErrUser),
                                               static_cast<int>(ResultCode::kRequestTimedOut))));
  // The stalled connection is let go so the server can shut down.
  server.ReleaseStalls();
}

TEST_F(StatisticsSendTest, WorkerHandsReportAndSendToTheMainThread) {
  ProtoValue r(PV_MAP);
  r[L"logname"] = L"worker";
  bool reported = false, sent = false;
  std::thread worker([&] {
    reported = log().Report(r);
    sent = log().Send();
  });
  worker.join();
  EXPECT_TRUE(reported);
  EXPECT_TRUE(sent);
  // Report and Send from another thread return true but only hand the work to the main thread, so
  // nothing is posted until it is pumped.
  EXPECT_EQ(0u, server.RequestCount());
  EXPECT_EQ(0u, log().PendingCount());  // nothing touched off the main thread
  ASSERT_TRUE(MainThreadPump::Until([this] { return server.RequestCount() == 1; }));
  ASSERT_TRUE(DriveUntilIdle());
  std::vector<std::string> lines = Lines(server.Requests()[0].body);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("\tworker\t"));
}

TEST_F(StatisticsSendTest, RefusedPostDropsTheRecordsAndStaysIdle) {
  // With the request manager gone, Send still returns true, but the records are dropped and the
  // collector stays idle.
  HttpCommandEngineUninit();  // no request manager: the command refuses the post
  ASSERT_TRUE(log().Report(ProtoValue()));
  EXPECT_TRUE(log().Send());
  EXPECT_FALSE(log().IsBusy());
  EXPECT_EQ(0u, log().PendingCount());
  MainThreadPump::For(30);
  EXPECT_EQ(0u, server.RequestCount());
}

TEST_F(StatisticsSendTest, RefusedRecordsAndAddresses) {
  // A record that is not a map is refused, even with a valid address.
  EXPECT_FALSE(log().Report(ProtoValue(L"text")));
  ProtoValue list(PV_ARRAY);
  EXPECT_FALSE(log().Report(list));
  // With an empty address, Report refuses even a map and Send posts nothing.
  log().SetServerAddress(L"");
  EXPECT_FALSE(log().Report(ProtoValue(PV_MAP)));
  EXPECT_FALSE(log().Send());
  EXPECT_EQ(0u, log().PendingCount());
}
