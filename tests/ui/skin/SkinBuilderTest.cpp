// The skin builder: declarations, window options, defaults before own attributes, includes,
// unknown elements and controls that nothing can hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ui/UiTestSupport.h"
#include "tests/ui/base/FrameTestSupport.h"
#include "ui/base/ContainerUI.h"
#include "ui/base/ControlUI.h"
#include "ui/control/OptionUI.h"
#include "ui/core/UIExtent.h"
#include "ui/render/SkinRenderer.h"
#include "ui/render/UIImageInfo.h"
#include "ui/skin/SkinBuilder.h"
#include "ui/skin/IDialogBuilderCallback.h"
#include "ui/base/WindowManagerUI.h"
#include "ui/control/LabelUI.h"
#include "ui/layout/HorizontalLayoutUI.h"
#include "ui/list/TreeNodeUI.h"
#include "ui/list/TreeViewUI.h"

using namespace SkinUI;

namespace {

// Answers the builder when it meets an element name with no built-in control: it counts every call
// and returns a new plain CControlUI only for "Custom", and null for any other name, so those
// elements are skipped together with their subtrees.
class Callback : public IDialogBuilderCallback {
 public:
  // Read after Create to learn how many element names reached the callback; in
  // UnknownElementsCallbacksAndUnheldControls only Widget, button and Custom do, so Container and
  // Control never ask.
  int asked = 0;
  CControlUI* CreateControl(LPCWSTR name) override {
    ++asked;
    if (wcscmp(name, L"Custom") == 0) return new CControlUI();
    return nullptr;
  }
};

// Counts a control and everything reachable below it through IContainer, depth first; null gives 0
// and a leaf gives 1. For example, a Container holding two plain Controls gives 1 + 1 + 1 = 3.
int CountAll(CControlUI* control) {
  if (!control) return 0;
  int n = 1;
  // A control that is not a container answers null here, so the loop never runs and the control
  // counts only itself.
  IContainerUI* c = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
  for (int i = 0; c && i < c->GetCount(); ++i) n += CountAll(c->GetItemAt(i));
  return n;
}

}  // namespace

// Window attributes such as size, caption, shadow border, corners, mininfo, layered background and
// default font colour reach the manager only once it is bound to a window; Font elements are
// registered either way.
TEST(SkinBuilder, WindowOptionsOnlyWithAWindow) {
  const wchar_t* skin =
      L"<Window size=\"540,434\" caption=\"0,0,0,9999\" shadowborder=\"5,4,5,6\" roundcorner=\"2,2\" "
      L"mininfo=\"10\" bktrans=\"true\" defaultfontcolor=\"#FF123456\">"
      L"<Font name=\"A\" size=\"13\"/><Control/></Window>";
  CWindowManagerUI windowless;
  CSkinBuilder b1;
  // Create takes markup or a file name, a resource type (null here), a callback and the manager;
  // the returned root belongs to the caller.
  CControlUI* root = b1.Create(skin, nullptr, nullptr, &windowless);
  ASSERT_NE(nullptr, root);
  // The root is freed before the checks: what is tested is what the builder left in the manager,
  // not in the controls.
  delete root;
  EXPECT_EQ(0, windowless.GetInitSize().cx);
  EXPECT_EQ(0, windowless.GetCaptionRect().bottom);
  EXPECT_EQ(1, windowless.GetCustomFontCount());
  // The defaultfontcolor attribute was not applied, so the manager still reports black.
  EXPECT_EQ(0xFF000000u, windowless.GetDefaultFontColor());

  HWND hwnd = uitest::MakeWindow();
  ASSERT_NE(nullptr, hwnd);
  {
    CWindowManagerUI m;
    // Init binds the manager to the window; without it the Window element's options are ignored,
    // as the first half showed.
    m.Init(hwnd);
    CSkinBuilder b2;
    root = b2.Create(skin, nullptr, nullptr, &m);
    ASSERT_NE(nullptr, root);
    delete root;
    EXPECT_EQ(540, m.GetInitSize().cx);
    EXPECT_EQ(434, m.GetInitSize().cy);
    EXPECT_EQ(9999, m.GetCaptionRect().bottom);
    RECT border = m.GetShadowBorder();
    EXPECT_EQ(5, border.left);
    EXPECT_EQ(6, border.bottom);
    EXPECT_EQ(2, m.GetRoundCorner().cx);
    EXPECT_EQ(10, m.GetMinInfo().cx);
    EXPECT_EQ(0, m.GetMinInfo().cy);  // the short list stops at its end
    EXPECT_TRUE(m.IsLayeredBackground());
    EXPECT_EQ(0xFF123456u, m.GetDefaultFontColor());
    RECT client = {};
    GetClientRect(hwnd, &client);
    // The size attribute also resizes the real window, so its client area is 540 wide.
    EXPECT_EQ(540, client.right);
  }
  // The window is destroyed only after the manager's scope has ended, so the manager is gone
  // before its window.
  DestroyWindow(hwnd);
}

