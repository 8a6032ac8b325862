/*
 * Tests the edit control on the test display by driving it with synthetic keys, mouse input and
 * messages, then checking its text, selection, caret, pixels, class data or trace output. Each
 * test builds the edit through MakeEdit, which puts it in a fresh popup whose handler is the
 * Parent's, so WM_COMMAND notifications land in parent_.log. MakeEdit focuses the edit, pumps and
 * clears the log, so a test sees only what its own actions cause. TearDown destroys top_ unless a
 * test already destroyed it and set it to null. Ticks are advanced before some clicks so that they
 * are not paired into a double-click.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "platform/testing/hooks/textmeasure.h"
#include "tests/platform/display/DisplayTestWindow.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TraceSettingScope.h"

using disptest::DisplayTest;
using disptest::Make;
using disptest::Pump;
using Strings = std::vector<std::string>;

namespace {

constexpr int kEditId = 77;

// Unknown codes come through as their decimal number, so an unexpected notification still shows in
// a failed comparison.
std::string Code(WORD code) {
  switch (code) {
    case EN_CHANGE: return "change";
    case EN_UPDATE: return "update";
    case EN_MAXTEXT: return "maxtext";
    case EN_SETFOCUS: return "setfocus";
    case EN_KILLFOCUS: return "killfocus";
    default: return std::to_string(code);
  }
}

// A parent that records its edit's notifications and may colour it.
struct Parent {
  std::vector<std::string> log;
  HBRUSH brush = nullptr;
  // The lambda captures this, so a copy of a Parent would still log into the original.
  disptest::Handler handler = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COMMAND && LOWORD(w) == kEditId) {
      wchar_t text[64] = {};
      GetWindowTextW(reinterpret_cast<HWND>(l), text, 64);
      std::string t;
      // Non-ASCII characters become '?', so typing "ab中" logs "change ab?".
      for (wchar_t* p = text; *p; ++p) t.push_back(*p < 128 ? char(*p) : '?');
      // Only EN_CHANGE carries the control's text; every other code logs its name alone.
      log.push_back(Code(HIWORD(w)) + (HIWORD(w) == EN_CHANGE ? " " + t : ""));
    }
    // With no brush set, colouring falls through to DefWindowProcW.
    if (msg == WM_CTLCOLOREDIT && brush != nullptr) return reinterpret_cast<LRESULT>(brush);
    return DefWindowProcW(hwnd, msg, w, l);
  };
};

// Reads at most 255 characters, so the tests on longer lines check GetWindowTextLengthW instead.
std::wstring Text(HWND edit) {
  wchar_t buffer[256] = {};
  GetWindowTextW(edit, buffer, 256);
  return buffer;
}

std::pair<DWORD, DWORD> Sel(HWND edit) {
  DWORD a = 0, b = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  return {a, b};
}

class EditTest : public DisplayTest {
 protected:
  // top_ is overwritten, so a test that calls this twice destroys the previous popup first.
  HWND MakeEdit(DWORD style, const wchar_t* text = L"") {
    top_ = Make(&parent_.handler, WS_POPUP | WS_VISIBLE, 100, 100, 300, 100);
    HWND edit = CreateWindowExW(0, L"Edit", text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, top_,
                                reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
    SetFocus(edit);
    Pump();
    // Drops setfocus and any other notifications from creation.
    parent_.log.clear();
    return edit;
  }
  void TearDown() override {
    if (top_ != nullptr) DestroyWindow(top_);
    DisplayTest::TearDown();
  }
  void Ctrl(UINT key) {
    jf::TestKey(VK_CONTROL, true);
    jf::TestKeyPress(key);
    jf::TestKey(VK_CONTROL, false);
  }
  void Shift(UINT key) {
    jf::TestKey(VK_SHIFT, true);
    jf::TestKeyPress(key);
    jf::TestKey(VK_SHIFT, false);
  }

  Parent parent_;
  HWND top_ = nullptr;
};

}  // namespace

TEST_F(EditTest, TypedTextNotifiesUpdateThenChangeForEachCharacter) {
  HWND edit = MakeEdit(0);
  jf::TestTypeText(L"ab中");
  Pump();
  EXPECT_EQ(Text(edit), L"ab中");
  // Every character gives update before change, and the change carries the text so far.
  EXPECT_EQ(parent_.log, (Strings{"update", "change a", "update", "change ab", "update", "change ab?"}));
  parent_.log.clear();
  SetWindowTextW(edit, L"xyz");
  EXPECT_EQ(parent_.log, (Strings{"update", "change xyz"}));
  EXPECT_EQ(Sel(edit), std::make_pair(DWORD(0), DWORD(0)));
}

TEST_F(EditTest, LimitNumberPasswordAndReadOnly) {
  HWND edit = MakeEdit(ES_NUMBER);
  // With ES_NUMBER and a limit of 3, "1a2b34" keeps "123": letters are refused, and the fourth
  // digit is refused with EN_MAXTEXT.
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  jf::TestTypeText(L"1a2b34");
  Pump();
  EXPECT_EQ(Text(edit), L"123");
  EXPECT_EQ(parent_.log.back(), "maxtext");
  DestroyWindow(top_);

  edit = MakeEdit(ES_PASSWORD);
  jf::TestTypeText(L"secret");
  Pump();
  EXPECT_EQ(Text(edit), L"secret");
  EXPECT_EQ(SendMessageW(edit, 0x00D2 /* EM_GETPASSWORDCHAR */, 0, 0), 0x25CF);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);  // a password never leaves the control
  HWND other = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 24, top_, nullptr, nullptr, nullptr);
  SendMessageW(other, WM_PASTE, 0, 0);
  // Paste into another edit must not yield the password, since the copy above put nothing of it on
  // the clipboard.
  EXPECT_NE(Text(other), L"secret");
  DestroyWindow(top_);

  edit = MakeEdit(ES_READONLY, L"fixed");
  jf::TestTypeText(L"x");
  jf::TestKeyPress(VK_BACK);
  jf::TestKeyPress(VK_DELETE);
  Pump();
  EXPECT_EQ(Text(edit), L"fixed");
  // Read-only: typing, Backspace and Delete change nothing and send no notification.
  EXPECT_TRUE(parent_.log.empty());
}

