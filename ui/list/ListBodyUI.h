// The body of a list: the vertical layout that holds the rows, as wide as the header needs,
// moving the header items with its horizontal scroll position.
#pragma once
#include "ui/layout/VerticalLayoutUI.h"

namespace SkinUI {

class CListUI;

class CListBodyUI : public CVerticalLayoutUI {
 public:
  explicit CListBodyUI(CListUI* owner);

  void SetPos(RECT rc) override;
  void SetScrollPos(SIZE pos) override;
  void DoEvent(UIEventRecord& event) override;
  // A row knows its own number, which the list keeps as rows come and go: checked, it
  // spares a search of every row.
  int GetItemIndex(CControlUI* control) const override;
  // The row at index leaves without a search for it (the list detaches its rows first).
  bool RemoveAt(int index) override;

 private:
  CListUI* m_owner;
};

}  // namespace SkinUI