TEST(SkinBuilder, FontsDefaultsAndOwnAttributes) {
  CWindowManagerUI m;
  CSkinBuilder b;
  CControlUI* root = b.Create(
      L"<Window><Font name=\"F0\" size=\"10\"/><Font name=\"F1\" bold=\"True\"/><Font name=\"F2\" bold=\"true\" "
      L"default=\"true\" size=\"20\"/><Font name=\"F3\"/><Font name=\"F4\" italic=\"true\"/><Font size=\"9\"/>"
      L"<Default name=\"Control\" value=\"bkcolor=&quot;#FFFF0000&quot; name=&quot;dflt&quot;\"/>"
      L"<Default name=\"Control\" value=\"bkcolor=&quot;#FF00FF00&quot;\"/>"
      L"<Container><Control/><Control bkcolor=\"#FF0000FF\"/></Container></Window>",
      nullptr, nullptr, &m);
  ASSERT_NE(nullptr, root);
  // Six Font elements but five fonts: the last has no name and is not counted, so indices 0 to 4
  // are F0 to F4.
  EXPECT_EQ(5, m.GetCustomFontCount());
  EXPECT_TRUE(m.GetFontInfo(2)->faceName == L"F2");
  EXPECT_TRUE(m.GetFontInfo(2)->bold);
  // bold="True" with a capital letter is not read as true; only the lower-case "true" given to F2
  // sets bold.
  EXPECT_FALSE(m.GetFontInfo(1)->bold);
  // F1 gives no size, so it takes 12.
  EXPECT_EQ(12, m.GetFontInfo(1)->size);
  EXPECT_TRUE(m.GetFontInfo(4)->italic);
  EXPECT_TRUE(m.GetDefaultFontInfo()->faceName == L"F2");
  EXPECT_EQ(20, m.GetDefaultFontInfo()->size);
  // Both -1 and 5, one past the last custom font, give the handle of the font marked default.
  EXPECT_EQ(m.GetDefaultFontInfo()->hFont, m.GetFont(-1));
  EXPECT_EQ(m.GetDefaultFontInfo()->hFont, m.GetFont(5));
  IContainerUI* c = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(2, c->GetCount());
  EXPECT_EQ(0xFFFF0000u, c->GetItemAt(0)->GetBkColor());  // the first Default stays
  EXPECT_TRUE(c->GetItemAt(0)->GetName() == L"dflt");
  EXPECT_EQ(0xFF0000FFu, c->GetItemAt(1)->GetBkColor());  // own attributes come last
  // The tree was built but never attached with AttachDialog, so its controls have no manager yet.
  EXPECT_EQ(nullptr, c->GetItemAt(0)->GetManager());
  delete root;
}

