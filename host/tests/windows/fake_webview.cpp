/*
 * Plays the part of the WebView2 runtime for tests. The host's first call finds the live Runtime
 * through a global pointer and from there obtains an Environment, a Controller, a WebView and its
 * Settings, which note the host's calls in the Runtime's journal. Completion answers are queued as
 * tasks and run by a hidden message window, so a test must pump messages on its thread before they
 * arrive. Event handlers are filed in the Runtime under the event's name; the fire functions look
 * one up, call it directly with an arguments object, and read back what the host set on it.
 */
#include "fake_webview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace fake {

namespace {

// The loader's function is static and gets no context argument, so this pointer is how it finds
// the Runtime. The one constructed last wins.
Runtime* g_runtime = nullptr;
// The message carries no payload: the work itself waits in the Runtime's task queue, and one
// message runs one task.
constexpr UINT RUN_TASK = WM_APP + 7;

std::string narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// COM hands strings out in memory from CoTaskMemAlloc, which the receiver frees with
// CoTaskMemFree, so each getter has to make a fresh copy. The size includes the terminator: "GET"
// takes (3 + 1) * 2 = 8 bytes. The text must not be null.
LPWSTR co_copy(const wchar_t* text) {
    std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

// An object of the fake, which notes its calls in the runtime's journal; `Interfaces` are the
// ones QueryInterface answers (stowly::win::ComObject).
template <class Base, class... Interfaces>
class Object : public stowly::win::ComObject<Base, Interfaces...> {
public:
    // Only the pointer to the name is kept, so pass a string literal or something else that
    // outlives the object.
    Object(Runtime& runtime, const char* name) : m_runtime(runtime), m_name(name) {}

protected:
    // The suffix becomes part of the method name given to the runtime, so an entry in
    // behaviour.failing for the bare method does not match here. The answer is E_NOTIMPL either
    // way.
    HRESULT unexpected(const char* method) {
        m_runtime.note(std::string(m_name) + "." + method + " (not implemented)");
        return E_NOTIMPL;
    }
    // Builds the "Object.method" name that the journal shows and that behaviour.failing is
    // compared with. Callers pass the result on, which is how a test makes a single call fail.
    HRESULT note(const char* method, const std::string& value = {}) {
        return m_runtime.note(std::string(m_name) + "." + method, value);
    }
    // BOOL is an int, so TRUE is noted as "(1)" and FALSE as "(0)"; FALSE is not an empty value
    // and keeps its parentheses.
    HRESULT note(const char* method, BOOL value) { return note(method, std::to_string(value)); }
    // A failure chosen by the test returns before the handler is stored, so the matching fire
    // function later answers E_NOINTERFACE. The runtime holds one handler for each event name, and
    // a second subscription replaces the first.
    HRESULT subscribe(const char* event, IUnknown* handler, EventRegistrationToken* token) {
        HRESULT result = note((std::string("add_") + event).c_str());
        if (FAILED(result)) return result;
        m_runtime.subscribe(event, handler);
        // Tokens count up from 1 separately for each object. A caller that passes no token uses up
        // no number.
        if (token) token->value = ++m_tokens;
        return S_OK;
    }

    // A plain reference that keeps nothing alive: the Runtime must outlive any call the host still
    // makes on its objects.
    Runtime& m_runtime;

private:
    const char* m_name;
    INT64 m_tokens = 0;
};

// Attach hands the pointer the reference a new object starts with. Plain assignment would count a
// second one, and the object would never be freed.
template <class T, class... A>
ComPtr<T> make(A&&... args) {
    ComPtr<T> made;
    made.Attach(new T(std::forward<A>(args)...));
    return made;
}

// The method's name is written once and serves both as the override and as the journal text, so
// the two cannot drift apart. put_IsScriptEnabled(FALSE) is noted as
// "Settings.put_IsScriptEnabled(0)".
#define FAKE_BOOL_SETTING(method) \
    HRESULT STDMETHODCALLTYPE method(BOOL value) override { return note(#method, value); }

// The setters below store nothing; the journal is the only record of a value. A setter of a newer
// interface is reached by the host through QueryInterface, so its interface has to stay in this
// list.
class Settings final : public Object<SettingsStubs, ICoreWebView2Settings, ICoreWebView2Settings2,
                                     ICoreWebView2Settings3, ICoreWebView2Settings4, ICoreWebView2Settings5> {
public:
    explicit Settings(Runtime& runtime) : Object(runtime, "Settings") {}
    FAKE_BOOL_SETTING(put_IsScriptEnabled)
    FAKE_BOOL_SETTING(put_IsWebMessageEnabled)
    FAKE_BOOL_SETTING(put_AreDefaultScriptDialogsEnabled)
    FAKE_BOOL_SETTING(put_IsStatusBarEnabled)
    FAKE_BOOL_SETTING(put_AreDevToolsEnabled)
    FAKE_BOOL_SETTING(put_AreDefaultContextMenusEnabled)
    FAKE_BOOL_SETTING(put_AreHostObjectsAllowed)
    FAKE_BOOL_SETTING(put_IsZoomControlEnabled)
    FAKE_BOOL_SETTING(put_IsBuiltInErrorPageEnabled)
    FAKE_BOOL_SETTING(put_AreBrowserAcceleratorKeysEnabled)
    FAKE_BOOL_SETTING(put_IsPasswordAutosaveEnabled)
    FAKE_BOOL_SETTING(put_IsGeneralAutofillEnabled)
    FAKE_BOOL_SETTING(put_IsPinchZoomEnabled)
};

// Notes what the host asks of the page but loads and runs nothing. Handlers are kept in the
// Runtime rather than here, so events can be fired without going through this object.
class WebView final : public Object<WebViewStubs, ICoreWebView2, ICoreWebView2_2, ICoreWebView2_3, ICoreWebView2_4> {
public:
    explicit WebView(Runtime& runtime) : Object(runtime, "WebView") {}

    // Hands out the same Settings object each time, with a reference for the caller. When the test
    // makes this call fail, the out pointer is left unwritten.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
        HRESULT result = note("get_Settings");
        if (FAILED(result)) return result;
        return m_settings.CopyTo(out);
    }
    // Navigating raises no NavigationStarting by itself; a test that wants the event calls
    // fire_navigation.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override { return note("Navigate", narrow(uri)); }
    HRESULT STDMETHODCALLTYPE Reload() override { return note("Reload"); }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        return note("PostWebMessageAsJson", narrow(json));
    }
    // The script's text is not journalled, only whether it mentions chrome.webview: the entry then
    // ends in "(bridge)", otherwise it has no value. Every script gets the same id in the answer.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        HRESULT result =
            note("AddScriptToExecuteOnDocumentCreated", std::wcsstr(script, L"chrome.webview") ? "bridge" : "");
        if (FAILED(result)) return result;
        // The caller may release its handler once this method has returned, while the answer comes
        // later from the message loop. The copy captured by the task keeps the handler alive until
        // then.
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(done);
        m_runtime.later([keep] { keep->Invoke(S_OK, L"script-1"); });
        return S_OK;
    }
    // The filter is noted but never applied: fire_resource_request delivers whatever address the
    // test gives it.
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        return note("AddWebResourceRequestedFilter", narrow(uri));
    }
    // In these subscriptions the event name must be spelled exactly as in the fire function that
    // looks it up. A difference would compile and show only as E_NOINTERFACE when the event is
    // fired.
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return subscribe("WebMessageReceived", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return subscribe("NavigationStarting", handler, token);
    }
    // Has the same handler type as the page's own navigation, so only the event name keeps the two
    // apart for fire_navigation.
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                          EventRegistrationToken* token) override {
        return subscribe("FrameNavigationStarting", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return subscribe("NewWindowRequested", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        return subscribe("PermissionRequested", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
        return subscribe("DownloadStarting", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                       EventRegistrationToken* token) override {
        return subscribe("WindowCloseRequested", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                       EventRegistrationToken* token) override {
        return subscribe("WebResourceRequested", handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventRegistrationToken* token) override {
        return subscribe("ProcessFailed", handler, token);
    }

private:
    // This initialiser may use m_runtime because the base class is constructed before the members.
    ComPtr<Settings> m_settings = make<Settings>(m_runtime);
};

// Owns the one WebView and notes the window calls without creating or moving any window.
class Controller final : public Object<ControllerStubs, ICoreWebView2Controller, ICoreWebView2Controller2,
                                       ICoreWebView2Controller3, ICoreWebView2Controller4> {
public:
    explicit Controller(Runtime& runtime) : Object(runtime, "Controller") {}

    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
        HRESULT result = note("get_CoreWebView2");
        if (FAILED(result)) return result;
        return m_view.CopyTo(out);
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override { return note("put_IsVisible", visible); }
    // Notes only the size and drops the position: a rectangle from (10, 20) to (810, 620) becomes
    // "800x600".
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        return note("put_Bounds",
                    std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top));
    }
    // Two hex digits for each channel with alpha first, so opaque red is "FFFF0000". That is eight
    // characters and a terminator, well within the buffer.
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override {
        char text[16];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", colour.A, colour.R, colour.G, colour.B);
        return note("put_DefaultBackgroundColor", text);
    }
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
        return note("put_AllowExternalDrop", allow);
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return note("MoveFocus"); }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        return note("NotifyParentWindowPositionChanged");
    }
    // Only notes the call. The view and the subscribed handlers stay, so events can still be fired
    // after the host has closed the controller.
    HRESULT STDMETHODCALLTYPE Close() override { return note("Close"); }
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                        EventRegistrationToken* token) override {
        return subscribe("AcceleratorKeyPressed", handler, token);
    }

private:
    ComPtr<WebView> m_view = make<WebView>(m_runtime);
};

