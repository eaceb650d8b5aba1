/*
 * Gives a test fake four abstract bases, for the web view, its controller, its settings and its
 * environment, in which each WebView2 method passes its own name to a pure virtual hook and
 * returns whatever the hook returns. A concrete fake derives from a base, supplies the hook and
 * the three IUnknown methods, and overrides the methods it wants to work; the rest fall through to
 * the hook. The bases hold no state, ignore their arguments and leave out parameters unwritten, so
 * the HRESULT is the sole result a caller gets. No call order is needed, since one stub never
 * depends on another.
 */
#pragma once
// Every method of the web view interfaces the fake implements, each answering E_NOTIMPL through
// unexpected(), which notes the call. The fake overrides the methods the host is meant to use,
// so a call to any other one shows up in its journal.

#include "window/windows/com.h"

namespace fake {

// Deriving from ICoreWebView2_4 brings in the older web view interfaces too, because each version
// inherits the one before it, so this one base covers the whole chain. QueryInterface, AddRef and
// Release are not defined here, which leaves identity and lifetime to the derived class. Moving
// the base up to a later interface means adding a stub for each method it brings; otherwise a fake
// that does not define them itself stays abstract and cannot be created.
class WebViewStubs : public ICoreWebView2_4 {
protected:
    // Being pure, this forces every concrete fake to decide how a stray call is recorded and what
    // it answers. It is a new virtual declared after the inherited ones, so it does not shift the
    // slots that COM callers use. The stubs in this class pass string literals, so an override may
    // keep the pointer without copying the text.
    virtual HRESULT unexpected(const char* method) = 0;

public:
    // ICoreWebView2
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings**) override { return unexpected("get_Settings"); }
    // No string is allocated and the pointer is not set, so a caller has nothing to free and must
    // test the HRESULT before it reads the result.
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override { return unexpected("get_Source"); }
    // Starts no navigation and raises no event, so host code that goes on only after a navigation
    // event stays where it is unless the fake overrides this and raises the event itself.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR) override { return unexpected("Navigate"); }
    // Has a name of its own in the record, so a page loaded from a string is not mistaken for one
    // loaded through Navigate.
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return unexpected("NavigateToString"); }
    // The handler is neither kept nor given a reference, so it can never fire and its lifetime is
    // unchanged. The token is not written either: a caller that stores it after a failed call
    // holds whatever value it started with.
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_NavigationStarting");
    }
    // The token is not looked up, so a valid one, a zero one and one already removed all get the
    // same answer. A fake that overrides the add method usually needs this one overridden as well,
    // or the host's clean-up is recorded as a stray call.
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override {
        return unexpected("remove_NavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                                 EventRegistrationToken*) override {
        return unexpected("add_ContentLoading");
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override {
        return unexpected("remove_ContentLoading");
    }
    HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
                                                EventRegistrationToken*) override {
        return unexpected("add_SourceChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override {
        return unexpected("remove_SourceChanged");
    }
    HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                                 EventRegistrationToken*) override {
        return unexpected("add_HistoryChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override {
        return unexpected("remove_HistoryChanged");
    }
    // A fake that wants the host to see a page finish loading has to override this, keep the
    // handler with AddRef, and invoke it later with arguments of its own.
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                      EventRegistrationToken*) override {
        return unexpected("add_NavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override {
        return unexpected("remove_NavigationCompleted");
    }
    // Takes the same handler type as add_NavigationStarting, so the host could register one object
    // for both. The separate names are what tell a frame registration from a top-level one.
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                          EventRegistrationToken*) override {
        return unexpected("add_FrameNavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override {
        return unexpected("remove_FrameNavigationStarting");
    }
    // Shares its handler type with add_NavigationCompleted, so the compiler would not notice if
    // the host used one where it meant the other, but the recorded name shows it.
    HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                           EventRegistrationToken*) override {
        return unexpected("add_FrameNavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override {
        return unexpected("remove_FrameNavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                      EventRegistrationToken*) override {
        return unexpected("add_ScriptDialogOpening");
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override {
        return unexpected("remove_ScriptDialogOpening");
    }
    // With the handler dropped, no permission request can reach the host through this base; a test
    // of the host's answer needs an override that keeps the handler.
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                      EventRegistrationToken*) override {
        return unexpected("add_PermissionRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override {
        return unexpected("remove_PermissionRequested");
    }
    // Overriding this is the way to give a test a handler with which to play a browser process
    // failure, since nothing here ever raises the event.
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*,
                                                EventRegistrationToken*) override {
        return unexpected("add_ProcessFailed");
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override {
        return unexpected("remove_ProcessFailed");
    }
    // The completion handler is not invoked, so the failure shows up in the return value alone.
    // Host code that ignores that value and waits for the script's id would wait without end.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
        return unexpected("AddScriptToExecuteOnDocumentCreated");
    }
    // Takes the id that the add call hands to its completion handler. The stub above it never
    // produces one, so a call that arrives here must have got its id from an override or made it
    // up.
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
        return unexpected("RemoveScriptToExecuteOnDocumentCreated");
    }
    // The script text is not passed on, only the method name, so a test that wants to check what
    // was run must override this. The completion handler is left uncalled, as with the other
    // asynchronous stubs.
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*) override {
        return unexpected("ExecuteScript");
    }
    // Nothing is written to the stream and its position does not move, so a caller that ignores
    // the HRESULT would find an empty image and no completion.
    HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                             ICoreWebView2CapturePreviewCompletedHandler*) override {
        return unexpected("CapturePreview");
    }
    HRESULT STDMETHODCALLTYPE Reload() override { return unexpected("Reload"); }
    // This and PostWebMessageAsString take the same argument type, so mixing them up compiles. The
    // recorded name is what shows which form the host chose, while the message itself is not
    // recorded.
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return unexpected("PostWebMessageAsJson"); }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return unexpected("PostWebMessageAsString"); }
    // This is the host's way in for messages from the page. A fake that plays the page must
    // override it and hold on to the handler, because a handler given to this stub receives
    // nothing.
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_WebMessageReceived");
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override {
        return unexpected("remove_WebMessageReceived");
    }
    HRESULT STDMETHODCALLTYPE
    CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
        return unexpected("CallDevToolsProtocolMethod");
    }
    // The process id is left unwritten, so after a failed call the variable holds only what the
    // caller put there.
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return unexpected("get_BrowserProcessId"); }
    // The flag is not set to FALSE on failure. A caller that skips the HRESULT reads its own
    // starting value, which may look like a real answer.
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return unexpected("get_CanGoBack"); }
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return unexpected("get_CanGoForward"); }
    HRESULT STDMETHODCALLTYPE GoBack() override { return unexpected("GoBack"); }
    HRESULT STDMETHODCALLTYPE GoForward() override { return unexpected("GoForward"); }
    // The interface pointer is not cleared, so a caller should start it as null and must not
    // release it after a failure.
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR,
                                                               ICoreWebView2DevToolsProtocolEventReceiver**) override {
        return unexpected("GetDevToolsProtocolEventReceiver");
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return unexpected("Stop"); }
    // With no handler kept, a test cannot play a page that asks for a new window until the fake
    // overrides this.
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_NewWindowRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override {
        return unexpected("remove_NewWindowRequested");
    }
    HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                       EventRegistrationToken*) override {
        return unexpected("add_DocumentTitleChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override {
        return unexpected("remove_DocumentTitleChanged");
    }
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return unexpected("get_DocumentTitle"); }
    // The VARIANT is not read and no reference is taken to an object inside it, so the caller
    // still owns it exactly as before.
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override {
        return unexpected("AddHostObjectToScript");
    }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override {
        return unexpected("RemoveHostObjectFromScript");
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return unexpected("OpenDevToolsWindow"); }
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*) override {
        return unexpected("add_ContainsFullScreenElementChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
        return unexpected("remove_ContainsFullScreenElementChanged");
    }
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override {
        return unexpected("get_ContainsFullScreenElement");
    }
    // A working registration has two halves, this handler and at least one filter from
    // AddWebResourceRequestedFilter, because WebView2 raises the event only for requests that
    // match a filter. A fake that overrides one half normally needs the other.
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler*,
                                                       EventRegistrationToken*) override {
        return unexpected("add_WebResourceRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override {
        return unexpected("remove_WebResourceRequested");
    }
    // The top-level const on the parameters copies the interface's declaration. It is not part of
    // the function's type, so the override would match without it.
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR,
                                                            const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        return unexpected("AddWebResourceRequestedFilter");
    }
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR,
                                                               const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        return unexpected("RemoveWebResourceRequestedFilter");
    }
    // Stands for the page asking to close its window, which is not the same as the host closing
    // the controller through ControllerStubs::Close.
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*,
                                                       EventRegistrationToken*) override {
        return unexpected("add_WindowCloseRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override {
        return unexpected("remove_WindowCloseRequested");
    }
    // ICoreWebView2_2
    HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler*,
                                                              EventRegistrationToken*) override {
        return unexpected("add_WebResourceResponseReceived");
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken) override {
        return unexpected("remove_WebResourceResponseReceived");
    }
    // The request object is not inspected or referenced, and no navigation follows.
    HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) override {
        return unexpected("NavigateWithWebResourceRequest");
    }
    HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*,
                                                   EventRegistrationToken*) override {
        return unexpected("add_DOMContentLoaded");
    }
    HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken) override {
        return unexpected("remove_DOMContentLoaded");
    }
    // No cookie manager is made and the pointer stays as it was; a host that needs cookies must be
    // given an override that returns an object with a reference already added for the caller, as
    // COM requires.
    HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager**) override {
        return unexpected("get_CookieManager");
    }
    // Does not lead back to an EnvironmentStubs object: the bases know nothing of each other, so
    // any link between them has to be made by the derived fakes.
    HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment**) override {
        return unexpected("get_Environment");
    }
    // ICoreWebView2_3
    HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) override {
        return unexpected("TrySuspend");
    }
    // No suspended state is kept, so TrySuspend, Resume and get_IsSuspended do not affect one
    // another here. A fake that overrides one of them has to keep the three consistent itself.
    HRESULT STDMETHODCALLTYPE Resume() override { return unexpected("Resume"); }
    HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL*) override { return unexpected("get_IsSuspended"); }
    // No mapping is stored, so a later Navigate to the mapped host name has nothing to resolve.
    // The host name, folder and access kind are dropped; a test that checks them must override
    // this.
    HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR,
                                                                COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override {
        return unexpected("SetVirtualHostNameToFolderMapping");
    }
    HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR) override {
        return unexpected("ClearVirtualHostNameToFolderMapping");
    }
    // ICoreWebView2_4
    HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler*,
                                               EventRegistrationToken*) override {
        return unexpected("add_FrameCreated");
    }
    HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken) override {
        return unexpected("remove_FrameCreated");
    }
    // Belongs to the newest web view interface covered here, so the host reaches it only if the
    // fake's QueryInterface answers for ICoreWebView2_4.
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler*,
                                                   EventRegistrationToken*) override {
        return unexpected("add_DownloadStarting");
    }
    HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken) override {
        return unexpected("remove_DownloadStarting");
    }
};