// Options join their group while they are built; those that the builder drops (only the
// first top-level control is kept) leave it as they go.
TEST(SkinBuilder, DroppedOptionsLeaveTheirGroup) {
  // Three options join group g, but only the first top-level HorizontalLayout is kept: the second
  // layout's two options and the top-level option are built and then freed.
  const wchar_t* skin =
      L"<Window><HorizontalLayout><Option name=\"kept\" group=\"g\"/></HorizontalLayout>"
      L"<HorizontalLayout><Option name=\"dropped\" group=\"g\"/><Option group=\"g\"/></HorizontalLayout>"
      L"<Option group=\"g\"/></Window>";
  HWND hwnd = uitest::MakeWindow();
  ASSERT_NE(nullptr, hwnd);
  {
    CWindowManagerUI m;
    m.Init(hwnd);
    CSkinBuilder b;
    CControlUI* root = b.Create(skin, nullptr, nullptr, &m);
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, m.GetOptionGroup(L"g"));
    // A size of 1 right after Create shows that the dropped options have already left the group.
    EXPECT_EQ(1, m.GetOptionGroup(L"g")->GetSize());
    m.AttachDialog(root);
    auto* kept = static_cast<COptionUI*>(m.FindControl(L"kept"));
    ASSERT_NE(nullptr, kept);
    // Selecting walks the group's members, so at this point the group must hold only live options.
    kept->SetSelected(true);  // walks the group
    EXPECT_TRUE(kept->IsSelected());
    ASSERT_NE(nullptr, m.GetOptionGroup(L"g"));
    EXPECT_EQ(1, m.GetOptionGroup(L"g")->GetSize());
  }
  // A manager that goes first leaves its options nothing to leave.
  CControlUI* loose = nullptr;
  {
    CWindowManagerUI m;
    CSkinBuilder b;
    loose = b.Create(skin, nullptr, nullptr, &m);
    ASSERT_NE(nullptr, loose);
  }
  // Freed after its manager's scope has ended, so the options must not reach back into that
  // manager's group.
  delete loose;
  DestroyWindow(hwnd);
}

TEST(SkinBuilder, UnknownElementsCallbacksAndUnheldControls) {
  Callback callback;
  CSkinBuilder b;
  CControlUI* root = b.Create(
      L"<Window><Container>"
      L"<Widget><Control/><Control/></Widget><button/><Custom/>"
      L"<Control><Control/><Control/></Control>"
      L"</Container><Control/><Container/></Window>",
      nullptr, &callback);
  // The count of 3 is the Container, Custom and the outer Control. The inner Controls have no
  // container to hold them, and the trailing top-level Control and Container are dropped because
  // only the first top-level control is kept.
  ASSERT_NE(nullptr, root);
  // Widget and button skipped with their subtrees; the Control inside a Control has no owner.
  EXPECT_EQ(3, CountAll(root));
  EXPECT_EQ(3, callback.asked);  // Widget, button, Custom
  delete root;
  CSkinBuilder empty;
  // A Window with no controls in it produces no root.
  EXPECT_EQ(nullptr, empty.Create(L"<Window></Window>"));
  CSkinBuilder broken;
  // Mismatched tags fail the parse; the reason stays readable through GetLastErrorMessage on the
  // same builder.
  EXPECT_EQ(nullptr, broken.Create(L"<Window><a></b></Window>"));
  EXPECT_STREQ(L"Unmatched closing tag", broken.GetLastErrorMessage());
  CSkinBuilder none;
  EXPECT_EQ(nullptr, none.Create(L""));
}

