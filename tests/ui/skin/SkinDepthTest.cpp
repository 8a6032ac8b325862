// One depth for a whole tree, across the documents it includes and the files of its child
// layouts; every walk of the deepest tree allowed fits a 1 MB stack; one build creates a
// bounded number of controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui/UiTestSupport.h"
#include "tests/ui/base/FrameTestSupport.h"
#include "tests/ui/base/HostWnd.h"
#include "tests/ui/base/SmallStack.h"
#include "ui/base/ContainerUI.h"
#include "ui/skin/ChildLayoutUI.h"
#include "ui/skin/SkinBuilder.h"

using namespace SkinUI;

namespace {

// The depth of the deepest control below root (root alone: 0), a child layout's tree counted.
int Depth(CControlUI* root) {
  int deepest = 0;
  std::vector<std::pair<CControlUI*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [control, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    CContainerUI* box = static_cast<CChildLayoutUI*>(control->GetInterface(L"ChildLayout"));
    if (!box) box = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    for (int i = 0; box && i < box->GetCount(); ++i) pending.push_back({box->GetItemAt(i), depth + 1});
  }
  return deepest;
}

// Files name0.xml .. name<files-1>.xml: `levels` nested `element`s, a tab stop at the
// bottom and there `link` naming the next file.
void WriteChain(uitest::TempFolder& folder, const std::string& name, int files, int levels, const std::string& element,
                const std::string& link) {
  for (int f = 0; f < files; ++f) {
    std::string body = "<Window>";
    for (int i = 0; i < levels; ++i) body += "<" + element + ">";
    body += "<Button name=\"" + name + std::to_string(f) + "\" text=\"b\"/>";
    if (f + 1 < files) body += "<" + link + "=\"" + name + std::to_string(f + 1) + ".xml\"/>";
    for (int i = 0; i < levels; ++i) body += "</" + element + ">";
    folder.Write(name + std::to_string(f) + ".xml", body + "</Window>");
  }
}

}  // namespace

// Four files of 250 levels crashed the builder on a 1 MB stack, each document nesting from 0
// again. The tree stops at one depth: an included document or a child layout's file that
// would nest deeper is refused whole. What is left is laid out, painted, hit-tested, tabbed
// through and freed on that stack.
TEST(SkinDepth, OneDepthForTheWholeTreeWithinAOneMegabyteStack) {
  uitest::TempFolder folder;
  WriteChain(folder, "inc", 4, 250, "VerticalLayout", "Include source");
  WriteChain(folder, "half", 4, 100, "VerticalLayout", "Include source");
  WriteChain(folder, "kid", 4, 100, "VerticalLayout", "ChildLayout xmlfile");
  WriteChain(folder, "list", 4, 125, "List", "Include source");
  CWindowManagerUI::SetResourcePath(folder.Win().c_str());
  struct Case {
    const wchar_t* file;
    int depth;      // of the deepest control below the top one (a list's body not counted)
    int documents;  // built, each with its button
  } cases[] = {
      {L"inc0.xml", 250, 1},   // the second document would reach 500 levels
      {L"half0.xml", 200, 2},  // 100 + 100, then 300 is refused
      {L"kid0.xml", 201, 2},   // the child layout's file joins below it
      {L"list0.xml", 250, 2},  // lists, each holding its rows in a body of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(frametest::Narrow(c.file));
    uitest::RunOnSmallStack([&] {
      frametest::HostWnd host;
      HWND hwnd = host.Open(0, 0, 300, 200);
      ASSERT_NE(hwnd, nullptr);
      CSkinBuilder builder;
      CControlUI* root = builder.Create(c.file, nullptr, nullptr, &host.manager);
      ASSERT_NE(root, nullptr);
      ASSERT_TRUE(host.manager.AttachDialog(root));
      EXPECT_EQ(Depth(root), c.depth);
      std::wstring name(c.file, wcslen(c.file) - 5);
      int documents = 0;
      while (host.manager.FindControl((name + std::to_wstring(documents)).c_str())) ++documents;
      EXPECT_EQ(documents, c.documents);
      ::UpdateWindow(hwnd);
      EXPECT_NE(host.manager.FindControlAt(POINT{150, 100}), nullptr);
      for (int i = 0; i < 3; ++i) host.manager.SetNextTabControl(true);
      EXPECT_NE(host.manager.GetFocus(), nullptr);
      ::DestroyWindow(hwnd);
      frametest::Pump();
    });
  }
  CWindowManagerUI::SetResourcePath(L"");
}

// A document included 256 times (64 x 4) gives 256 x 800 controls: the build stops creating
// them at its bound, counting what its includes create.
TEST(SkinDepth, OneBuildCreatesBoundedControls) {
  uitest::TempFolder folder;
  std::string part = "<Window>";
  for (int i = 0; i < 800; ++i) part += "<Control/>";
  folder.Write("part.xml", part + "</Window>");
  CWindowManagerUI::SetResourcePath(folder.Win().c_str());
  std::wstring skin = L"<Window><Container>";
  for (int i = 0; i < 4; ++i) skin += L"<Include source=\"part.xml\" count=\"64\"/>";
  CWindowManagerUI m;
  CSkinBuilder b;
  CControlUI* root = b.Create((skin + L"</Container></Window>").c_str(), nullptr, nullptr, &m);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(static_cast<CContainerUI*>(root->GetInterface(L"Container"))->GetCount(), CSkinBuilder::kMaxControls - 1);
  delete root;
  CWindowManagerUI::SetResourcePath(L"");
}