// The same scheme for the object that places the web view in its window. ICoreWebView2Controller4
// inherits the three earlier controller interfaces, so a QueryInterface written in the fake can
// answer for all of them with this one object.
class ControllerStubs : public ICoreWebView2Controller4 {
protected:
    // A separate declaration from the one in WebViewStubs, as the bases have no common class of
    // their own. Each fake therefore supplies its own override, and fakes that should share one
    // record must be pointed at it explicitly.
    virtual HRESULT unexpected(const char* method) = 0;

public:
    // ICoreWebView2Controller
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL*) override { return unexpected("get_IsVisible"); }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return unexpected("put_IsVisible"); }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT*) override { return unexpected("get_Bounds"); }
    // The rectangle is not recorded, so a test of the host's layout needs an override that stores
    // it, and get_Bounds will not return it by itself.
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT) override { return unexpected("put_Bounds"); }
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override { return unexpected("get_ZoomFactor"); }
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return unexpected("put_ZoomFactor"); }
    HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                    EventRegistrationToken*) override {
        return unexpected("add_ZoomFactorChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
        return unexpected("remove_ZoomFactorChanged");
    }
    // Does not go through put_Bounds or put_ZoomFactor. A fake that overrides just those two still
    // reports this combined call as a stray one, under its own name.
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override {
        return unexpected("SetBoundsAndZoomFactor");
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return unexpected("MoveFocus"); }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_MoveFocusRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
        return unexpected("remove_MoveFocusRequested");
    }
    // Uses the same handler type as add_LostFocus, so swapped registrations compile and only the
    // recorded name tells them apart.
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
        return unexpected("add_GotFocus");
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return unexpected("remove_GotFocus"); }
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
        return unexpected("add_LostFocus");
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override {
        return unexpected("remove_LostFocus");
    }
    // A test of the host's keyboard shortcuts must override this and keep the handler, since no
    // key press is ever delivered from here.
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                        EventRegistrationToken*) override {
        return unexpected("add_AcceleratorKeyPressed");
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override {
        return unexpected("remove_AcceleratorKeyPressed");
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) override { return unexpected("get_ParentWindow"); }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return unexpected("put_ParentWindow"); }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        return unexpected("NotifyParentWindowPositionChanged");
    }
    // Tears nothing down and releases nothing; the object lives until the derived class's
    // reference count says otherwise. A host that closes its controller on shutdown needs this
    // overridden to avoid a stray entry.
    HRESULT STDMETHODCALLTYPE Close() override { return unexpected("Close"); }
    // This is how a host gets from the controller to the web view, so a fake of the whole chain
    // overrides it to hand out its web view object, with a reference added for the caller.
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2**) override { return unexpected("get_CoreWebView2"); }
    // ICoreWebView2Controller2
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR*) override {
        return unexpected("get_DefaultBackgroundColor");
    }
    // The colour arrives by value and is dropped, so the matching getter has nothing to report.
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR) override {
        return unexpected("put_DefaultBackgroundColor");
    }
    // ICoreWebView2Controller3
    HRESULT STDMETHODCALLTYPE get_RasterizationScale(double*) override { return unexpected("get_RasterizationScale"); }
    // A scale set here is not remembered and does not raise RasterizationScaleChanged.
    HRESULT STDMETHODCALLTYPE put_RasterizationScale(double) override { return unexpected("put_RasterizationScale"); }
    HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL*) override {
        return unexpected("get_ShouldDetectMonitorScaleChanges");
    }
    HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL) override {
        return unexpected("put_ShouldDetectMonitorScaleChanges");
    }
    HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler*,
                                                            EventRegistrationToken*) override {
        return unexpected("add_RasterizationScaleChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken) override {
        return unexpected("remove_RasterizationScaleChanged");
    }
    HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE*) override {
        return unexpected("get_BoundsMode");
    }
    HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE) override { return unexpected("put_BoundsMode"); }
    // ICoreWebView2Controller4
    HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL*) override { return unexpected("get_AllowExternalDrop"); }
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL) override { return unexpected("put_AllowExternalDrop"); }
};

