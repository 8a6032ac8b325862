// Before Xlib, whose Status macro would rename MsgQueue::Status.
#include "platform/src/user/UserArea.h"
#include "platform/src/display/x11/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/src/display/x11/X11Bridge.h"
#include "platform/src/display/x11/XdndProtocol.h"
#include "platform/src/internal/ticksource.h"
#include "platform/src/internal/trace.h"
#include "platform/src/internal/utf.h"

namespace jf {

namespace {

// Drag state shared by the thread that calls Begin, Over, Drop and End and the thread that feeds X
// events to Event. Every access holds `lock`, and `changed` is signalled when a status or finished
// message from the target arrives.
struct SourceState {
  std::mutex lock;
  std::condition_variable changed;
  Display* dpy = nullptr;
  ::Window window = 0;  // ours: owns XdndSelection and is named in every message
  ::Window grabbed = 0;
  bool active = false;
  bool hasText = false;
  std::string text;  // UTF-8
  bool hasFiles = false;
  std::vector<std::wstring> files;
  ::Window target = 0;  // the other program's window under the pointer (0: none)
  long version = 0;
  bool statusSeen = false;
  bool accepted = false;
  Atom action = None;
  bool finished = false;
  bool finishedOk = false;
  Atom finishedAction = None;
};

// Allocated on first use and never freed, so the reference stays valid for every caller on every
// thread.
SourceState& State() {
  static auto* s = new SourceState;
  return *s;
}

// Waits up to a second of the tick source for `done`, in short slices.
template <class Pred>
bool WaitFor(std::unique_lock<std::mutex>& guard, Pred done) {
  // The deadline is 1000 ticks past now. Waiting in 10 ms slices rechecks the deadline even if no
  // notification comes, and each wait releases `guard` so that Event can take the lock and set the
  // flag.
  const uint64_t deadline = TickNow() + 1000;
  while (!done()) {
    if (TickNow() >= deadline) return false;
    State().changed.wait_for(guard, std::chrono::milliseconds(10));
  }
  return true;
}

// The window of another program that speaks the protocol at the root point, searched from
// the top-level down (a window manager's frame holds the client); `foreign` tells whether
// the top-level is someone else's at all.
::Window AwareAt(Display* dpy, int x, int y, bool* foreign, long* version) {
  const XdndProtocol::Atoms a = XdndProtocol::Get(dpy);
  ::Window root = DefaultRootWindow(dpy), parent = root, child = 0;
  int cx = 0, cy = 0;
  *foreign = false;
  // Translating from the root to itself yields the top-level child under the point. A child of 0
  // means the point is over the bare root, which counts as not foreign.
  if (!XTranslateCoordinates(dpy, root, root, x, y, &cx, &cy, &child) || child == 0) return 0;
  // Our own windows, including the drag window, are not foreign, so Over returns false for them.
  if (X11WindowHandle(child) || child == State().window) return 0;
  *foreign = true;
  // Descends at most 8 levels. Each pass reads XdndAware on the current window, then translates
  // into it to find the next child under the point.
  for (int depth = 0; child != 0 && depth < 8; ++depth) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, child, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      const long v = count > 0 ? long(*reinterpret_cast<Atom*>(data)) : 0;
      XFree(data);
      // Windows advertising a version below 3 are passed over and the search goes on into their
      // children.
      if (v >= 3) {
        *version = std::min(v, XdndProtocol::kVersion);
        return child;
      }
    }
    parent = child;
    if (!XTranslateCoordinates(dpy, root, parent, x, y, &cx, &cy, &child)) break;
  }
  return 0;
}

void SendLeave(SourceState& s) {
  if (s.target) XdndProtocol::Send(s.dpy, s.target, XdndProtocol::Get(s.dpy).leave, s.window, 0, 0, 0, 0);
  s.target = 0;
  // Clearing the target and the status flags makes the next Over that finds a target send a fresh
  // enter.
  s.statusSeen = s.accepted = false;
}

