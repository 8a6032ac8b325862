/*
 * Runs a modal drag and drop: DoDragDrop builds a DragLoop, and Run captures the pointer to a
 * hidden message-only tracker window, starts an X11 Xdnd source and then pumps messages. Each
 * pointer or key message goes to Step, which asks the drop source whether to continue, drop or
 * cancel, and otherwise calls Track. Track finds the target under the pointer, either another
 * program's window through XdndSource or one of ours through DropTargetOf, and sends it DragEnter,
 * DragOver or DragLeave. target_ holds one reference, released by LeaveTarget, Drop or the
 * destructor. foreign_ marks a target in another program. ReleasedUnseen handles a button release
 * that no message reported.
 */
#include "platform/src/display/DragLoop.h"

#include <mutex>
#include <utility>

#include "platform/src/display/x11/XdndSource.h"
#include "platform/src/internal/trace.h"
#include "platform/src/user/UserArea.h"

namespace jf {

namespace {

constexpr wchar_t kTrackerClass[] = L"jfDragTracker";

bool IsPointer(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONUP + 1);
}

bool IsKey(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

}  // namespace

DragLoop::DragLoop(IDataObject* data, IDropSource* source, DWORD okEffects)
    : data_(data), source_(source), ok_(okEffects) {
  static std::once_flag registered;
  // The tracker class is registered once per process and shared by every loop.
  std::call_once(registered, [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kTrackerClass;
    RegisterClassW(&wc);
  });
  // The message-only window exists only to hold the capture. If it cannot be created, Run returns
  // E_OUTOFMEMORY.
  tracker_ = CreateWindowExW(0, kTrackerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

DragLoop::~DragLoop() {
  if (target_) target_->Release();
  if (tracker_) DestroyWindow(tracker_);
}

// Move takes precedence over copy, and copy over link. No effect shows the "no" cursor.
HCURSOR DragLoop::CursorFor(DWORD effect) {
  if (effect & DROPEFFECT_MOVE) return LoadCursorW(nullptr, IDC_ARROW);
  if (effect & DROPEFFECT_COPY) return LoadCursorW(nullptr, IDC_UPARROW);
  if (effect & DROPEFFECT_LINK) return LoadCursorW(nullptr, IDC_HAND);
  return LoadCursorW(nullptr, IDC_NO);
}

// GetKeyState reports the state as of the messages read so far, while AsyncKeyState below reports
// it as it is now. ReleasedUnseen compares the two.
DWORD DragLoop::KeyState() {
  DWORD keys = 0;
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  if (GetKeyState(VK_MENU) < 0) keys |= MK_ALT;
  return keys;
}

DWORD DragLoop::AsyncKeyState() {
  DWORD keys = 0;
  const std::pair<int, DWORD> known[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
                                         {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
  for (const auto& key : known) {
    if (GetAsyncKeyState(key.first) < 0) keys |= key.second;
  }
  return keys;
}

bool DragLoop::ReleasedUnseen(POINT* pt, DWORD* keys) {
  // X hands our window the moves and the release of a press made on it; those that came
  // before the drag took the pointer, over another program's window, went to no window of
  // ours. Once no input waits for this thread, the state the input left tells the rest.
  MSG waiting;
  if (PeekMessageW(&waiting, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) ||
      PeekMessageW(&waiting, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONUP + 1, PM_NOREMOVE) ||
      PeekMessageW(&waiting, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
    return false;
  }
  const DWORD buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
  const DWORD now = AsyncKeyState();
  // It is a release only when a button the messages still show down is now up.
  if ((KeyState() & buttons & ~now) == 0) return false;
  *keys = now;
  return GetCursorPos(pt) != FALSE;
}

void DragLoop::LeaveTarget() {
  if (target_) {
    target_->DragLeave();
    target_->Release();
  }
  target_ = nullptr;
  targetWindow_ = nullptr;
}

void DragLoop::Track(POINT pt, DWORD keys) {
  DWORD effect = DROPEFFECT_NONE;
  DWORD foreignEffect = DROPEFFECT_NONE;
  if (x11_ && XdndSource::Over(pt, keys, ok_, &foreignEffect)) {
    LeaveTarget();
    foreign_ = true;
    effect = foreignEffect;
  } else {
    if (foreign_) XdndSource::Leave();
    foreign_ = false;
    HWND registered = nullptr;
    // When DropTargetOf returns the target already held, its extra reference is released below, so
    // target_ keeps exactly one.
    IDropTarget* target = DropTargetOf(WindowFromPoint(pt), &registered);
    const POINTL at = {pt.x, pt.y};
    if (target != target_ || registered != targetWindow_) {
      LeaveTarget();
      target_ = target;
      targetWindow_ = registered;
      if (target_) {
        // The target may narrow the offered effects. A failed call counts as no effect.
        effect = ok_;
        if (FAILED(target_->DragEnter(data_, keys, at, &effect))) effect = DROPEFFECT_NONE;
      }
    } else {
      if (target) target->Release();
      if (target_) {
        effect = ok_;
        if (FAILED(target_->DragOver(keys, at, &effect))) effect = DROPEFFECT_NONE;
      }
    }
  }
  // Only offered effects survive, plus the scroll bit.
  effect_ = effect & (ok_ | DROPEFFECT_SCROLL);
  JF_TRACE_ENTRY(Display, "drag at %ld,%ld keys 0x%lx effect 0x%lx%s", long(pt.x), long(pt.y), (unsigned long)keys,
           (unsigned long)effect_, foreign_ ? " (another program)" : "");
  if (source_->GiveFeedback(effect_) == DRAGDROP_S_USEDEFAULTCURSORS) SetCursor(CursorFor(effect_));
}

DWORD DragLoop::Drop(POINT pt, DWORD keys) {
  if (foreign_) {
    foreign_ = false;
    // A drop with no effect on another program's window becomes a leave instead, and returns 0.
    return (effect_ & ~DROPEFFECT_SCROLL) != DROPEFFECT_NONE ? XdndSource::Drop() & ok_ : (XdndSource::Leave(), 0u);
  }
  if (!target_) return DROPEFFECT_NONE;
  // A target that refused every effect gets DragLeave instead of Drop.
  if ((effect_ & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE) {
    LeaveTarget();
    return DROPEFFECT_NONE;
  }
  DWORD effect = ok_;
  const POINTL at = {pt.x, pt.y};
  if (FAILED(target_->Drop(data_, keys, at, &effect))) effect = DROPEFFECT_NONE;
  target_->Release();
  target_ = nullptr;
  targetWindow_ = nullptr;
  return effect & ok_;
}

bool DragLoop::Step(bool escape, POINT pt, DWORD keys, HRESULT* result, DWORD* done) {
  const HRESULT next = source_->QueryContinueDrag(escape, keys);
  // Step returns false to end the loop. A drop that produced no effect is reported as a cancel.
  if (next == DRAGDROP_S_DROP) {
    *done = Drop(pt, keys);
    *result = *done != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    return false;
  }
  // Any other answer but S_OK, such as a cancel, leaves every target; result stays
  // DRAGDROP_S_CANCEL.
  if (next != S_OK) {
    if (foreign_) XdndSource::Leave();
    foreign_ = false;
    LeaveTarget();
    return false;
  }
  Track(pt, keys);
  return true;
}

HRESULT DragLoop::Run(DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  if (!tracker_) return E_OUTOFMEMORY;
  POINT pt = {0, 0};
  GetCursorPos(&pt);
  const HWND start = WindowFromPoint(pt);
  // Xdnd begins with the window under the pointer at the start. The position is then read again so
  // the first Track uses where the pointer is now.
  SetCapture(tracker_);  // first: what the pointer does from now on comes to us
  x11_ = XdndSource::Begin(start, data_, ok_);
  GetCursorPos(&pt);
  Track(pt, KeyState());
  HRESULT result = DRAGDROP_S_CANCEL;
  DWORD done = DROPEFFECT_NONE;
  // asked keeps ReleasedUnseen from reporting the same release twice before another message
  // arrives.
  bool asked = false;  // the source heard of the input no message told already
  for (;;) {
    DWORD keys = 0;
    if (!asked && ReleasedUnseen(&pt, &keys)) {
      asked = true;
      Track(pt, keys);  // followed to where the button went up, so that a drop lands there
      if (!Step(false, pt, keys, &result, &done)) break;
      continue;
    }
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    asked = false;
    // On an error (-1) or WM_QUIT (0), the drag ends without a drop.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(int(msg.wParam));  // the program's own loop must still see it
      LeaveTarget();
      break;
    }
    const bool pointer = IsPointer(msg.message);
    if (!pointer && !IsKey(msg.message)) {
      if (msg.message == WM_CANCELMODE) {
        LeaveTarget();
        break;
      }
      DispatchMessageW(&msg);
      // Any message handler that takes the capture ends the drag.
      if (GetCapture() != tracker_) {  // someone took the pointer away: the drag is over
        LeaveTarget();
        break;
      }
      continue;
    }
    if (pointer) pt = msg.pt;
    const bool escape = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_ESCAPE;
    // The key state is the one as of this message, not the current one.
    if (!Step(escape, pt, KeyState(), &result, &done)) break;
  }
  // The Xdnd state, the capture and the cursor are restored on every way out of the loop.
  if (foreign_) XdndSource::Leave();
  if (x11_) XdndSource::End();
  if (GetCapture() == tracker_) ReleaseCapture();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  if (effect) *effect = done;
  return result;
}

}  // namespace jf

HRESULT DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect) {
  // All three pointers are required. The effect is written only by Run.
  if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
  jf::DragLoop loop(pDataObj, pDropSource, dwOKEffects);
  return loop.Run(pdwEffect);
}