// Reads from the stream's current position and leaves it at the end. Read may report success at
// the end of the data, so the count of zero is what stops the loop: 10000 bytes come as 4096,
// 4096, 1808 and then 0. A null stream gives an empty body.
std::string read_all(IStream* stream) {
    std::string bytes;
    char chunk[4096];
    ULONG read = 0;
    while (stream && SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0) bytes.append(chunk, read);
    return bytes;
}

// Stands for what the environment made; the fake keeps the parts in Runtime's Served.
class Response final : public Object<ICoreWebView2WebResourceResponse, ICoreWebView2WebResourceResponse> {
public:
    explicit Response(Runtime& runtime) : Object(runtime, "Response") {}
    // Reading back or editing a finished response is not supported; an attempt leaves a "(not
    // implemented)" entry in the journal, where a failing test can show it.
    HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return unexpected("get_Content"); }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return unexpected("put_Content"); }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
        return unexpected("get_Headers");
    }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return unexpected("get_StatusCode"); }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return unexpected("put_StatusCode"); }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return unexpected("get_ReasonPhrase"); }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return unexpected("put_ReasonPhrase"); }
};

// A page request as the host sees it: a GET without a body or readable headers, where only the
// address varies.
class Request final : public Object<ICoreWebView2WebResourceRequest, ICoreWebView2WebResourceRequest> {
public:
    Request(Runtime& runtime, const wchar_t* uri) : Object(runtime, "Request"), m_uri(uri) {}
    // The comma operator stores the answer first and then yields S_OK as the return value. The
    // other arguments classes use the same form.
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_copy(m_uri.c_str()), S_OK; }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return unexpected("put_Uri"); }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return *out = co_copy(L"GET"), S_OK; }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return unexpected("put_Method"); }
    // Success with a null stream tells the host that the request has no body.
    HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override { return *out = nullptr, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return unexpected("put_Content"); }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
        return unexpected("get_Headers");
    }

