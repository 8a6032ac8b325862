// A container that fills itself from another skin file when it is initialised.
#pragma once
#include <windows.h>

#include <vector>

#include "ui/base/ContainerUI.h"

namespace SkinUI {

class CChildLayoutUI : public CContainerUI {
 public:
  CChildLayoutUI();
  ~CChildLayoutUI() override;

  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;
  void Init() override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

  void SetChildLayoutXML(LPCWSTR file) { m_xmlFile = file; }
  // How deep the skin that made this layout put it in its tree: its file's controls go below.
  void SetTreeDepth(int depth) { m_treeDepth = depth; }
  const CUIString& GetChildLayoutXML() const { return m_xmlFile; }

 protected:
  CUIString m_xmlFile;
  int m_treeDepth = 0;

 private:
  static std::vector<CUIString>& OpenFiles();
  // Builds the file, its documents counted in *treeDocuments and its controls in
  // *treeControls (or on their own without them).
  void Build(int* treeDocuments, int* treeControls);
  void Log(int line, const wchar_t* format) const;
};

}  // namespace SkinUI