void Answer(SourceState& s, const XSelectionRequestEvent& req) {
  const XdndProtocol::Atoms a = XdndProtocol::Get(s.dpy);
  XSelectionEvent reply = XdndProtocol::ReplyTo(req);
  // A requestor that passes None as the property gets the data in a property named after the
  // target.
  const Atom property = req.property != None ? req.property : req.target;
  if (req.target == a.targets) {
    // TARGETS always lists itself. Text adds four text types and files add the URI list.
    std::vector<Atom> offered = {a.targets};
    if (s.hasText) offered.insert(offered.end(), {a.utf8, a.textUtf8, a.textPlain, XA_STRING});
    if (s.hasFiles) offered.push_back(a.uriList);
    XChangeProperty(s.dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered.data()), int(offered.size()));
    reply.property = property;
  } else if (s.hasText && (req.target == a.utf8 || req.target == a.textUtf8 || req.target == a.textPlain ||
                           req.target == XA_STRING)) {
    XChangeProperty(s.dpy, req.requestor, property, req.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.text.data()), int(s.text.size()));
    reply.property = property;
  } else if (s.hasFiles && req.target == a.uriList) {
    const std::string list = XdndProtocol::UriList(s.files);
    XChangeProperty(s.dpy, req.requestor, property, req.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    reply.property = property;
  }
  // The reply goes out even for a target not handled above, carrying whatever property ReplyTo put
  // in it, so the requestor never waits forever.
  XSendEvent(s.dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
  XFlush(s.dpy);
}

}  // namespace