private:
    std::wstring m_uri;
};

// Carries a request to the host and keeps the response it puts back. Whether a response is held at
// the end is what counts as answered.
class ResourceArgs final
    : public Object<ICoreWebView2WebResourceRequestedEventArgs, ICoreWebView2WebResourceRequestedEventArgs> {
public:
    ResourceArgs(Runtime& runtime, const wchar_t* uri)
        : Object(runtime, "ResourceArgs"), m_request(make<Request>(runtime, uri)) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
        return m_request.CopyTo(out);
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** out) override {
        return m_response.CopyTo(out);
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        m_response = response;
        return note("put_Response");
    }
    // Without a deferral the host has to answer before its handler returns, and
    // fire_resource_request reads the result right after that call.
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return unexpected("GetDeferral"); }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) override {
        return *out = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, S_OK;
    }
    bool answered() const { return static_cast<bool>(m_response); }

private:
    ComPtr<Request> m_request;
    ComPtr<ICoreWebView2WebResourceResponse> m_response;
};

}  // namespace

// Stands outside the unnamed namespace because Runtime befriends fake::Environment. Inside it this
// would be a different class, without access to m_pending_controller and m_made.
class Environment final : public Object<EnvironmentStubs, ICoreWebView2Environment> {
public:
    explicit Environment(Runtime& runtime) : Object(runtime, "Environment") {}

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
        HRESULT result = note("CreateCoreWebView2Controller");
        if (FAILED(result)) return result;
        // Stored before the test's callback runs, so the callback already sees
        // controller_pending() as true. A second request before the answer would replace this
        // handler.
        m_runtime.m_pending_controller = done;
        if (m_runtime.behaviour.controller_requested) m_runtime.behaviour.controller_requested(parent);
        // Checked after the callback, which can therefore still set hold_controller. The answer is
        // only queued here, so the host's handler never runs inside its own request.
        if (!m_runtime.behaviour.hold_controller) m_runtime.answer_controller(S_OK);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** out) override {
        HRESULT result = note("CreateWebResourceResponse", std::to_string(status));
        if (FAILED(result)) return result;
        // The body is read out now, so the test does not depend on the stream later. The response
        // starts as unanswered, since making one does not mean handing it over; only the latest is
        // kept.
        m_runtime.m_made = Served{false, status, narrow(reason), narrow(headers), read_all(content)};
        return make<Response>(m_runtime).CopyTo(out);
    }
};

