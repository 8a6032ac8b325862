// The system's web browser object (CLSID_WebBrowser) over the web engine: an OLE control that
// its host activates in place, windowed (a child window of the host's window shows the page),
// with IWebBrowser2 for navigation and the properties a host reads, DWebBrowserEvents2 through
// one connection point, a document whose UI handler the host installs, the host's download
// manager for files, and the host's command target for script errors (no dialog is shown).
#pragma once
#include <windows.h>
#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <ocidl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/src/web/DispatchWithoutTypeInfo.h"

#include "platform/src/web/WebConnectionPoint.h"
#include "platform/src/web/WebEventFirer.h"

namespace jf {

class GlibPump;
class WebDocument;
class WebEmbeddingWindow;
class WebEngineView;

// Eight COM interfaces share one object. The single AddRef and Release override serves every face,
// so all of them count on the one m_refs. QueryInterface picks which base's pointer to hand back.
class WebBrowserObject final : public DispatchWithoutTypeInfo<IWebBrowser2>,
                         public IOleObject,
                         public IOleInPlaceObject,
                         public IOleInPlaceActiveObject,
                         public IOleControl,
                         public IPersistStreamInit,
                         public IObjectWithSite,
                         public IConnectionPointContainer {
 public:
  // A new object with one reference, or null when the engine cannot start here.
  static WebBrowserObject* Create();
  // The unique_ptr members would already block copying. Deleting copy and assignment outright also
  // keeps two objects from sharing the raw site, document and pump pointers.
  WebBrowserObject(const WebBrowserObject&) = delete;
  WebBrowserObject& operator=(const WebBrowserObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  // This is one override for the AddRef of every base interface, so a reference taken through any
  // face keeps the whole object alive.
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IWebBrowser2: navigation and what a host reads
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  // Navigate takes its address as a BSTR, while Navigate2 takes it in a VARIANT. Both lead to an
  // address the engine view can load.
  HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers) override;
  HRESULT STDMETHODCALLTYPE Refresh() override;
  HRESULT STDMETHODCALLTYPE Refresh2(VARIANT* Level) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE get_Application(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE get_Type(BSTR* Type) override;
  HRESULT STDMETHODCALLTYPE get_Left(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE get_Top(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE get_Width(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE get_Height(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* LocationName) override;
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* LocationURL) override;
  HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* pHWND) override;
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL Value) override;
  // The URL arrives as a VARIANT, so its type has to be checked before it can be read as an
  // address.
  HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers) override;
  HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* plReadyState) override;
  HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL* pbOffline) override;
  HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL bOffline) override;
  HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* pbSilent) override;
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL bSilent) override;
  HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override;
  HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL bRegister) override;
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override;
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override;
  // IWebBrowser2: the rest
  HRESULT STDMETHODCALLTYPE GoHome() override;
  HRESULT STDMETHODCALLTYPE GoSearch() override;
  HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE get_Container(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE put_Left(LONG Left) override;
  HRESULT STDMETHODCALLTYPE put_Top(LONG Top) override;
  HRESULT STDMETHODCALLTYPE put_Width(LONG Width) override;
  HRESULT STDMETHODCALLTYPE put_Height(LONG Height) override;
  HRESULT STDMETHODCALLTYPE Quit() override;
  HRESULT STDMETHODCALLTYPE ClientToWindow(int* pcx, int* pcy) override;
  HRESULT STDMETHODCALLTYPE PutProperty(BSTR Property, VARIANT vtValue) override;
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR Property, VARIANT* pvtValue) override;
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* Name) override;
  HRESULT STDMETHODCALLTYPE get_FullName(BSTR* FullName) override;
  HRESULT STDMETHODCALLTYPE get_Path(BSTR* Path) override;
  HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_StatusText(BSTR* StatusText) override;
  HRESULT STDMETHODCALLTYPE put_StatusText(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE get_ToolBar(int* Value) override;
  HRESULT STDMETHODCALLTYPE put_ToolBar(int Value) override;
  HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL* pbFullScreen) override;
  HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL bFullScreen) override;
  HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override;
  HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override;
  HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override;
  HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL* pbRegister) override;
  HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL bRegister) override;
  HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL Value) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
  HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                                   LPCRECT lprcPosRect) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* pLogpal) override;

  // IOleWindow (of both in-place faces)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) override;
  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  // IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) override;

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) override;
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* pMsg) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) override;
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) override;

  // IPersistStreamInit
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM pStm) override;
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM pStm, BOOL fClearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) override;
  HRESULT STDMETHODCALLTYPE InitNew() override;

  // IObjectWithSite
  HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) override;
  HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

 private:
  // The constructor and destructor are private, so Create is the only way to make one. Nothing
  // outside the class can delete it or place it on the stack.
  WebBrowserObject();
  // The destructor is out of line so that m_view and m_window are destroyed where WebEngineView
  // and WebEmbeddingWindow are complete types. Here they are only forward-declared.
  ~WebBrowserObject();

  void ConnectEngine();
  HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, bool uiActivate);
  // The address comes in as wide text, but the engine view's LoadUri takes a narrow std::string,
  // so the address must be converted before it reaches the engine.
  HRESULT NavigateTo(const std::wstring& url);
  void Kick();
  // The engine's events, as the browser's.
  bool OnBeforeNavigate(const std::wstring& url, bool newWindow, bool userGesture);
  // The engine clears its committed address and failure flag before calling this. The address is
  // the view's own at the moment the load starts.
  void OnLoadStarted(const std::wstring& url);
  // This is heard only when no load is under way and the view's address differs from the last one
  // shown. For example, following a link to "#part" on the current page comes here rather than
  // through a load.
  void OnSameDocument(const std::wstring& url);
  // This is called when the load commits, with the address the view held at commit.
  void OnNavigateComplete(const std::wstring& url);
  // This is called at the end of every load, including failed or abandoned ones, and always before
  // OnDocumentComplete. The receiver may detach inside it, and the engine checks for that before
  // going on.
  void OnLoadEnded();
  void EndLoad();  // Busy no more: the load's DownloadComplete
  // This is called only for a load that committed and did not fail. It gets the committed address,
  // which can differ from the view's current one.
  void OnDocumentComplete(const std::wstring& url);
  // A response of 400 or above arrives with its status code, for example 404, and its page still
  // shows. A failed load arrives with status 0 and the page before stays. A load that was stopped
  // on purpose or interrupted by policy does not come here.
  void OnNavigateError(const std::wstring& url, int status);
  // The engine sends no load end for a load cut short this way, so this is the receiver's only
  // sign that the load is over. outOfMemory is true only when the engine reports that the memory
  // limit was exceeded.
  void OnWebProcessEnded(bool outOfMemory);
  // Both values are read from the view each time its back-forward list changes.
  void OnCommandState(bool back, bool forward);
  // The engine turns the script's line and column into numbers with atoi, so a value that is not a
  // number arrives as 0.
  void OnScriptError(LONG line, LONG column, const std::wstring& message, const std::wstring& url);
  // This is called for a response whose MIME type the engine cannot show. The engine ignores the
  // response and keeps nothing of it.
  void OnDownload(const std::wstring& url);
  void OnFocus(bool focused);
  bool OnContextMenu(POINT screen);
  // The host's answer to a question of the browser: first the document's UI handler, then
  // the client site.
  HRESULT AskHost(REFIID riid, void** ppv);

  // Create hands the object back holding this first reference.
  LONG m_refs = 1;
  GlibPump* m_pump = nullptr;
  // If the engine failed to start, the view stays unready (IsReady is false), and its load,
  // history and input calls do nothing.
  std::unique_ptr<WebEngineView> m_view;
  // This is declared after m_view, so it is destroyed before m_view.
  std::unique_ptr<WebEmbeddingWindow> m_window;
  // m_point is declared before m_events, so it already exists when m_events takes its address, and
  // it outlives m_events.
  WebConnectionPoint m_point{this};
  WebEventFirer m_events{&m_point, this};
  WebDocument* m_document = nullptr;
  IOleClientSite* m_clientSite = nullptr;
  IOleInPlaceSite* m_inPlaceSite = nullptr;
  IUnknown* m_site = nullptr;
  // The rectangle is 300 by 150 pixels at the origin until the host gives rectangles of its own.
  RECT m_rect = {0, 0, 300, 150};
  SIZEL m_extent = {0, 0};
  bool m_inPlaceActive = false;
  bool m_uiActive = false;
  bool m_visible = true;
  bool m_silent = false;
  bool m_offline = false;
  bool m_registerAsBrowser = false;
  // Unlike the other registration flags, this one starts true.
  bool m_registerAsDropTarget = true;
  // EndLoad clears this flag.
  bool m_busy = false;
  std::wstring m_loading;  // the address of the navigation under way
  // The address of the navigation asked last, until the engine begins it (or moves the page
  // inside its document to it), or the host refuses or stops it.
  std::wstring m_asked;
  // The navigations the host let go on since the page's load began, the page's or its frames'
  // (which is which shows once one of them moves the page inside its document); the oldest
  // go first past a few.
  std::vector<std::wstring> m_heard;
  // Both flags stay false until the first OnCommandState call.
  bool m_canGoBack = false;
  bool m_canGoForward = false;
  READYSTATE m_readyState = READYSTATE_UNINITIALIZED;
  // This is a count kept as an int, not a flag, and it starts at 0.
  int m_frozen = 0;
};

}  // namespace jf
