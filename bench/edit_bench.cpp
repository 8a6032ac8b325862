// Single-line edit benchmark: a line of 1,000 to 64,000 characters in the layer's "Edit" control
// of an off-screen window (200 pixels wide, as narrow as a folder field): pasted in, the caret
// sent Home and then End, the whole line selected (as the click that opens a field selects it),
// one letter typed at its end and one click into it; each step with the paint it causes. Each
// figure is the best of the rounds, in the process's CPU time (a busy machine stretches the wall
// clock's).
//   edit_bench [rounds, 3] [line lengths by commas, 1000,4000,8000,64000]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Words of a path, so the line has the letters a folder field holds.
std::wstring Line(size_t n) {
  static const wchar_t kWords[] = L"C:\\Program Files\\Games\\Launcher\\data\\";
  std::wstring line;
  while (line.size() < n) line += kWords;
  line.resize(n);
  return line;
}

struct Step {
  const char* name;
  double best = 1e300;
};

// One round at one length: each step timed with the paint it causes.
void Round(HWND top, const std::wstring& line, std::vector<Step>& steps) {
  HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, top,
                              nullptr, nullptr, nullptr);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  SetFocus(edit);
  const std::function<void()> actions[] = {
      [&] { SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str())); },
      [&] {
        SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
        SendMessageW(edit, WM_KEYDOWN, VK_END, 0);
      },
      [&] {
        SendMessageW(edit, EM_SETSEL, 0, 0);
        SendMessageW(edit, EM_SETSEL, 0, -1);
      },
      [&] {
        SendMessageW(edit, EM_SETSEL, WPARAM(line.size()), LPARAM(line.size()));
        SendMessageW(edit, WM_CHAR, L'x', 0);
      },
      [&] {
        SendMessageW(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 10));
        SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(100, 10));
      },
  };
  for (size_t k = 0; k < steps.size(); ++k) {
    const double start = CpuMs();
    actions[k]();
    UpdateWindow(edit);
    steps[k].best = std::min(steps[k].best, CpuMs() - start);
  }
  DestroyWindow(edit);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  std::vector<size_t> lengths;
  for (const char* p = argc > 2 ? argv[2] : "1000,4000,8000,64000"; *p;) {
    char* end = nullptr;
    lengths.push_back(size_t(strtoul(p, &end, 10)));
    p = *end == ',' ? end + 1 : end;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"EditBench";
  RegisterClassW(&wc);
  HWND top = CreateWindowExW(0, L"EditBench", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr, nullptr,
                             nullptr);
  printf("%8s %10s %10s %10s %10s %10s  (ms of CPU, best of %d)\n", "chars", "paste", "home-end", "select-all",
         "letter", "click", rounds);
  for (size_t n : lengths) {
    std::vector<Step> steps = {{"paste"}, {"home-end"}, {"select-all"}, {"letter"}, {"click"}};
    const std::wstring line = Line(n);
    for (int r = 0; r < rounds; ++r) Round(top, line, steps);
    printf("%8zu", n);
    for (const Step& s : steps) printf(" %10.2f", s.best);
    printf("\n");
    fflush(stdout);
  }
  DestroyWindow(top);
  return 0;
}
