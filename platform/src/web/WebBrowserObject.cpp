/*
 * Presents a web engine view as an embeddable browser control, serving the automation, embedding,
 * in-place activation, persistence, site and event-connection interfaces from one
 * reference-counted object. The engine's callbacks, wired in ConnectEngine, arrive as UTF-8, are
 * widened and turned into browser events raised through m_events. Navigation is tracked in shared
 * state: m_asked holds the address the host last asked for, m_heard the recent addresses the host
 * let through, m_loading the page load under way, with m_busy and m_readyState following the load.
 * Each handler that raises events holds a reference while it does, because a sink may release the
 * browser. The embedding window exists only between ActivateInPlace and InPlaceDeactivate, and the
 * view's end is deferred to the pump.
 */
#include "platform/src/web/WebBrowserObject.h"

#include <downloadmgr.h>
#include <oleauto.h>
#include <servprov.h>

#include <algorithm>

#include "platform/src/internal/utf.h"
#include "platform/src/web/GlibPump.h"
#include "platform/src/web/WebDocument.h"
#include "platform/src/web/WebEmbeddingWindow.h"
#include "platform/src/web/WebEngineView.h"
#include "platform/src/web/WebScriptErrorEvent.h"

namespace jf {

namespace {

constexpr LONG kNavigateForward = 1;  // CSC_NAVIGATEFORWARD
constexpr LONG kNavigateBack = 2;     // CSC_NAVIGATEBACK
constexpr DWORD kUserInitiated = 0x2;  // NWMF_USERINITIATED
// Progress from the engine is a fraction scaled against this, so 0.25 is reported as 2500 of
// 10000.
constexpr LONG kProgressMax = 10000;
// m_heard holds at most this many approved addresses, dropping the oldest first.
constexpr size_t kHeardMax = 16;
constexpr HRESULT kResourceNotFound = HRESULT(0x800C0005L);  // INET_E_RESOURCE_NOT_FOUND
constexpr HRESULT kDownloadFailure = HRESULT(0x800C0008L);   // INET_E_DOWNLOAD_FAILURE
// Code page handed to the download manager with the address text, which ToUtf8/FromUtf8 convert
// elsewhere.
constexpr UINT kUtf8CodePage = 65001;

// Releases and nulls the pointer, so a second call on the same member, as in the destructor after
// InPlaceDeactivate, does nothing.
template <class T>
void ReleaseInto(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The BSTR is allocated here and owned by the caller; a null out pointer returns E_POINTER before
// anything is allocated.
HRESULT Text(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(text.c_str());
  return S_OK;
}

HRESULT Number(LONG value, LONG* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

HRESULT Flag(bool value, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The address a Navigate2 argument holds: a text, or a reference to one.
bool UrlOf(const VARIANT* v, std::wstring* url) {
  while (v && v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
  if (!v) return false;
  // Takes a BSTR, or a reference to a BSTR whose pointer is not null, after the references to
  // variants above are followed; any other type, such as a number, or a null BSTR gives false, and
  // Navigate2 answers E_INVALIDARG.
  const BSTR text = v->vt == VT_BSTR ? v->bstrVal : v->vt == (VT_BSTR | VT_BYREF) && v->pbstrVal ? *v->pbstrVal : nullptr;
  if (!text) return false;
  *url = text;
  return true;
}

}  // namespace

// A view that did not come up ready gives the object up through Release, and the caller gets
// nullptr.
WebBrowserObject* WebBrowserObject::Create() {
  auto* object = new WebBrowserObject();
  if (!object->m_view->IsReady()) {
    object->Release();
    return nullptr;
  }
  return object;
}

// The engine is connected at once, so the view exists from construction, sized from m_rect until
// activation moves it.
WebBrowserObject::WebBrowserObject() : m_pump(GlibPump::ForThisThread()) { ConnectEngine(); }

// Deactivation runs first because it still needs the in-place site and the window; the window goes
// before the view because it was built on the view's raw pointer.
WebBrowserObject::~WebBrowserObject() {
  InPlaceDeactivate();
  m_point.UnadviseAll();
  ReleaseInto(m_document);
  ReleaseInto(m_inPlaceSite);
  ReleaseInto(m_clientSite);
  ReleaseInto(m_site);
  m_window.reset();
  if (m_view) {
    // The view may be inside one of its own callbacks now: it ends from the pump's next turn.
    m_view->Detach();
    m_view->Stop();
    // m_view is left empty, so nothing else here reaches the view; the deferred task holds its
    // last owner.
    std::shared_ptr<WebEngineView> view(std::move(m_view));
    m_pump->Defer([view]() mutable { view.reset(); });
  }
}

void WebBrowserObject::ConnectEngine() {
  // Every handler captures this without a reference, and each converts the engine's UTF-8 text
  // before use.
  WebEngineEvents events;
  events.beforeNavigate = [this](const std::string& url, bool newWindow, bool gesture) {
    return OnBeforeNavigate(FromUtf8(url), newWindow, gesture);
  };
  events.loadStarted = [this](const std::string& url) { OnLoadStarted(FromUtf8(url)); };
  events.sameDocument = [this](const std::string& url) { OnSameDocument(FromUtf8(url)); };
  events.navigateComplete = [this](const std::string& url) { OnNavigateComplete(FromUtf8(url)); };
  events.loadEnded = [this] { OnLoadEnded(); };
  events.documentComplete = [this](const std::string& url) { OnDocumentComplete(FromUtf8(url)); };
  events.navigateError = [this](const std::string& url, int status) { OnNavigateError(FromUtf8(url), status); };
  events.webProcessEnded = [this](bool outOfMemory) { OnWebProcessEnded(outOfMemory); };
  events.titleChange = [this](const std::string& title) {
    // The document's title follows even while frozen; only the event is held back.
    if (m_document) m_document->SetTitle(FromUtf8(title));
    if (!m_frozen) m_events.TitleChange(FromUtf8(title));
  };
  events.progressChange = [this](double progress) {
    if (!m_frozen) m_events.ProgressChange(LONG(progress * kProgressMax), kProgressMax);
  };
  events.statusText = [this](const std::string& text) {
    if (!m_frozen) m_events.StatusTextChange(FromUtf8(text));
  };
  events.commandState = [this](bool back, bool forward) { OnCommandState(back, forward); };
  events.scriptError = [this](int line, int column, const std::string& message, const std::string& url) {
    OnScriptError(line, column, FromUtf8(message), FromUtf8(url));
  };
  events.download = [this](const std::string& url) { OnDownload(FromUtf8(url)); };
  events.frame = [this](const uint8_t* bits, int width, int height, int stride) {
    // Frames are drawn only while in-place active; with no window they are dropped.
    if (m_window) m_window->Frame(bits, width, height, stride);
  };
  // A zero or inverted rectangle, such as left 0 and right 0, still gives a view 1 pixel wide.
  m_view.reset(new WebEngineView(std::max(1, int(m_rect.right - m_rect.left)),
                                 std::max(1, int(m_rect.bottom - m_rect.top)), std::move(events)));
}

// Each request to the view is followed by this, so the pump turns and the engine carries it out.
void WebBrowserObject::Kick() { m_pump->Kick(); }

// ---- The engine's events ----

bool WebBrowserObject::OnBeforeNavigate(const std::wstring& url, bool newWindow, bool userGesture) {
  // The matching Release below may delete the object, so nothing is touched after it.
  AddRef();  // a sink may release the browser inside an event
  bool cancel = false;
  if (newWindow) {
    std::wstring context;
    if (m_view) context = FromUtf8(m_view->Uri());
    // The flag is set only when the engine reports a user gesture; the current page address goes
    // as the context.
    cancel = m_events.NewWindow3(userGesture ? kUserInitiated : 0, context, url);
    // No window of its own here: a page nobody took over opens in this browser, unless it
    // has nothing to show (a script's empty window would only blank the page).
    if (!cancel && !url.empty() && url != L"about:blank") NavigateTo(url);
  } else {
    // The page's or a frame's: the page's load beginning, or the page moving inside its
    // document, tells which.
    cancel = m_events.BeforeNavigate2(url, 0, L"", L"");
    // The host cancelled the navigation it asked for, so a later end of the web process does not
    // report it as failed.
    if (cancel && url == m_asked) m_asked.clear();  // over by the host's word
    if (!cancel) {
      // With 16 addresses kept, the oldest is erased before the new one goes in; entries last
      // until a page load starts or a same-document move uses one up.
      if (m_heard.size() >= kHeardMax) m_heard.erase(m_heard.begin());
      m_heard.push_back(url);
    }
  }
  Release();
  return cancel;
}

// The page's own load: it replaces the navigation asked, and the load under way, if any (one
// DownloadBegin for as long as the browser is busy).
void WebBrowserObject::OnLoadStarted(const std::wstring& url) {
  // A new page load replaces whatever was asked or heard, so neither can be matched later.
  m_asked.clear();
  m_heard.clear();
  m_loading = url;
  m_readyState = READYSTATE_LOADING;
  // A second load starting while busy only updates m_loading, so DownloadBegin and
  // DownloadComplete stay paired.
  if (m_busy) return;
  m_busy = true;
  AddRef();
  m_events.DownloadBegin();
  Release();
}

// A navigation heard (or asked) that moved the page inside its document ends at once; the
// page stays as complete as it was. A script's own history entries were no navigation.
void WebBrowserObject::OnSameDocument(const std::wstring& url) {
  // For example, after the host asks for page#a, the move to page#a matches m_asked and completes;
  // a script's history move to page#b matches neither list and is ignored.
  const auto heard = std::find(m_heard.begin(), m_heard.end(), url);
  const bool asked = url == m_asked;
  if (!asked && heard == m_heard.end()) return;
  if (asked) m_asked.clear();
  if (heard != m_heard.end()) m_heard.erase(heard);
  AddRef();
  if (m_document) m_document->SetUrl(url);
  m_events.NavigateComplete2(url);
  m_events.DocumentComplete(url);
  Release();
}

void WebBrowserObject::OnNavigateComplete(const std::wstring& url) {
  AddRef();
  // The old document is released before its replacement is made, taking the title the view has
  // now.
  ReleaseInto(m_document);
  m_document = new WebDocument(url, m_view ? FromUtf8(m_view->Title()) : L"");
  m_readyState = READYSTATE_INTERACTIVE;
  m_events.NavigateComplete2(url);
  // The new document asks its host how to look, as the system's does once it is set up.
  if (IDocHostUIHandler* handler = m_document ? m_document->UIHandler() : nullptr) {
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof info;
    handler->GetHostInfo(&info);
    handler->UpdateUI();
    handler->Release();
    CoTaskMemFree(info.pchHostCss);
    CoTaskMemFree(info.pchHostNS);
  }
  Release();
}

void WebBrowserObject::OnLoadEnded() {
  // Only a load that raised DownloadBegin ends here.
  if (!m_busy) return;
  AddRef();
  EndLoad();
  Release();
}

// Shared by the load's end and the process's end; callers hold a reference around it.
void WebBrowserObject::EndLoad() {
  m_busy = false;
  m_readyState = READYSTATE_COMPLETE;
  m_events.DownloadComplete();
}

void WebBrowserObject::OnDocumentComplete(const std::wstring& url) {
  AddRef();
  m_events.DocumentComplete(url);
  Release();
}

void WebBrowserObject::OnNavigateError(const std::wstring& url, int status) {
  AddRef();
  // A status of 0 is reported as a resource not found.
  m_events.NavigateError(url, L"", status ? LONG(status) : LONG(kResourceNotFound));
  Release();
}

// The page's process died with its load under way, or before the engine began the navigation
// asked last (which the engine then forgets): that navigation fails as one the network cut off
// (or one that ran out of memory), and the load ends. A load under way that a navigation asked
// since replaces was given up for it, and is not heard of.
void WebBrowserObject::OnWebProcessEnded(bool outOfMemory) {
  // The asked address wins over the load under way: with "b" asked while "a" loads, "b" is
  // reported failed, the load ends, and "a" is not named.
  const std::wstring failed = !m_asked.empty() ? m_asked : m_busy ? m_loading : L"";
  m_asked.clear();
  m_heard.clear();
  // Nothing asked and nothing loading: no event at all.
  if (failed.empty() && !m_busy) return;
  AddRef();
  if (!failed.empty()) m_events.NavigateError(failed, L"", LONG(outOfMemory ? E_OUTOFMEMORY : kDownloadFailure));
  if (m_busy) EndLoad();
  Release();
}

// Each flag raises CommandStateChange only when it differs from the last one reported, which also
// gates GoBack and GoForward.
void WebBrowserObject::OnCommandState(bool back, bool forward) {
  AddRef();
  if (back != m_canGoBack) {
    m_canGoBack = back;
    m_events.CommandStateChange(kNavigateBack, back);
  }
  if (forward != m_canGoForward) {
    m_canGoForward = forward;
    m_events.CommandStateChange(kNavigateForward, forward);
  }
  Release();
}

// The document's UI handler is asked first, then the client site; on failure *ppv stays null.
HRESULT WebBrowserObject::AskHost(REFIID riid, void** ppv) {
  *ppv = nullptr;
  if (IDocHostUIHandler* handler = m_document ? m_document->UIHandler() : nullptr) {
    const HRESULT hr = handler->QueryInterface(riid, ppv);
    handler->Release();
    if (SUCCEEDED(hr) && *ppv) return hr;
  }
  if (m_clientSite) return m_clientSite->QueryInterface(riid, ppv);
  return E_NOINTERFACE;
}

// The host's command target hears of every script error and decides; no dialog is shown
// here either way, and the page's scripts go on.
void WebBrowserObject::OnScriptError(LONG line, LONG column, const std::wstring& message, const std::wstring& url) {
  // Silent mode or no document yet: the error is dropped without asking the host.
  if (m_silent || !m_document) return;
  AddRef();
  IOleCommandTarget* target = nullptr;
  if (SUCCEEDED(AskHost(IID_IOleCommandTarget, reinterpret_cast<void**>(&target))) && target) {
    // A local reference keeps this document alive if the host navigates during Exec and m_document
    // is replaced.
    WebDocument* document = m_document;
    document->AddRef();
    // The event is the document's current one only while Exec runs, so the host can read it
    // through the document, then it is cleared and released.
    auto* event = new WebScriptErrorEvent(line, column, message, url);
    document->SetCurrentEvent(event);
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_UNKNOWN;
    // The document goes in without an extra reference, which is why only out is cleared
    // afterwards.
    in.punkVal = static_cast<IHTMLDocument2*>(document);
    // Whatever the host answers, the script goes on and nothing is shown here.
    target->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out);
    VariantClear(&out);
    document->SetCurrentEvent(nullptr);
    event->Release();
    document->Release();
    target->Release();
  }
  Release();
}

// A file the engine cannot show goes to the host's download manager. The layer has no URL
// monikers: the address is passed as the download's final (redirect) address.
void WebBrowserObject::OnDownload(const std::wstring& url) {
  AddRef();
  IServiceProvider* services = nullptr;
  // The download manager is reached through the host's service provider; if either step fails the
  // file is silently not downloaded.
  if (SUCCEEDED(AskHost(IID_IServiceProvider, reinterpret_cast<void**>(&services))) && services) {
    IDownloadManager* manager = nullptr;
    if (SUCCEEDED(services->QueryService(IID_IDownloadManager, IID_IDownloadManager,
                                         reinterpret_cast<void**>(&manager))) &&
        manager) {
      // Every argument but the address and its code page is null or zero.
      manager->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, url.c_str(), kUtf8CodePage);
      manager->Release();
    }
    services->Release();
  }
  Release();
}

void WebBrowserObject::OnFocus(bool focused) {
  // Gaining focus UI-activates only once; the control site hears of both gaining and losing focus.
  if (focused && !m_uiActive && m_inPlaceSite) {
    m_uiActive = true;
    m_inPlaceSite->OnUIActivate();
  }
  IOleControlSite* control = nullptr;
  if (m_clientSite &&
      SUCCEEDED(m_clientSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&control))) && control) {
    control->OnFocus(focused ? TRUE : FALSE);
    control->Release();
  }
}

// The host's UI handler may show its own menu; the engine shows none of its own anyway.
bool WebBrowserObject::OnContextMenu(POINT screen) {
  IDocHostUIHandler* handler = m_document ? m_document->UIHandler() : nullptr;
  if (!handler) return false;
  const HRESULT hr = handler->ShowContextMenu(0 /* CONTEXT_MENU_DEFAULT */, &screen, nullptr, nullptr);
  handler->Release();
  // Only S_OK means the handler took the menu; S_FALSE or an error gives false.
  return hr == S_OK;
}

// ---- In-place activation (windowed) ----

HRESULT WebBrowserObject::ActivateInPlace(IOleClientSite* site, HWND parent, bool uiActivate) {
  // The site checks, window and state are set up only on the first call; later calls can only add
  // UI activation.
  if (!m_inPlaceActive) {
    if (!site) return E_INVALIDARG;
    IOleInPlaceSite* inPlace = nullptr;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))) || !inPlace)
      return E_NOINTERFACE;
    if (inPlace->CanInPlaceActivate() != S_OK) {
      inPlace->Release();
      return E_FAIL;
    }
    ReleaseInto(m_inPlaceSite);
    // The reference from QueryInterface passes to m_inPlaceSite, dropping any site held before.
    m_inPlaceSite = inPlace;
    m_inPlaceActive = true;  // SetObjectRects may come back from the site now
    inPlace->OnInPlaceActivate();
    HWND window = nullptr;
    // The site's own window is preferred; the parent from DoVerb is the fallback.
    if (FAILED(inPlace->GetWindow(&window)) || !window) window = parent;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof info;
    // An empty position keeps the rectangle already held, for example one set through
    // SetObjectRects.
    if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &pos, &clip, &info)) && !IsRectEmpty(&pos)) {
      m_rect = pos;
    }
    // The frame and UI window are not kept.
    ReleaseInto(frame);
    ReleaseInto(document);
    // The window's callbacks capture this; the window is reset on deactivation and in the
    // destructor, before the object ends.
    m_window.reset(new WebEmbeddingWindow(
        m_view.get(), WebEmbeddingWindow::Callbacks{[this] { Kick(); }, [this](bool focused) { OnFocus(focused); },
                                                   [this](POINT screen) { return OnContextMenu(screen); }}));
    // m_inPlaceActive is already true here, so InPlaceDeactivate tells the site and releases it.
    if (!m_window->Create(window, m_rect)) {
      m_window.reset();
      InPlaceDeactivate();
      return E_FAIL;
    }
    // A browser made invisible before activation starts hidden.
    if (!m_visible) ShowWindow(m_window->Handle(), SW_HIDE);
  }
  if (uiActivate && !m_uiActive) {
    m_uiActive = true;
    if (m_inPlaceSite) m_inPlaceSite->OnUIActivate();
    // Focus moves into the window only when it is elsewhere.
    if (m_window && GetFocus() != m_window->Handle()) SetFocus(m_window->Handle());
  }
  return S_OK;
}