namespace {

// Gives the message as JSON only; a host that asks for it as a string gets E_NOTIMPL and a journal
// entry.
class WebMessageArgs final
    : public Object<ICoreWebView2WebMessageReceivedEventArgs, ICoreWebView2WebMessageReceivedEventArgs> {
public:
    WebMessageArgs(Runtime& runtime, const wchar_t* source, const wchar_t* json)
        : Object(runtime, "WebMessageArgs"), m_source(source), m_json(json) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return *out = co_copy(m_source.c_str()), S_OK; }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
        return *out = co_copy(m_json.c_str()), S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR*) override {
        return unexpected("TryGetWebMessageAsString");
    }

private:
    std::wstring m_source, m_json;
};

class ProcessFailedArgs final
    : public Object<ICoreWebView2ProcessFailedEventArgs, ICoreWebView2ProcessFailedEventArgs> {
public:
    ProcessFailedArgs(Runtime& runtime, COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : Object(runtime, "ProcessFailedArgs"), m_kind(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
        return *out = m_kind, S_OK;
    }

private:
    COREWEBVIEW2_PROCESS_FAILED_KIND m_kind;
};

// Describes one key event and remembers whether the host took it. Status fields other than the Alt
// flag stay zero.
class KeyArgs final
    : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs, ICoreWebView2AcceleratorKeyPressedEventArgs> {
public:
    KeyArgs(Runtime& runtime, COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool alt)
        : Object(runtime, "KeyArgs"), m_kind(kind), m_key(key) {
        m_status.IsMenuKeyDown = alt;
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* out) override {
        return *out = m_kind, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* out) override { return *out = m_key, S_OK; }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* out) override {
        // Bit 29 of a key message's lParam is the context code, set while Alt is down. The value
        // is thus 0x20000000 or 0, with no repeat count or scan code.
        return *out = m_status.IsMenuKeyDown ? (1 << 29) : 0, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* out) override {
        return *out = m_status, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return *out = m_handled, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return m_handled = handled, S_OK; }
    bool handled() const { return m_handled; }

private:
    COREWEBVIEW2_KEY_EVENT_KIND m_kind;
    UINT m_key;
    COREWEBVIEW2_PHYSICAL_KEY_STATUS m_status{};
    BOOL m_handled = FALSE;
};

// The answers a navigation's arguments give, and what the host set on them.
class NavigationArgs final
    : public Object<ICoreWebView2NavigationStartingEventArgs, ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationArgs(Runtime& runtime, const wchar_t* uri) : Object(runtime, "NavigationArgs"), m_uri(uri) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_copy(m_uri.c_str()), S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return *out = TRUE, S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* out) override { return *out = FALSE, S_OK; }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
        return unexpected("get_RequestHeaders");
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return *out = m_cancel, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return m_cancel = cancel, S_OK; }
    // Every navigation has the same id, so a host cannot tell two of them apart by it.
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return *out = 1, S_OK; }
    bool cancelled() const { return m_cancel; }

private:
    std::wstring m_uri;
    BOOL m_cancel = FALSE;
};