// Each row wraps one Include in a Container and counts only the Container's direct children.
// part.xml adds 2 per copy, so count 3 gives 6. A missing source, a missing file or count 0 add
// nothing, and self.xml brings its one Control while its inclusion of itself is refused.
TEST(SkinBuilder, IncludesCountsAndSelfInclusion) {
  uitest::TempFolder folder;
  folder.Write("part.xml", "<Window><Font name=\"P\"/><Control/><Control/></Window>");
  folder.Write("self.xml", "<Window><Control/><Include source=\"self.xml\"/></Window>");
  // The archive is closed so that files are read from the resource path set next.
  CWindowManagerUI::CloseResourceZip();
  CWindowManagerUI::SetResourcePath(folder.Win().c_str());
  struct {
    const wchar_t* include;
    int children;
  } rows[] = {
      {L"<Include source=\"part.xml\" count=\"3\"/>", 6},
      {L"<Include source=\"part.xml\"/>", 2},
      {L"<Include source=\"part.xml\" count=\"0\"/>", 0},
      {L"<Include count=\"2\"/>", 0},
      {L"<Include/>", 0},
      {L"<Include source=\"missing.xml\"/>", 0},
      {L"<Include source=\"self.xml\"/>", 1},  // not again inside itself
  };
  for (auto& r : rows) {
    CWindowManagerUI m;
    std::wstring skin = std::wstring(L"<Window><Container>") + r.include + L"</Container></Window>";
    CSkinBuilder b;
    CControlUI* root = b.Create(skin.c_str(), nullptr, nullptr, &m);
    ASSERT_NE(nullptr, root) << r.include;
    EXPECT_EQ(r.children, static_cast<IContainerUI*>(root->GetInterface(L"IContainer"))->GetCount()) << r.include;
    delete root;
  }
  // Top-level includes and extra top-level controls are held by nothing and freed.
  CSkinBuilder top;
  // A top-level Include followed by more top-level controls still yields a root; the unheld ones
  // are freed by the builder.
  CControlUI* first = top.Create(L"<Window><Include source=\"part.xml\"/><Control/><Control/></Window>");
  ASSERT_NE(nullptr, first);
  delete first;
  // The resource path is static and shared, so it is reset and later tests do not read from the
  // temporary folder.
  CWindowManagerUI::SetResourcePath(L"");
}

TEST(SkinBuilder, ImagesFromTheArchiveAndResources) {
  std::string png = uitest::MakePng(3, 2, std::vector<uint32_t>(6, 0xFF00FF00));
  std::string zip = uitest::BuildZip({{"img/a.png", png}, {"skin.xml", "<Window><Image name=\"img\\a.png\" mask=\"#FF00FF00\"/><Control/></Window>"}});
  // The archive bytes are copied into a new[] buffer handed to the manager; FreeResourceZipBuffer
  // releases it at the end.
  BYTE* buffer = new BYTE[zip.size()];
  memcpy(buffer, zip.data(), zip.size());
  CWindowManagerUI::SetResourceZipBuffer(buffer, static_cast<DWORD>(zip.size()));
  CWindowManagerUI::SetResourceZipFromMemory();
  {
    CWindowManagerUI m;
    CSkinBuilder b;
    // With the in-memory archive selected, a file name is looked up inside the archive, so
    // skin.xml and img/a.png both come from it.
    CControlUI* root = b.Create(L"skin.xml", nullptr, nullptr, &m);
    ASSERT_NE(nullptr, root);
    const UIImageInfo* image = m.GetImage(L"img\\a.png");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(3, image->nX);
    EXPECT_EQ(0xFF00FF00u, image->dwMask);
    EXPECT_TRUE(image->alphaChannel);
    EXPECT_EQ(nullptr, m.AddImage(L"img\\a.png"));  // already present
    // ... and not decoded again: no bitmap is made between two probes (handles come in turn).
    auto probe = [] {
      HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
      DeleteObject(bitmap);
      return reinterpret_cast<uintptr_t>(bitmap);
    };
    // Bitmap handles are assumed to advance by a steady step when one is made and deleted; two
    // probes measure that step.
    uintptr_t first = probe(), step = probe() - first;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nullptr, m.AddImage(L"img\\a.png", nullptr, DWORD(i)));
    // The three AddImage calls sit between the second and third probes. If any of them had decoded
    // the image and made a bitmap, the third probe would land past first + 2 * step.
    EXPECT_EQ(first + 2 * step, probe());
    EXPECT_EQ(nullptr, m.AddImage(L"abc", L"PNG"));  // a typed name must be a number
    // GetImageEx hands back the same cached entry that GetImage returned.
    EXPECT_EQ(image, m.GetImageEx(L"img\\a.png"));
    delete root;
  }
  // The archive opened on the buffer is closed first and only then is the buffer freed.
  CWindowManagerUI::CloseResourceZip();
  CWindowManagerUI::FreeResourceZipBuffer();
}