HRESULT WebBrowserObject::NavigateTo(const std::wstring& url) {
  // With no view, nothing is recorded in m_asked.
  if (!m_view) return E_FAIL;
  m_view->LoadUri(ToUtf8(url));
  // As the engine writes the address (the one its events name), until the engine begins it.
  m_asked = FromUtf8(m_view->Uri());
  // A view that has no address to report yet leaves the host's own text as the one to match.
  if (m_asked.empty()) m_asked = url;
  Kick();
  return S_OK;
}

// ---- IUnknown ----

HRESULT WebBrowserObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // All five browser interfaces, IUnknown and IDispatch share the IWebBrowser2 part, so each gives
  // the same pointer.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
      riid == IID_IWebBrowser2) {
    *ppv = static_cast<IWebBrowser2*>(this);
  } else if (riid == IID_IOleObject) {
    *ppv = static_cast<IOleObject*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
    *ppv = static_cast<IOleInPlaceObject*>(this);
  } else if (riid == IID_IOleInPlaceActiveObject) {
    *ppv = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (riid == IID_IOleControl) {
    *ppv = static_cast<IOleControl*>(this);
  } else if (riid == IID_IPersist || riid == IID_IPersistStreamInit) {
    *ppv = static_cast<IPersistStreamInit*>(this);
  } else if (riid == IID_IObjectWithSite) {
    *ppv = static_cast<IObjectWithSite*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *ppv = static_cast<IConnectionPointContainer*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG WebBrowserObject::AddRef() { return ULONG(++m_refs); }

ULONG WebBrowserObject::Release() {
  const LONG left = --m_refs;
  // The object deletes itself at zero; members are released in the destructor.
  if (left == 0) delete this;
  return ULONG(left);
}

// ---- IWebBrowser2 ----

HRESULT WebBrowserObject::GoBack() {
  // Fails when the engine last reported no history back; the target is recorded as asked before
  // moving, so a dying web process reports it.
  if (!m_canGoBack || !m_view) return E_FAIL;
  m_asked = FromUtf8(m_view->HistoryUri(-1));
  m_view->GoBack();
  Kick();
  return S_OK;
}

HRESULT WebBrowserObject::GoForward() {
  if (!m_canGoForward || !m_view) return E_FAIL;
  m_asked = FromUtf8(m_view->HistoryUri(1));
  m_view->GoForward();
  Kick();
  return S_OK;
}

HRESULT WebBrowserObject::Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (!URL) return E_INVALIDARG;
  // A null BSTR is refused before NavigateTo.
  return NavigateTo(URL);
}

HRESULT WebBrowserObject::Navigate2(VARIANT* URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  std::wstring url;
  if (!UrlOf(URL, &url)) return E_INVALIDARG;
  return NavigateTo(url);
}

HRESULT WebBrowserObject::Refresh() {
  if (!m_view) return E_FAIL;
  // A reload counts as asking for the current address again.
  m_asked = FromUtf8(m_view->Uri());
  m_view->Reload();
  Kick();
  return S_OK;
}

HRESULT WebBrowserObject::Refresh2(VARIANT*) { return Refresh(); }

HRESULT WebBrowserObject::Stop() {
  if (!m_view) return E_FAIL;
  // Nothing asked remains to be reported failed by a process end.
  m_asked.clear();  // over by the host's word
  m_view->Stop();
  Kick();
  return S_OK;
}

HRESULT WebBrowserObject::get_Application(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = static_cast<IWebBrowser2*>(this);
  AddRef();
  return S_OK;
}

HRESULT WebBrowserObject::get_Document(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = m_document ? static_cast<IHTMLDocument2*>(m_document) : nullptr;
  if (!*ppDisp) return S_FALSE;
  (*ppDisp)->AddRef();
  return S_OK;
}

HRESULT WebBrowserObject::get_TopLevelContainer(VARIANT_BOOL* pBool) { return Flag(false, pBool); }
// The type is given only once a document exists, otherwise an empty string.
HRESULT WebBrowserObject::get_Type(BSTR* Type) { return Text(m_document ? L"HTML Document" : L"", Type); }

HRESULT WebBrowserObject::get_Left(LONG* pl) { return Number(m_rect.left, pl); }
HRESULT WebBrowserObject::get_Top(LONG* pl) { return Number(m_rect.top, pl); }
HRESULT WebBrowserObject::get_Width(LONG* pl) { return Number(m_rect.right - m_rect.left, pl); }
HRESULT WebBrowserObject::get_Height(LONG* pl) { return Number(m_rect.bottom - m_rect.top, pl); }

HRESULT WebBrowserObject::get_LocationName(BSTR* LocationName) {
  std::wstring name = m_view ? FromUtf8(m_view->Title()) : L"";
  // An untitled page is named by its address.
  if (name.empty() && m_view) name = FromUtf8(m_view->Uri());
  return Text(name, LocationName);
}

HRESULT WebBrowserObject::get_LocationURL(BSTR* LocationURL) {
  return Text(m_view ? FromUtf8(m_view->Uri()) : L"", LocationURL);
}

HRESULT WebBrowserObject::get_Busy(VARIANT_BOOL* pBool) { return Flag(m_busy, pBool); }

// As the system's control: the browser inside another window has no frame window of its own.
HRESULT WebBrowserObject::get_HWND(SHANDLE_PTR* pHWND) {
  if (!pHWND) return E_POINTER;
  *pHWND = 0;
  return E_FAIL;
}

HRESULT WebBrowserObject::get_Visible(VARIANT_BOOL* pBool) { return Flag(m_visible, pBool); }

HRESULT WebBrowserObject::put_Visible(VARIANT_BOOL Value) {
  // Stored even with no window; ActivateInPlace applies it when the window is made.
  m_visible = Value != VARIANT_FALSE;
  if (m_window && m_window->Handle()) ShowWindow(m_window->Handle(), m_visible ? SW_SHOW : SW_HIDE);
  return S_OK;
}

HRESULT WebBrowserObject::get_ReadyState(READYSTATE* plReadyState) {
  if (!plReadyState) return E_POINTER;
  *plReadyState = m_readyState;
  return S_OK;
}

HRESULT WebBrowserObject::get_Offline(VARIANT_BOOL* pbOffline) { return Flag(m_offline, pbOffline); }
HRESULT WebBrowserObject::put_Offline(VARIANT_BOOL bOffline) {
  m_offline = bOffline != VARIANT_FALSE;
  return S_OK;
}
HRESULT WebBrowserObject::get_Silent(VARIANT_BOOL* pbSilent) { return Flag(m_silent, pbSilent); }
HRESULT WebBrowserObject::put_Silent(VARIANT_BOOL bSilent) {
  m_silent = bSilent != VARIANT_FALSE;
  return S_OK;
}
HRESULT WebBrowserObject::get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) { return Flag(m_registerAsBrowser, pbRegister); }
HRESULT WebBrowserObject::put_RegisterAsBrowser(VARIANT_BOOL bRegister) {
  m_registerAsBrowser = bRegister != VARIANT_FALSE;
  return S_OK;
}
HRESULT WebBrowserObject::get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) {
  return Flag(m_registerAsDropTarget, pbRegister);
}
HRESULT WebBrowserObject::put_RegisterAsDropTarget(VARIANT_BOOL bRegister) {
  m_registerAsDropTarget = bRegister != VARIANT_FALSE;
  return S_OK;
}