// Unless the host sets it, handled stays false, which stands for letting the runtime open its own
// window.
class NewWindowArgs final
    : public Object<ICoreWebView2NewWindowRequestedEventArgs, ICoreWebView2NewWindowRequestedEventArgs> {
public:
    NewWindowArgs(Runtime& runtime, const wchar_t* uri) : Object(runtime, "NewWindowArgs"), m_uri(uri) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_copy(m_uri.c_str()), S_OK; }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return unexpected("put_NewWindow"); }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return unexpected("get_NewWindow"); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return m_handled = handled, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return *out = m_handled, S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return *out = TRUE, S_OK; }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return unexpected("GetDeferral"); }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
        return unexpected("get_WindowFeatures");
    }
    bool handled() const { return m_handled; }

private:
    std::wstring m_uri;
    BOOL m_handled = FALSE;
};

class PermissionArgs final
    : public Object<ICoreWebView2PermissionRequestedEventArgs, ICoreWebView2PermissionRequestedEventArgs> {
public:
    PermissionArgs(Runtime& runtime, COREWEBVIEW2_PERMISSION_KIND kind)
        : Object(runtime, "PermissionArgs"), m_kind(kind) {}
    // The asking page is fixed, whatever address the host navigated to; only the kind of
    // permission varies.
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
        return *out = co_copy(L"https://stowly.localhost/index.html"), S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* out) override {
        return *out = m_kind, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return *out = TRUE, S_OK; }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* out) override { return *out = m_state, S_OK; }
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override { return m_state = state, S_OK; }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return unexpected("GetDeferral"); }
    COREWEBVIEW2_PERMISSION_STATE state() const { return m_state; }

private:
    COREWEBVIEW2_PERMISSION_KIND m_kind;
    // The runtime's own answer when the host leaves the state alone: it asks the user.
    COREWEBVIEW2_PERMISSION_STATE m_state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// Takes no address, and the download operation that would reveal it is refused. The host can
// therefore decide only on the fact that a download starts.
class DownloadArgs final
    : public Object<ICoreWebView2DownloadStartingEventArgs, ICoreWebView2DownloadStartingEventArgs> {
public:
    explicit DownloadArgs(Runtime& runtime) : Object(runtime, "DownloadArgs") {}
    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation**) override {
        return unexpected("get_DownloadOperation");
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return *out = m_cancel, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return m_cancel = cancel, S_OK; }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override {
        return *out = co_copy(L"C:\\Users\\me\\Downloads\\file"), S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override { return unexpected("put_ResultFilePath"); }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return *out = m_handled, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return m_handled = handled, S_OK; }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return unexpected("GetDeferral"); }
    bool cancelled() const { return m_cancel; }

private:
    // Hiding the download's own interface and stopping the download are separate choices, and only
    // the cancel flag is reported to the test.
    BOOL m_cancel = FALSE, m_handled = FALSE;
};

}  // namespace

// A prefix finds a call whatever its value: "WebView.Navigate" matches "WebView.Navigate(x)". To
// walk through repeats, pass the last result plus one; a start past the end gives -1 and a
// negative one counts as 0. An entry shorter than the prefix does not match.
int Journal::find(std::string_view prefix, int from) const {
    for (int i = std::max(from, 0); i < size(); ++i)
        if (std::string_view(m_entries[i]).substr(0, prefix.size()) == prefix) return i;
    return -1;
}

// Searches from the end, which gives the value in force: after put_IsVisible(0) and then
// put_IsVisible(1) it returns the entry ending in "(1)".
std::string Journal::last(std::string_view prefix) const {
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (std::string_view(*it).substr(0, prefix.size()) == prefix) return *it;
    return {};
}

// Looks inside values as well as names. Each match ends with a newline, and no match gives an
// empty string.
std::string Journal::containing(std::string_view part) const {
    std::string found;
    for (const std::string& entry : m_entries)
        if (entry.find(part) != std::string::npos) found += entry + "\n";
    return found;
}

std::string Journal::text() const {
    std::string text;
    for (const std::string& entry : m_entries) text += "  " + entry + "\n";
    return text;
}