TEST_F(EditTest, KeysSelectDeleteAndUseTheClipboard) {
  HWND edit = MakeEdit(0, L"hello world");
  jf::TestKeyPress(VK_END);
  jf::TestKeyPress(VK_LEFT);
  // End then Left puts the caret before 'd', so Backspace takes the last 'l' of "world".
  jf::TestKeyPress(VK_BACK);
  Pump();
  EXPECT_EQ(Text(edit), L"hello word");
  jf::TestKeyPress(VK_HOME);
  jf::TestKeyPress(VK_DELETE);
  // Home and Delete leave "ello word"; two Shift+Right select "el", which Ctrl+X cuts.
  Shift(VK_RIGHT);
  Shift(VK_RIGHT);
  Pump();
  EXPECT_EQ(Sel(edit), std::make_pair(DWORD(0), DWORD(2)));
  Ctrl('X');
  Pump();
  EXPECT_EQ(Text(edit), L"lo word");
  jf::TestKeyPress(VK_END);
  Ctrl('V');
  Pump();
  EXPECT_EQ(Text(edit), L"lo wordel");
  // Ctrl+A and Ctrl+C put "lo wordel" on the clipboard for the final paste.
  Ctrl('A');
  Ctrl('C');
  Pump();
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"++"));
  EXPECT_EQ(Text(edit), L"lo++ wordel");
  // A start of -1 drops the selection and leaves the caret after "lo++", at 4.
  SendMessageW(edit, EM_SETSEL, -1, 0);
  EXPECT_EQ(Sel(edit), std::make_pair(DWORD(4), DWORD(4)));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Pasting over everything restores the copied "lo wordel".
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), L"lo wordel");
}

TEST_F(EditTest, MouseSelectsByDragAndWordByDoubleClick) {
  HWND edit = MakeEdit(0, L"alpha beta");
  RECT rc{};
  GetWindowRect(edit, &rc);
  // A drag from the first character to near the right edge selects all ten characters and releases
  // the capture on button up.
  jf::TestMouseMove(rc.left + 1, rc.top + 10);
  jf::TestMouseButton(VK_LBUTTON, true);
  jf::TestMouseMove(rc.right - 5, rc.top + 10);
  jf::TestMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(Sel(edit), std::make_pair(DWORD(0), DWORD(10)));
  EXPECT_EQ(GetCapture(), nullptr);
  // One second on, these clicks are not paired with the drag's press; the two together make a
  // double-click that selects "alpha".
  jf::TickAdvance(1000);
  jf::TestMouseMove(rc.left + 3, rc.top + 10);
  jf::TestMouseClick(VK_LBUTTON);
  jf::TestMouseClick(VK_LBUTTON);
  Pump();
  EXPECT_EQ(Sel(edit), std::make_pair(DWORD(0), DWORD(5)));
}