// The rest of the browser's automation is not offered.
HRESULT WebBrowserObject::GoHome() { return E_NOTIMPL; }
HRESULT WebBrowserObject::GoSearch() { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_Parent(IDispatch**) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_Container(IDispatch**) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_Left(LONG) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_Top(LONG) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_Width(LONG) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_Height(LONG) { return E_NOTIMPL; }
HRESULT WebBrowserObject::Quit() { return E_NOTIMPL; }
HRESULT WebBrowserObject::ClientToWindow(int*, int*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::PutProperty(BSTR, VARIANT) { return E_NOTIMPL; }
HRESULT WebBrowserObject::GetProperty(BSTR, VARIANT*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_Name(BSTR*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_FullName(BSTR*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_Path(BSTR*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_StatusBar(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_StatusBar(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_StatusText(BSTR*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_StatusText(BSTR) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_ToolBar(int*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_ToolBar(int) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_MenuBar(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_MenuBar(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_FullScreen(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_FullScreen(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserObject::QueryStatusWB(OLECMDID, OLECMDF*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_TheaterMode(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_TheaterMode(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_AddressBar(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_AddressBar(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserObject::get_Resizable(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::put_Resizable(VARIANT_BOOL) { return E_NOTIMPL; }

// ---- IOleObject ----

HRESULT WebBrowserObject::SetClientSite(IOleClientSite* pClientSite) {
  // The new site gets its reference before the old one is released, so setting the same site again
  // keeps it alive.
  if (pClientSite) pClientSite->AddRef();
  ReleaseInto(m_clientSite);
  m_clientSite = pClientSite;
  return S_OK;
}

HRESULT WebBrowserObject::GetClientSite(IOleClientSite** ppClientSite) {
  if (!ppClientSite) return E_POINTER;
  *ppClientSite = m_clientSite;
  if (m_clientSite) m_clientSite->AddRef();
  return S_OK;
}

HRESULT WebBrowserObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT WebBrowserObject::Close(DWORD) {
  // Deactivation comes before Stop, which needs only the view.
  InPlaceDeactivate();
  Stop();
  return S_OK;
}

HRESULT WebBrowserObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  if (ppmk) *ppmk = nullptr;
  return E_NOTIMPL;
}
HRESULT WebBrowserObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
HRESULT WebBrowserObject::GetClipboardData(DWORD, IDataObject** ppDataObject) {
  if (ppDataObject) *ppDataObject = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowserObject::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent, LPCRECT) {
  // An active site passed in takes precedence over the stored client site.
  IOleClientSite* site = pActiveSite ? pActiveSite : m_clientSite;
  switch (iVerb) {
    case OLEIVERB_INPLACEACTIVATE:
      return ActivateInPlace(site, hwndParent, false);
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
      return ActivateInPlace(site, hwndParent, true);
    case OLEIVERB_HIDE:
      // Hiding touches only the window; the object stays in-place active.
      if (m_window && m_window->Handle()) ShowWindow(m_window->Handle(), SW_HIDE);
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

HRESULT WebBrowserObject::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
  if (ppEnumOleVerb) *ppEnumOleVerb = nullptr;
  return E_NOTIMPL;
}
HRESULT WebBrowserObject::Update() { return S_OK; }
HRESULT WebBrowserObject::IsUpToDate() { return S_OK; }

HRESULT WebBrowserObject::GetUserClassID(CLSID* pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = CLSID_WebBrowser;
  return S_OK;
}

HRESULT WebBrowserObject::GetUserType(DWORD, LPOLESTR* pszUserType) {
  if (pszUserType) *pszUserType = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowserObject::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
  if (!psizel) return E_POINTER;
  if (dwDrawAspect != DVASPECT_CONTENT) return E_NOTIMPL;
  // The extent is only stored and read back; it does not size the window.
  m_extent = *psizel;
  return S_OK;
}

HRESULT WebBrowserObject::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
  if (!psizel) return E_POINTER;
  if (dwDrawAspect != DVASPECT_CONTENT) return E_NOTIMPL;
  *psizel = m_extent;
  return S_OK;
}

HRESULT WebBrowserObject::Advise(IAdviseSink*, DWORD* pdwConnection) {
  if (pdwConnection) *pdwConnection = 0;
  return E_NOTIMPL;
}
HRESULT WebBrowserObject::Unadvise(DWORD) { return E_NOTIMPL; }
HRESULT WebBrowserObject::EnumAdvise(IEnumSTATDATA** ppenumAdvise) {
  if (ppenumAdvise) *ppenumAdvise = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowserObject::GetMiscStatus(DWORD, DWORD* pdwStatus) {
  if (!pdwStatus) return E_POINTER;
  *pdwStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_RECOMPOSEONRESIZE;
  return S_OK;
}

HRESULT WebBrowserObject::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleWindow, IOleInPlaceObject ----

HRESULT WebBrowserObject::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = m_window ? m_window->Handle() : nullptr;
  return *phwnd ? S_OK : E_FAIL;
}

HRESULT WebBrowserObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT WebBrowserObject::InPlaceDeactivate() {
  // The UI part is dropped first, while the site is still held; m_inPlaceSite is nulled before the
  // site is called, so a call back into this finds nothing left to deactivate.
  if (!m_inPlaceActive) return S_OK;
  UIDeactivate();
  m_inPlaceActive = false;
  m_window.reset();
  if (IOleInPlaceSite* site = m_inPlaceSite) {
    m_inPlaceSite = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
  }
  return S_OK;
}

HRESULT WebBrowserObject::UIDeactivate() {
  if (!m_uiActive) return S_OK;
  m_uiActive = false;
  if (m_inPlaceSite) m_inPlaceSite->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT WebBrowserObject::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
  if (!lprcPosRect) return E_POINTER;
  // Kept even before activation, where it becomes the window's first rectangle.
  m_rect = *lprcPosRect;
  if (m_window) m_window->Move(m_rect);
  return S_OK;
}

HRESULT WebBrowserObject::ReactivateAndUndo() { return E_NOTIMPL; }

// ---- IOleInPlaceActiveObject ----

// Keys that type or move the caret belong to the page. Accelerator keys (with Ctrl or Alt,
// and the function keys) are offered to the host's UI handler first; what it takes (S_OK)
// goes no further.
HRESULT WebBrowserObject::TranslateAccelerator(LPMSG lpmsg) {
  if (!lpmsg) return E_INVALIDARG;
  // Only key-down messages are considered; everything else goes on to the page.
  if (lpmsg->message != WM_KEYDOWN && lpmsg->message != WM_SYSKEYDOWN) return S_FALSE;
  const bool function = lpmsg->wParam >= VK_F1 && lpmsg->wParam <= VK_F1 + 23;  // F1 to F24
  // A negative GetKeyState means the key is down: Ctrl+C counts as a chord, a plain letter does
  // not.
  const bool chord = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0 || lpmsg->message == WM_SYSKEYDOWN;
  if (!function && !chord) return S_FALSE;
  IDocHostUIHandler* handler = m_document ? m_document->UIHandler() : nullptr;
  if (!handler) return S_FALSE;
  const HRESULT hr = handler->TranslateAccelerator(lpmsg, nullptr, 0);
  handler->Release();
  // Any answer but S_OK lets the key through to the page.
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT WebBrowserObject::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT WebBrowserObject::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT WebBrowserObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT WebBrowserObject::EnableModeless(BOOL) { return S_OK; }

// ---- IOleControl ----

HRESULT WebBrowserObject::GetControlInfo(CONTROLINFO* pCI) {
  if (!pCI) return E_POINTER;
  pCI->cb = sizeof(CONTROLINFO);
  pCI->hAccel = nullptr;
  pCI->cAccel = 0;
  pCI->dwFlags = 0;
  return S_OK;
}
HRESULT WebBrowserObject::OnMnemonic(MSG*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::OnAmbientPropertyChange(DISPID) { return S_OK; }

// While frozen, the notices a host only watches (title, progress, status) are not sent.
HRESULT WebBrowserObject::FreezeEvents(BOOL bFreeze) {
  // Freezes nest: two freezes need two thaws, and a thaw at zero stays at zero.
  m_frozen += bFreeze ? 1 : (m_frozen > 0 ? -1 : 0);
  return S_OK;
}

// ---- IPersistStreamInit: nothing to keep ----

HRESULT WebBrowserObject::GetClassID(CLSID* pClassID) { return GetUserClassID(pClassID); }
HRESULT WebBrowserObject::IsDirty() { return S_FALSE; }
HRESULT WebBrowserObject::Load(LPSTREAM) { return E_NOTIMPL; }
HRESULT WebBrowserObject::Save(LPSTREAM, BOOL) { return E_NOTIMPL; }
HRESULT WebBrowserObject::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT WebBrowserObject::InitNew() { return S_OK; }

// ---- IObjectWithSite ----

HRESULT WebBrowserObject::SetSite(IUnknown* pUnkSite) {
  // AddRef before Release keeps a site passed again alive.
  if (pUnkSite) pUnkSite->AddRef();
  ReleaseInto(m_site);
  m_site = pUnkSite;
  return S_OK;
}

HRESULT WebBrowserObject::GetSite(REFIID riid, void** ppvSite) {
  if (!ppvSite) return E_POINTER;
  *ppvSite = nullptr;
  if (!m_site) return E_FAIL;
  return m_site->QueryInterface(riid, ppvSite);
}

// ---- IConnectionPointContainer ----

HRESULT WebBrowserObject::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (ppEnum) *ppEnum = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowserObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  // Only the browser events connection point is offered; it is the object's own member, handed out
  // with a reference.
  if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *ppCP = &m_point;
  m_point.AddRef();
  return S_OK;
}

}  // namespace jf
