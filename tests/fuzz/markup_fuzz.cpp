// The skin markup parser and the builder over arbitrary bytes read as UTF-8.
// fuzz-dict: skin.dict
#include <cstddef>
#include <cstdint>

#include "ui/base/ControlUI.h"
#include "ui/skin/SkinBuilder.h"
#include "ui/skin/SkinMarkup.h"
#include "ui/skin/IDialogBuilderCallback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkinUI::CSkinBuilder builder;
  SkinUI::CSkinMarkup& markup = *builder.GetMarkup();
  if (!markup.LoadFromMem(data, static_cast<DWORD>(size))) return 0;
  // Walk every element and attribute the parse produced; the deepest level found is the
  // depth the parser reports.
  struct Entry {
    SkinUI::CSkinMarkupNode node;
    int level;
  };
  Entry stack[300];
  int depth = 0, deepest = 0;
  bool whole = true;
  stack[depth++] = {markup.GetRoot(), 0};
  while (depth > 0) {
    Entry entry = stack[--depth];
    if (!entry.node.IsValid()) continue;
    if (entry.level > deepest) deepest = entry.level;
    for (int i = 0; i < entry.node.GetAttributeCount(); ++i) {
      (void)entry.node.GetAttributeName(i);
      (void)entry.node.GetAttributeValue(i);
    }
    if (depth < 298) {
      stack[depth++] = {entry.node.GetSibling(), entry.level};
      stack[depth++] = {entry.node.GetChild(), entry.level + 1};
    } else {
      whole = false;
    }
  }
  if (whole && markup.GetRoot().IsValid() && deepest != markup.GetDepth()) __builtin_trap();
  delete builder.Create(static_cast<SkinUI::IDialogBuilderCallback*>(nullptr), nullptr, nullptr);
  return 0;
}