TEST(WindowManagerResources, PathsAndArchives) {
  struct {
    const wchar_t* in;
    const wchar_t* out;
  } rows[] = {{L"C:\\skin", L"C:\\skin\\"}, {L"C:\\skin\\", L"C:\\skin\\"}, {L"C:/skin/", L"C:/skin/"}, {L"", L""}};
  for (auto& r : rows) {
    CWindowManagerUI::SetResourcePath(r.in);
    EXPECT_STREQ(r.out, CWindowManagerUI::GetResourcePath().GetData());
  }
  uitest::TempFolder folder;
  folder.Write("a.zip", uitest::BuildZip({{"x", "1"}}));
  CWindowManagerUI::SetResourcePath(folder.Win().c_str());
  CWindowManagerUI::SetResourceZip(L"a.zip");
  void* handle = CWindowManagerUI::GetResourceZipHandle();
  ASSERT_NE(nullptr, handle);
  CWindowManagerUI::SetResourceZip(L"a.zip");
  // Opening the same archive name again keeps the cached handle instead of reopening the file.
  EXPECT_EQ(handle, CWindowManagerUI::GetResourceZipHandle());  // opened once
  EXPECT_TRUE(CWindowManagerUI::IsCachedResourceZip());
  CWindowManagerUI::CloseResourceZip();
  // Closing also clears the archive name, not only the handle.
  EXPECT_TRUE(CWindowManagerUI::GetResourceZip().IsEmpty());
  CWindowManagerUI::SetResourcePath(L"");
}

// Rows trace the limits. twice.xml gives its own Control, and both of its self-includes are
// refused, so 1. ping gives ping's and pong's Controls, so 2. A huge count is capped at
// kMaxIncludeCount copies of 2 Controls. Five includes of 64 copies stop at kMaxIncludes. The d0
// to d19 chain adds one Control per level up to kMaxIncludeDepth.
TEST(SkinBuilder, IncludesAreBounded) {
  // A file that includes itself twice (2^16 builds before), a count at the int maximum
  // (endless before), more includes than one build may make, and a chain deeper than the cap.
  uitest::TempFolder folder;
  folder.Write("part.xml", "<Window><Control/><Control/></Window>");
  folder.Write("twice.xml", "<Window><Control/><Include source=\"twice.xml\"/><Include source=\"twice.xml\"/></Window>");
  folder.Write("ping.xml", "<Window><Control/><Include source=\"pong.xml\"/></Window>");
  folder.Write("pong.xml", "<Window><Control/><Include source=\"ping.xml\"/></Window>");
  for (int i = 0; i < 20; ++i) {
    folder.Write("d" + std::to_string(i) + ".xml",
                 "<Window><Control/><Include source=\"d" + std::to_string(i + 1) + ".xml\"/></Window>");
  }
  CWindowManagerUI::CloseResourceZip();
  CWindowManagerUI::SetResourcePath(folder.Win().c_str());
  std::wstring five;
  for (int i = 0; i < 5; ++i) five += L"<Include source=\"part.xml\" count=\"64\"/>";
  struct {
    std::wstring include;
    int children;
  } rows[] = {
      {L"<Include source=\"twice.xml\"/>", 1},
      {L"<Include source=\"ping.xml\"/>", 2},  // ping, pong, and ping again is refused
      {L"<Include source=\"part.xml\" count=\"2147483647\"/>", 2 * CSkinBuilder::kMaxIncludeCount},
      {five, 2 * CSkinBuilder::kMaxIncludes},
      {L"<Include source=\"d0.xml\"/>", CSkinBuilder::kMaxIncludeDepth},
  };
  for (auto& r : rows) {
    CWindowManagerUI m;
    std::wstring skin = L"<Window><Container>" + r.include + L"</Container></Window>";
    CSkinBuilder b;
    CControlUI* root = b.Create(skin.c_str(), nullptr, nullptr, &m);
    ASSERT_NE(nullptr, root);
    // The minus one leaves out the root Container; nested controls at every level are counted.
    EXPECT_EQ(r.children, CountAll(root) - 1) << frametest::Narrow(r.include.c_str());
    delete root;
  }
  // The count is per build: a second build of the same skin includes as much again.
  CWindowManagerUI m;
  CSkinBuilder b;
  // The same builder type on the same file again still gives a root, because the include budget
  // starts over with each Create.
  CControlUI* root = b.Create(L"twice.xml", nullptr, nullptr, &m);
  ASSERT_NE(nullptr, root);
  delete root;
  CWindowManagerUI::SetResourcePath(L"");
}