Runtime::Runtime(Behaviour behaviour) : behaviour(std::move(behaviour)) {
    WNDCLASSW type{};
    type.lpfnWndProc = &Runtime::window_proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"FakeWebViewRuntime";
    // For a second Runtime in the same process this call fails because the class exists already.
    // The earlier registration has the same window procedure, so the window below can still be
    // created.
    RegisterClassW(&type);
    // A message-only window is never shown but receives posted messages. It belongs to the thread
    // that creates it, so tasks run on that thread and only while it pumps messages.
    m_queue = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, this);
    // Messages sent during creation arrive before this line; window_proc then finds no Runtime and
    // leaves them to the default handling.
    SetWindowLongPtrW(m_queue, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    g_runtime = this;
}

Runtime::~Runtime() {
    // A newer Runtime may have taken the pointer over, and it must not be cleared from under that
    // one.
    if (g_runtime == this) g_runtime = nullptr;
    // Done while the members still exist, because destroying the window calls window_proc, which
    // reads them. Tasks that have not run are dropped with the queue.
    DestroyWindow(m_queue);
}

// The browser folder and the options are ignored; the data folder is noted as the value of
// "Loader.CreateEnvironment".
HRESULT STDAPICALLTYPE Runtime::create_environment(PCWSTR, PCWSTR data_folder, ICoreWebView2EnvironmentOptions*,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    Runtime* self = g_runtime;
    if (!self) return E_UNEXPECTED;
    HRESULT result = self->note("Loader.CreateEnvironment", narrow(data_folder));
    // Listing this name in behaviour.failing makes the call itself fail and the handler is never
    // invoked. A failure set in behaviour.environment instead reaches the host through its
    // handler.
    if (FAILED(result)) return result;
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(done);
    // The raw pointer is enough, as the task sits in that same Runtime's queue and cannot run
    // after it is gone. The outcome is read when the task runs, so a test may still change it
    // after the call.
    self->later([self, keep] {
        if (FAILED(self->behaviour.environment)) {
            keep->Invoke(self->behaviour.environment, nullptr);
            return;
        }
        self->m_environment = make<Environment>(*self);
        keep->Invoke(S_OK, self->m_environment.Get());
    });
    return S_OK;
}

void Runtime::answer_controller(HRESULT result) {
    later([this, result] {
        // Taken out of the member before it is invoked, so a second answer finds nothing and
        // returns, and the handler may ask for another controller.
        auto done = std::move(m_pending_controller);
        if (!done) return;
        // Set before the handler runs, because view() and fire_key depend on it and the host may
        // use the controller at once.
        if (SUCCEEDED(result)) m_controller = make<Controller>(*this);
        done->Invoke(result, SUCCEEDED(result) ? m_controller.Get() : nullptr);
    });
}

// The entry is added before the failure is decided, so failed calls appear in the journal too. The
// comparison uses the whole name without the value: "WebView.Navigate" fails every navigation,
// whatever its address.
HRESULT Runtime::note(const std::string& method, const std::string& value) {
    journal.add(value.empty() ? method : method + "(" + value + ")");
    for (const std::string& failing : behaviour.failing)
        if (failing == method) return E_FAIL;
    return S_OK;
}

// The task is queued before its message is posted, and both queues keep their order, so tasks run
// in the order they were added.
void Runtime::later(std::function<void()> task) {
    m_tasks.push_back(std::move(task));
    PostMessageW(m_queue, RUN_TASK, 0, 0);
}

LRESULT CALLBACK Runtime::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Runtime*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != RUN_TASK || !self || self->m_tasks.empty()) return DefWindowProcW(window, message, wparam, lparam);
    // The task leaves the queue before it runs. It may add further tasks or pump messages itself,
    // and a nested message would otherwise run the same task again.
    std::function<void()> task = std::move(self->m_tasks.front());
    self->m_tasks.pop_front();
    task();
    return 0;
}

// Asks the controller as a host would, so firing an event through here also adds
// "Controller.get_CoreWebView2" to the journal. The result is null before a controller exists or
// when that call is set to fail.
ComPtr<ICoreWebView2> Runtime::view() const {
    ComPtr<ICoreWebView2> view;
    if (m_controller) m_controller->get_CoreWebView2(&view);
    return view;
}

// Queries the stored IUnknown for the handler's own type and returns null when nothing was
// subscribed. Being a template defined here, it can be used only by the code in this source.
template <class Handler>
ComPtr<Handler> Runtime::handler(const std::string& event) const {
    ComPtr<Handler> typed;
    auto found = m_handlers.find(event);
    if (found != m_handlers.end()) found->second.As(&typed);
    return typed;
}