// A single-line edit keeps the line breaks it is given, at its creation or set, and gives
// them back whole.
TEST_F(EditTest, KeepsTheLineBreaksItIsGiven) {
  HWND edit = MakeEdit(0, L"one\ntwo");
  EXPECT_EQ(Text(edit), L"one\ntwo");
  SetWindowTextW(edit, L"C:\\Games\r\nsecond");
  // "C:\Games" is 8 characters, "\r\n" 2 and "second" 6: 16 in all.
  EXPECT_EQ(GetWindowTextLengthW(edit), 16);
  jf::TestKeyPress(VK_END);
  jf::TestTypeText(L"x");
  Pump();
  EXPECT_EQ(Text(edit), L"C:\\Games\r\nsecondx");
}

// Cycles 0 to 9, so Digits(12) is "012345678901".
std::wstring Digits(size_t n) {
  std::wstring line(n, L'0');
  for (size_t i = 0; i < n; ++i) line[i] = wchar_t(L'0' + i % 10);
  return line;
}

// A long line is laid out once for all its caret positions: a paste, Home, End, a click and a
// selection do not measure it again for every character.
TEST_F(EditTest, MeasuresALongLineOnce) {
  const std::wstring line = Digits(4000);
  HWND edit = MakeEdit(0);
  const unsigned long before = jf::TestTextCharsLaidOut();
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  jf::TestKeyPress(VK_HOME);
  jf::TestKeyPress(VK_END);
  RECT rc{};
  GetWindowRect(edit, &rc);
  jf::TestMouseMove(rc.left + 100, rc.top + 10);
  jf::TestMouseClick(VK_LBUTTON);
  Shift(VK_HOME);
  Pump();
  EXPECT_EQ(GetWindowTextLengthW(edit), 4000);
  // Measuring for every caret position would lay out thousands of characters per step; the bound
  // allows four passes over the line.
  EXPECT_LT(jf::TestTextCharsLaidOut() - before, 4 * line.size());
}

// The caret after End and the characters clicked at are where measuring every stretch of the
// line on its own puts them.
TEST_F(EditTest, CaretAndClicksMatchTheLinesOwnMeasures) {
  const std::wstring line = Digits(300);
  HWND edit = MakeEdit(0, line.c_str());
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // prefix[i] is the width of the first i characters; prefix[0] stays 0.
  std::vector<int> prefix(line.size() + 1);
  for (size_t i = 1; i <= line.size(); ++i) {
    SIZE size{};
    GetTextExtentPoint32W(dc, line.c_str(), int(i), &size);
    prefix[i] = size.cx;
  }
  DeleteDC(dc);
  // The test takes a margin of 2 on each side of the 200-wide edit, leaving 196 for text.
  const int margin = 2, room = 200 - 2 * margin;
  // scroll becomes the first character shown once End scrolls the line: the smallest index whose
  // rest of the line fits the room.
  size_t scroll = 0;
  while (prefix.back() - prefix[scroll] > room) ++scroll;
  jf::TestKeyPress(VK_END);
  Pump();
  POINT caret{};
  GetCaretPos(&caret);
  // The caret sits at the margin plus the width from the first shown character to the end.
  EXPECT_EQ(caret.x, margin + prefix.back() - prefix[scroll]);
  RECT rc{};
  GetWindowRect(edit, &rc);
  // A click at character i's left edge must put the caret at i; each click is a second after the
  // last, so none pair into a double-click.
  for (size_t i : {scroll + 1, scroll + 7, line.size() - 2}) {
    jf::TickAdvance(1000);
    jf::TestMouseMove(rc.left + margin + prefix[i] - prefix[scroll], rc.top + 10);
    jf::TestMouseClick(VK_LBUTTON);
    Pump();
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(i), DWORD(i)));
  }
}