bool XdndSource::Begin(HWND window, IDataObject* data, DWORD) {
  Display* dpy = X11Connection();
  if (!dpy) return false;
  SourceState& s = State();
  std::wstring text;
  std::vector<std::wstring> files;
  const bool hasText = DragData::TextOf(data, &text);
  const bool hasFiles = DragData::FilesOf(data, &files);
  // The lock is taken only after the data object has been read, so the DragData calls run outside
  // it.
  std::lock_guard<std::mutex> guard(s.lock);
  // A window of the drag's own: the connection may be another than at the last drag.
  s.dpy = dpy;
  // A 1x1 input-only window placed off-screen at -10,-10.
  s.window = XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
  s.hasText = hasText;
  s.text = ToUtf8(text);
  s.hasFiles = hasFiles;
  s.files = files;
  s.target = 0;
  s.active = true;
  const XdndProtocol::Atoms a = XdndProtocol::Get(dpy);
  std::vector<Atom> types;
  // The type list puts files first, then text, in the same order Over packs the enter message.
  if (hasFiles) types.push_back(a.uriList);
  if (hasText) types.insert(types.end(), {a.utf8, a.textUtf8, a.textPlain});
  XChangeProperty(dpy, s.window, a.typeList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(types.data()), int(types.size()));
  // Owning the selection routes the targets' SelectionRequest events to `s.window`, where Event
  // passes them to Answer.
  XSetSelectionOwner(dpy, a.selection, s.window, CurrentTime);
  // The pointer and the keys come to us for the drag, wherever the pointer goes.
  s.grabbed = X11WindowId(window);
  // Without an X id for the caller's window, no grab is made, and End skips the ungrab.
  if (s.grabbed) {
    XGrabPointer(dpy, s.grabbed, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(dpy, s.grabbed, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  }
  XFlush(dpy);
  X11Awake();
  return true;
}

bool XdndSource::Over(POINT screen, DWORD keyState, DWORD okEffects, DWORD* effect) {
  *effect = DROPEFFECT_NONE;
  SourceState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  // False means the point is not over another program's window: the drag is inactive, over the
  // root, or over our own windows.
  if (!s.active) return false;
  bool foreign = false;
  long version = 0;
  const ::Window target = AwareAt(s.dpy, int(screen.x), int(screen.y), &foreign, &version);
  if (!foreign) return false;
  const XdndProtocol::Atoms a = XdndProtocol::Get(s.dpy);
  if (target != s.target) {
    SendLeave(s);
    if (!target) return true;  // someone else's window that takes no drops
    s.target = target;
    s.version = version;
    Atom types[3] = {None, None, None};
    // More than three types sets bit 0, which tells the target to read the type list. For example,
    // text (3 types) plus files (1) makes 4, which is over 3, so the bit is set; text alone makes
    // 3, so it is not.
    const bool many = (s.hasText ? 3 : 0) + (s.hasFiles ? 1 : 0) > 3;
    int n = 0;
    if (s.hasFiles) types[n++] = a.uriList;
    if (s.hasText && n < 3) types[n++] = a.utf8;
    if (s.hasText && n < 3) types[n++] = a.textUtf8;
    // The protocol version goes in the top byte of the flags word.
    XdndProtocol::Send(s.dpy, target, a.enter, s.window, (version << 24) | (many ? 1 : 0), long(types[0]),
                       long(types[1]), long(types[2]));
  }
  // Copy is chosen when Control is held or move is not allowed; otherwise move. For example,
  // okEffects of COPY alone gives COPY.
  const DWORD wanted = (keyState & MK_CONTROL) || !(okEffects & DROPEFFECT_MOVE) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  // Resetting the flag before sending means only a status arriving after this position ends the
  // wait.
  s.statusSeen = false;
  // The root point is packed as x in the high 16 bits and y in the low 16.
  XdndProtocol::Send(s.dpy, s.target, a.position, s.window, 0, (long(screen.x) << 16) | (long(screen.y) & 0xFFFF),
                     CurrentTime, long(XdndProtocol::ActionFor(s.dpy, wanted & okEffects)));
  X11Awake();  // (the round trips above may have moved the other program's answers into Xlib's queue)
  // With no status before the deadline, or a refusal, *effect stays NONE, yet the call still
  // returns true.
  if (WaitFor(guard, [&] { return s.statusSeen; }) && s.accepted) {
    *effect = XdndProtocol::EffectOf(s.dpy, s.action) & okEffects;
  }
  return true;
}

void XdndSource::Leave() {
  SourceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.active) SendLeave(s);
  X11Awake();
}

DWORD XdndSource::Drop() {
  SourceState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  // A drop is sent only when the last status accepted.
  if (!s.active || !s.target || !s.accepted) return DROPEFFECT_NONE;
  s.finished = false;
  XdndProtocol::Send(s.dpy, s.target, XdndProtocol::Get(s.dpy).drop, s.window, 0, CurrentTime, 0, 0);
  X11Awake();
  // The target asks for the data (answered on the reader thread) and then says it finished.
  const bool done = WaitFor(guard, [&] { return s.finished; });
  // The target is cleared whatever the outcome, so a later Leave sends nothing.
  s.target = 0;
  if (!done) return DROPEFFECT_NONE;
  if (!s.finishedOk) return DROPEFFECT_NONE;
  // From version 5 the finished message reports the action performed; earlier targets are judged
  // by the last status.
  return XdndProtocol::EffectOf(s.dpy, s.version >= 5 ? s.finishedAction : s.action);
}

void XdndSource::End() {
  SourceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A second End, or an End without Begin, does nothing.
  if (!s.active) return;
  s.active = false;
  if (s.grabbed) {
    XUngrabPointer(s.dpy, CurrentTime);
    XUngrabKeyboard(s.dpy, CurrentTime);
  }
  s.grabbed = 0;
  // Destroying the window ends its ownership of the selection.
  XDestroyWindow(s.dpy, s.window);
  s.window = 0;
  s.target = 0;
  XFlush(s.dpy);
  X11Awake();
}

bool XdndSource::Event(XEvent* ev) {
  SourceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Only events for the drag window are taken. After End, `s.window` is 0 and every event is
  // declined.
  if (!s.dpy || s.window == 0 || ev->xany.window != s.window) return false;
  const XdndProtocol::Atoms a = XdndProtocol::Get(s.dpy);
  if (ev->type == SelectionRequest) {
    Answer(s, ev->xselectionrequest);
  } else if (ev->type == ClientMessage && ::Window(ev->xclient.data.l[0]) == s.target && s.target) {
    if (ev->xclient.message_type == a.status) {
      s.statusSeen = true;
      s.accepted = (ev->xclient.data.l[1] & 1) != 0;
      s.action = s.accepted ? Atom(ev->xclient.data.l[4]) : None;
      // An accepting status that names no action is treated as copy.
      if (s.accepted && s.action == None) s.action = a.copy;
    } else if (ev->xclient.message_type == a.finished) {
      s.finished = true;
      // Finished messages before version 5 carry no success bit, so they count as success.
      s.finishedOk = s.version < 5 || (ev->xclient.data.l[1] & 1) != 0;
      s.finishedAction = Atom(ev->xclient.data.l[2]);
    }
    // Wakes the WaitFor in Over or Drop.
    s.changed.notify_all();
  }
  // Any event for the drag window reports true, even a type not handled above.
  JF_TRACE_ENTRY(Display, "drag event %d", ev->type);
  return true;
}

}  // namespace jf