// Sizes at both int extremes are clamped to plus or minus kMaxFontSize, both in the stored font
// info and for the default font.
TEST(SkinBuilder, FontSizesAreBounded) {
  // A font size at the int minimum was negated for the font's height (checked by UBSan).
  CWindowManagerUI m;
  CSkinBuilder b;
  CControlUI* root = b.Create(
      L"<Window><Font name=\"A\" size=\"-2147483648\"/><Font name=\"B\" size=\"2147483647\" default=\"true\"/>"
      L"<Control/></Window>",
      nullptr, nullptr, &m);
  ASSERT_NE(nullptr, root);
  ASSERT_EQ(2, m.GetCustomFontCount());
  EXPECT_EQ(-CUIExtent::kMaxFontSize, m.GetFontInfo(0)->size);
  EXPECT_EQ(CUIExtent::kMaxFontSize, m.GetFontInfo(1)->size);
  EXPECT_EQ(CUIExtent::kMaxFontSize, m.GetDefaultFontInfo()->size);
  // A lookup with the raw minimum size still finds font A, so the requested size is bounded the
  // same way as the stored one.
  EXPECT_EQ(m.GetFontInfo(0)->hFont, m.FindFont(L"A", -2147483647 - 1, false, false, false));
  delete root;
}

TEST(SkinBuilder, FromResourcesWithResourceIncludes) {
  CWindowManagerUI m;
  CSkinBuilder b;
  // MAKEINTRESOURCEW with a type reads the skin from resource 7 of type "xml"; its includes and
  // its image "150" come from resources too.
  CControlUI* root = b.Create(MAKEINTRESOURCEW(7), L"xml", nullptr, &m);
  ASSERT_NE(nullptr, root);
  IContainerUI* c = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(2, c->GetCount());
  EXPECT_TRUE(c->GetItemAt(0)->GetName() == L"leaf");
  const UIImageInfo* image = m.GetImage(L"150");
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(2, image->nX);
  EXPECT_TRUE(image->sResType == L"PNG");
  delete root;
  CSkinBuilder missing;
  // A resource id with no resource behind it yields no root.
  EXPECT_EQ(nullptr, missing.Create(MAKEINTRESOURCEW(99), L"xml", nullptr, &m));
  // LoadImage returns an image the caller releases with FreeImage; a missing id such as 151 gives
  // null.
  UIImageInfo* direct = CSkinRenderer::LoadImage(L"150", L"PNG");
  ASSERT_NE(nullptr, direct);
  EXPECT_EQ(2, direct->nY);
  CSkinRenderer::FreeImage(direct);
  EXPECT_EQ(nullptr, CSkinRenderer::LoadImage(L"151", L"PNG"));
}