// Covers the settings object up to ICoreWebView2Settings5, including the older settings interfaces
// that it inherits. The host normally gets this object through the web view's get_Settings, which
// WebViewStubs also leaves to the fake.
class SettingsStubs : public ICoreWebView2Settings5 {
protected:
    // Returning a failure from here makes every setting that is not overridden look refused, which
    // exercises a host that checks each HRESULT as it applies its settings.
    virtual HRESULT unexpected(const char* method) = 0;

public:
    // ICoreWebView2Settings
    HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) override { return unexpected("get_IsScriptEnabled"); }
    // The value is not stored and not recorded: turning a setting on and turning it off leave the
    // same entry. A test that cares which one the host asked for must override the setter.
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override { return unexpected("put_IsScriptEnabled"); }
    HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) override { return unexpected("get_IsWebMessageEnabled"); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override { return unexpected("put_IsWebMessageEnabled"); }
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) override {
        return unexpected("get_AreDefaultScriptDialogsEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) override {
        return unexpected("put_AreDefaultScriptDialogsEnabled");
    }
    HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) override { return unexpected("get_IsStatusBarEnabled"); }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override { return unexpected("put_IsStatusBarEnabled"); }
    HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) override { return unexpected("get_AreDevToolsEnabled"); }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) override { return unexpected("put_AreDevToolsEnabled"); }
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) override {
        return unexpected("get_AreDefaultContextMenusEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL) override {
        return unexpected("put_AreDefaultContextMenusEnabled");
    }
    HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) override {
        return unexpected("get_AreHostObjectsAllowed");
    }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) override {
        return unexpected("put_AreHostObjectsAllowed");
    }
    HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) override {
        return unexpected("get_IsZoomControlEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) override { return unexpected("put_IsZoomControlEnabled"); }
    HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) override {
        return unexpected("get_IsBuiltInErrorPageEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) override {
        return unexpected("put_IsBuiltInErrorPageEnabled");
    }
    // ICoreWebView2Settings2
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override { return unexpected("get_UserAgent"); }
    // The text is not copied, so the caller's buffer need not outlive the call.
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return unexpected("put_UserAgent"); }
    // ICoreWebView2Settings3
    HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL*) override {
        return unexpected("get_AreBrowserAcceleratorKeysEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL) override {
        return unexpected("put_AreBrowserAcceleratorKeysEnabled");
    }
    // ICoreWebView2Settings4
    HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL*) override {
        return unexpected("get_IsPasswordAutosaveEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL) override {
        return unexpected("put_IsPasswordAutosaveEnabled");
    }
    HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL*) override {
        return unexpected("get_IsGeneralAutofillEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL) override {
        return unexpected("put_IsGeneralAutofillEnabled");
    }
    // ICoreWebView2Settings5
    HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL*) override { return unexpected("get_IsPinchZoomEnabled"); }
    // Introduced by the newest settings interface in this chain; a host that asks for that version
    // by QueryInterface can reach it only if the fake answers for it.
    HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL) override { return unexpected("put_IsPinchZoomEnabled"); }
};

// Implements the first environment interface alone, unlike the other three bases, which take in
// later versions. A fake must not answer QueryInterface for a later environment interface with
// this object, because the extra methods would have no slots.
class EnvironmentStubs : public ICoreWebView2Environment {
protected:
    // The hook matters most on this base, since a stray call here usually means that the host
    // never gets a controller or a web view at all.
    virtual HRESULT unexpected(const char* method) = 0;

public:
    // ICoreWebView2Environment
    HRESULT STDMETHODCALLTYPE
    CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
        // The completion handler is not invoked, so no controller ever arrives. A fake that lets
        // the host start up overrides this and calls the handler with a controller object.
        return unexpected("CreateCoreWebView2Controller");
    }
    // Makes no response object, so a host that answers WebResourceRequested itself needs this
    // overridden too.
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                        ICoreWebView2WebResourceResponse**) override {
        return unexpected("CreateWebResourceResponse");
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override {
        return unexpected("get_BrowserVersionString");
    }
    // A new browser version is never announced from here, as the handler is not kept.
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                             EventRegistrationToken*) override {
        return unexpected("add_NewBrowserVersionAvailable");
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return unexpected("remove_NewBrowserVersionAvailable");
    }
};

}  // namespace fake