TEST_F(EditTest, ParentBrushColoursTheControlAndFontsAreKept) {
  parent_.brush = CreateSolidBrush(RGB(10, 20, 30));
  HWND edit = MakeEdit(0, L"");
  InvalidateRect(edit, nullptr, TRUE);
  Pump();
  DWORD px = 0;
  ASSERT_TRUE(jf::TestWindowPixel(edit, 190, 20, &px));
  // The pixel is the brush colour RGB(10, 20, 30) read back as opaque ARGB.
  EXPECT_EQ(px, 0xFF0A141Eu);
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);
  DestroyWindow(top_);
  // Null so that TearDown does not destroy it again; the brush is deleted only after the window
  // that used it is gone.
  top_ = nullptr;
  DeleteObject(parent_.brush);
}

namespace {

WNDPROC g_editBase = nullptr;
int g_superChars = 0;

// Counts each WM_CHAR and forwards every message to the Edit class's own procedure.
LRESULT CALLBACK SuperEdit(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CHAR) ++g_superChars;
  return CallWindowProcW(g_editBase, hwnd, msg, w, l);
}

}  // namespace

TEST_F(EditTest, SuperclassedEditKeepsItsBehaviour) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(GetClassInfoExW(nullptr, L"Edit", &wc));
  g_editBase = wc.lpfnWndProc;
  wc.lpfnWndProc = SuperEdit;
  wc.lpszClassName = L"JfSuperEdit2";
  // The class is the Edit class under a new name and procedure; registering that name a second
  // time in one process fails this assertion.
  ASSERT_NE(RegisterClassExW(&wc), 0);
  top_ = Make(&parent_.handler, WS_POPUP | WS_VISIBLE, 0, 0, 300, 100);
  HWND edit = CreateWindowExW(0, L"JfSuperEdit2", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top_,
                              reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
  SetFocus(edit);
  jf::TestTypeText(L"ok");
  Pump();
  EXPECT_EQ(Text(edit), L"ok");
  // Two typed characters reach the superclass as two WM_CHAR.
  EXPECT_EQ(g_superChars, 2);
}

TEST_F(EditTest, StateLivesInTheWindowsExtraBytesUntilTheLastHandlerReturns) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(GetClassInfoExW(nullptr, L"Edit", &wc));
  // The Edit class reserves one pointer of extra bytes, which holds the control's state once
  // created.
  EXPECT_EQ(wc.cbWndExtra, int(sizeof(LONG_PTR)));
  HWND edit = MakeEdit(0);
  EXPECT_NE(GetWindowLongPtrW(edit, 0), 0);
  // A parent that destroys the edit while it is told of a change: the edit's handler is still
  // running on its state when the window goes.
  disptest::Handler destroying = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COMMAND && LOWORD(w) == kEditId && HIWORD(w) == EN_UPDATE) DestroyWindow(edit);
    return DefWindowProcW(hwnd, msg, w, l);
  };
  // The destroying handler is swapped in for the typing and swapped back after, so parent_ again
  // holds its logging handler.
  parent_.handler.swap(destroying);
  jf::TestTypeText(L"a");
  Pump();
  parent_.handler.swap(destroying);
  // Passing means the edit survived being destroyed from within its own EN_UPDATE and the window
  // is gone.
  EXPECT_FALSE(IsWindow(edit));
}

TEST_F(EditTest, MessageItDoesNotHandleShowsOnTheControlsChannel) {
  HWND edit = MakeEdit(0);
  // EM_GETLINECOUNT is message 0xba, which the traces below name.
  auto send = [&] { SendMessageW(edit, EM_GETLINECOUNT, 0, 0); };
  {
    // The scope turns the controls channel on for this block only.
    TraceSettingScope on("+controls");
    std::string traced = CaptureStream(STDERR_FILENO, send);
    EXPECT_NE(traced.find("controls:entry:EditProc hwnd "), std::string::npos) << traced;
    EXPECT_NE(traced.find("msg 0xba"), std::string::npos) << traced;
    EXPECT_NE(traced.find("controls:fixme:ControlDefault message 0xba\n"), std::string::npos) << traced;
  }
  // Off, the channel says nothing.
  TraceSettingScope off("-controls");
  // With the channel off, the same message writes nothing to stderr.
  EXPECT_EQ(CaptureStream(STDERR_FILENO, send), "");
}