TEST(SkinBuilder, TreeNodesFromMarkup) {
  CWindowManagerUI m;
  CSkinBuilder b;
  CControlUI* root = b.Create(
      L"<Window><Default name=\"TreeNode\" value=\"itemtextcolor=&quot;#FF00FF00&quot;\"/>"
      L"<TreeView><TreeNode name=\"p\" text=\"p\"><TreeNode name=\"a\"><TreeNode name=\"a1\">"
      L"<TreeNode name=\"a11\"/></TreeNode></TreeNode><Label name=\"tag\" text=\"x\"/></TreeNode>"
      L"<TreeNode name=\"q\" itemtextcolor=\"#FF0000FF\"/></TreeView></Window>",
      nullptr, nullptr, &m);
  ASSERT_NE(nullptr, root);
  CTreeViewUI* view = static_cast<CTreeViewUI*>(root->GetInterface(L"TreeView"));
  ASSERT_NE(nullptr, view);
  const wchar_t* rows[] = {L"p", L"a", L"a1", L"a11", L"q"};
  // The indents grow by 16 per level from 2: p and q at 2, a at 18, a1 at 34, a11 at 50.
  const int indent[] = {2, 18, 34, 50, 2};  // as when the same tree is made in code
  // The view lists every node flat in document order, nested ones included, so five items even
  // though only p and q sit at the top.
  ASSERT_EQ(5, view->GetCount());
  for (int i = 0; i < 5; ++i) {
    CTreeNodeUI* node = static_cast<CTreeNodeUI*>(view->GetItemAt(i)->GetInterface(L"TreeNode"));
    ASSERT_NE(nullptr, node);
    EXPECT_TRUE(node->GetName() == rows[i]) << i;
    EXPECT_EQ(indent[i], node->GetDottedLine()->GetFixedWidth()) << i;
    EXPECT_EQ(view, node->GetTreeView()) << i;
  }
  CTreeNodeUI* p = static_cast<CTreeNodeUI*>(view->GetItemAt(0)->GetInterface(L"TreeNode"));
  // Only the nested TreeNode counts as a child; the Label does not.
  EXPECT_EQ(1, p->GetCountChild());
  EXPECT_EQ(0xFF00FF00u, p->GetItemTextColor());  // the class defaults
  // q's own itemtextcolor overrides the TreeNode default, as own attributes come last.
  EXPECT_EQ(0xFF0000FFu, static_cast<CTreeNodeUI*>(view->GetItemAt(4))->GetItemTextColor());
  // A control inside a node goes into the node's row, after its buttons; the row is the
  // node's only item.
  EXPECT_EQ(1, p->GetCount());
  CHorizontalLayoutUI* row = p->GetTreeNodeHoriznotal();
  // The Label is the row's fifth item, placed after the four the node puts there itself.
  ASSERT_EQ(5, row->GetCount());
  EXPECT_TRUE(row->GetItemAt(4)->GetName() == L"tag");
  EXPECT_EQ(row, row->GetItemAt(4)->GetParent());
  delete root;

  // A node that nothing can hold: the level answers null there (later siblings are not
  // built, earlier ones stay), and at the top level the node goes and is never the result.
  CSkinBuilder inBox;
  // The TreeNode cannot be held by a VerticalLayout, so building at that level stops: l1 stays and
  // l2 is never made.
  root = inBox.Create(L"<Window><VerticalLayout><Label name=\"l1\"/><TreeNode/><Label name=\"l2\"/>"
                      L"</VerticalLayout></Window>");
  ASSERT_NE(nullptr, root);
  IContainerUI* box = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
  ASSERT_EQ(1, box->GetCount());
  EXPECT_TRUE(box->GetItemAt(0)->GetName() == L"l1");
  delete root;
  CSkinBuilder top;
  // The top-level TreeNode and its child are freed, so the first kept top-level control, Label l,
  // becomes the result.
  root = top.Create(L"<Window><TreeNode name=\"n\"><TreeNode/></TreeNode><Label name=\"l\"/></Window>");
  ASSERT_NE(nullptr, root);
  EXPECT_TRUE(root->GetName() == L"l");
  delete root;
}