// The source is the caller's choice, so a test can send a message that claims to come from any
// page.
HRESULT Runtime::fire_web_message(const wchar_t* source, const wchar_t* json) {
    auto target = handler<ICoreWebView2WebMessageReceivedEventHandler>("WebMessageReceived");
    if (!target) return E_NOINTERFACE;
    return target->Invoke(view().Get(), make<WebMessageArgs>(*this, source, json).Get());
}

HRESULT Runtime::fire_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    auto target = handler<ICoreWebView2ProcessFailedEventHandler>("ProcessFailed");
    if (!target) return E_NOINTERFACE;
    return target->Invoke(view().Get(), make<ProcessFailedArgs>(*this, kind).Get());
}

HRESULT Runtime::fire_navigation(const wchar_t* uri, bool frame, bool* cancelled) {
    auto target =
        handler<ICoreWebView2NavigationStartingEventHandler>(frame ? "FrameNavigationStarting" : "NavigationStarting");
    if (!target) return E_NOINTERFACE;
    // Held in a pointer of its own so that the host's decision can still be read after the handler
    // returns.
    ComPtr<NavigationArgs> args = make<NavigationArgs>(*this, uri);
    HRESULT result = target->Invoke(view().Get(), args.Get());
    // Written even when the handler returned a failure, but left untouched when no handler exists,
    // so check for E_NOINTERFACE before relying on it.
    if (cancelled) *cancelled = args->cancelled();
    return result;
}

HRESULT Runtime::fire_new_window(const wchar_t* uri, bool* handled) {
    auto target = handler<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested");
    if (!target) return E_NOINTERFACE;
    ComPtr<NewWindowArgs> args = make<NewWindowArgs>(*this, uri);
    HRESULT result = target->Invoke(view().Get(), args.Get());
    if (handled) *handled = args->handled();
    return result;
}

// A host that leaves the request alone is reported as COREWEBVIEW2_PERMISSION_STATE_DEFAULT, which
// is distinct from both allow and deny.
HRESULT Runtime::fire_permission(COREWEBVIEW2_PERMISSION_KIND kind, COREWEBVIEW2_PERMISSION_STATE* state) {
    auto target = handler<ICoreWebView2PermissionRequestedEventHandler>("PermissionRequested");
    if (!target) return E_NOINTERFACE;
    ComPtr<PermissionArgs> args = make<PermissionArgs>(*this, kind);
    HRESULT result = target->Invoke(view().Get(), args.Get());
    if (state) *state = args->state();
    return result;
}

HRESULT Runtime::fire_download(const wchar_t*, bool* cancelled) {
    auto target = handler<ICoreWebView2DownloadStartingEventHandler>("DownloadStarting");
    if (!target) return E_NOINTERFACE;
    ComPtr<DownloadArgs> args = make<DownloadArgs>(*this);
    HRESULT result = target->Invoke(view().Get(), args.Get());
    if (cancelled) *cancelled = args->cancelled();
    return result;
}

Served Runtime::fire_resource_request(const wchar_t* uri) {
    auto target = handler<ICoreWebView2WebResourceRequestedEventHandler>("WebResourceRequested");
    if (!target) return {};
    // Forgets the response to an earlier request, which would otherwise be returned when the host
    // makes none this time.
    m_made = {};
    ComPtr<ResourceArgs> args = make<ResourceArgs>(*this, uri);
    target->Invoke(view().Get(), args.Get());
    Served served = m_made;
    // The two sources are combined: m_made tells what was built, the arguments whether it was
    // handed back. A response built with status 200 but never put gives status 200 with answered
    // false.
    served.answered = args->answered();
    return served;
}

HRESULT Runtime::fire_key(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool alt, bool* handled) {
    auto target = handler<ICoreWebView2AcceleratorKeyPressedEventHandler>("AcceleratorKeyPressed");
    if (!target) return E_NOINTERFACE;
    ComPtr<KeyArgs> args = make<KeyArgs>(*this, kind, key, alt);
    // The sender is the controller, not the view, because this event belongs to the controller's
    // interface.
    HRESULT result = target->Invoke(m_controller.Get(), args.Get());
    if (handled) *handled = args->handled();
    return result;
}

}  // namespace fake
