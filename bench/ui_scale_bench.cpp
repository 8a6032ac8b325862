// UI work at sizes far beyond a real skin: a list of many named (and, beside it, unnamed) rows
// built from markup, painted, emptied, and a combo of as many rows opened; a tree view chain
// grown node by node and folded from its top; one large image declared again and again.
//   ui_scale_bench [rows, 100000] [chain depth, 100000] [declarations, 40] [part: all|rows|chain|image]
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "bench/BenchWnd.h"
#include "platform/src/internal/paths.h"
#include "ui/base/ControlUI.h"
#include "ui/control/CheckBoxUI.h"
#include "ui/list/ComboUI.h"
#include "ui/list/ComboWnd.h"
#include "ui/list/ListUI.h"
#include "ui/list/TreeNodeUI.h"
#include "ui/list/TreeViewUI.h"
#include "ui/skin/SkinBuilder.h"

using namespace SkinUI;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
double Time(F&& f) {
  Clock::time_point start = Clock::now();
  f();
  return Ms(Clock::now() - start);
}

std::wstring Rows(const wchar_t* element, const wchar_t* prefix, int count, bool named) {
  std::wstring out;
  for (int i = 0; i < count; ++i) {
    std::wstring n = prefix + std::to_wstring(i);
    out += L"<" + std::wstring(element) + (named ? L" name=\"" + n + L"\"" : L"") + L" text=\"" + n + L"\"/>";
  }
  return out;
}

// Build, first paint and RemoveAll of a list of `count` rows; then the opening of a combo
// of as many rows.
void NamedRows(int count, bool named) {
  BenchWnd wnd(L"ScaleBenchRows");
  HWND hwnd = wnd.Create(nullptr, L"rows", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 600);
  BenchWnd::Pump();
  std::wstring skin = L"<Window><VerticalLayout><List name=\"list\" height=\"400\">" +
                      Rows(L"ListLabelElement", L"row", count, named) +
                      L"</List><Combo name=\"combo\" height=\"24\" dropboxsize=\"0,300\">" +
                      Rows(L"ListLabelElement", L"item", count, named) + L"</Combo></VerticalLayout></Window>";
  CSkinBuilder builder;
  CControlUI* root = nullptr;
  double build = Time([&] {
    root = builder.Create(skin.c_str(), nullptr, nullptr, &wnd.manager);
    if (root) wnd.manager.AttachDialog(root);
  });
  if (!root) {
    std::printf("rows: the skin was not built\n");
    return;
  }
  double paint = Time([&] {
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
  });
  auto* combo = static_cast<CComboUI*>(wnd.manager.FindControl(L"combo"));
  double open = 0;
  if (combo) {
    open = Time([&] {
      combo->Activate();
      BenchWnd::Pump();
    });
    if (CComboWnd* drop = combo->GetDropDown()) ::SendMessageW(drop->GetHWND(), WM_CLOSE, 0, 0);
    BenchWnd::Pump();
  }
  auto* list = static_cast<CListUI*>(wnd.manager.FindControl(L"list"));
  // With the deletions it defers to the message loop.
  double removeAll = list ? Time([&] {
    list->RemoveAll();
    BenchWnd::Pump();
  })
                          : 0;
  std::printf("%d %s rows: build %.0f ms, first paint %.0f ms, combo opening %.0f ms, RemoveAll %.0f ms\n", count,
              named ? "named" : "unnamed", build, paint, open, removeAll);
  std::fflush(stdout);
  ::DestroyWindow(hwnd);
  BenchWnd::Pump();
}

// A chain of `depth` nodes, each the only child of the one before, grown node by node, then
// folded and unfolded from its top.
void Chain(int depth) {
  BenchWnd wnd(L"ScaleBenchChain");
  HWND hwnd = wnd.Create(nullptr, L"chain", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 600);
  BenchWnd::Pump();
  auto* view = new CTreeViewUI;
  wnd.manager.AttachDialog(view);
  auto* top = new CTreeNodeUI;
  view->Add(top);
  double build = Time([&] {
    CTreeNodeUI* last = top;
    for (int i = 1; i < depth; ++i) {
      auto* next = new CTreeNodeUI;
      last->Add(next);
      last = next;
    }
  });
  std::printf("chain of %d: node-by-node build %.0f ms\n", depth, build);
  std::fflush(stdout);
  double fold = Time([&] { top->GetFolderButton()->SetSelected(true); });
  double unfold = Time([&] { top->GetFolderButton()->SetSelected(false); });
  std::printf("chain of %d: fold %.0f ms, unfold %.0f ms\n", depth, fold, unfold);
  std::fflush(stdout);
  double remove = Time([&] {
    view->RemoveNode(top);
    BenchWnd::Pump();
  });
  std::printf("chain of %d: removal %.0f ms\n", depth, remove);
  ::DestroyWindow(hwnd);
  BenchWnd::Pump();
}

// A 4096 x 4096 PNG of one colour (a small file, a large decode) declared `count` times.
void RepeatedImage(int count) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "ui_scale_bench";
  std::filesystem::create_directories(folder);
  const int side = 4096;
  std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4, 0x80);
  stbi_write_png((folder / "big.png").string().c_str(), side, side, 4, rgba.data(), side * 4);
  CWindowManagerUI::SetResourcePath((jf::WinPathFromHost(folder.string()) + L"\\").c_str());
  CWindowManagerUI manager;
  double first = Time([&] { manager.AddImage(L"big.png"); });
  double again = Time([&] {
    for (int i = 1; i < count; ++i) manager.AddImage(L"big.png");
  });
  std::printf("image declared %d times: first %.0f ms, the %d others %.0f ms in all\n", count, first, count - 1,
              again);
  CWindowManagerUI::SetResourcePath(L"");
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  int depth = argc > 2 ? std::atoi(argv[2]) : 100000;
  int images = argc > 3 ? std::atoi(argv[3]) : 40;
  std::string part = argc > 4 ? argv[4] : "all";
  if (part == "all" || part == "rows") {
    NamedRows(rows, false);
    NamedRows(rows, true);
  }
  if (part == "all" || part == "chain") Chain(depth);
  if (part == "all" || part == "image") RepeatedImage(images);
  return 0;
}
