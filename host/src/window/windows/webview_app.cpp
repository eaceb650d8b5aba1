// The window and web view on Windows: a Win32 window holding a WebView2 controller.
#include "window/windows/webview_app.h"

#include <shlwapi.h>
#include <shobjidl.h>

#include <cstdio>

#include "app/fetch.h"
#include "os/windows/text.h"
#include "window/windows/bridge_script.h"
#include "window/windows/console.h"
#include "window/windows/theme.h"

namespace stowly::win {

namespace {

constexpr const wchar_t* APP_FILTER = L"https://stowly.localhost/*";

bool is_app_uri(LPCWSTR uri) { return uri && stowly::is_app_uri(ADDRESS, to_utf8(uri)); }

HRESULT first_failure(std::initializer_list<HRESULT> results) {
    for (HRESULT result : results)
        if (FAILED(result)) return result;
    return S_OK;
}

}  // namespace

WebViewApp::WebViewApp(const AppSetup& setup, CreateEnvironment create, WebViewPlaces places)
    : m_setup(setup),
      m_create(create),
      m_places(std::move(places)),
      m_shell(
          m_setup, m_ui, *this,
          ShellOptions{ADDRESS, Transport::Messages, m_places.window_state,
                       [fetch = m_setup.fetch](const FetchRequest& request) { return http_fetch(request, fetch); }}),
      m_window(m_setup.window, *m_ui) {}

// The window goes first, while everything its last messages reach is still there.
WebViewApp::~WebViewApp() {
    destroy();
    release_view();
}

void WebViewApp::release_view() {
    if (m_controller) m_controller->Close();
    m_view.Reset();
    m_controller.Reset();
    m_environment.Reset();
}

Result<int> WebViewApp::run_loop() {
    MSG message{};
    for (;;) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return fail("the window's message loop failed: " + system_error_text(GetLastError()));
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

Result<Unit> WebViewApp::create_window() {
    TRY(m_window.create());
    m_window.set_hooks({
        [this] {
            if (m_controller) m_controller->put_Bounds(m_window.content_bounds());
        },
        [this](bool visible) { show_content(visible); },
        [this] { apply_background(); },
        [this] {
            if (m_controller) m_controller->NotifyParentWindowPositionChanged();
        },
        [this] {
            if (m_controller) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        },
        [this] { m_shell.on_close(); },
        [this] { m_shell.on_window_gone(); },
    });
    return Unit{};
}

void WebViewApp::destroy() {
    if (m_window.handle()) DestroyWindow(m_window.handle());
}

void WebViewApp::create_view(Ready ready) {
    m_view_ready = std::move(ready);
    // The runtime reads this when it starts, before the page or any setting exists: it is what
    // the web view shows until the page's first frame.
    COLORREF background = page_background(m_window.dark());
    wchar_t argb[16];
    std::swprintf(argb, 16, L"FF%02X%02X%02X", GetRValue(background), GetGValue(background), GetBValue(background));
    SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", argb);

    auto created = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Environment* environment) { return on_environment(result, environment); });
    HRESULT result = m_create(nullptr, m_places.data_folder.c_str(), nullptr, created.Get());
    if (FAILED(result)) m_view_ready(fail("cannot start the web view: " + hresult_text(result)));
}

HRESULT WebViewApp::abandon(std::string why) {
    m_shell.fail_with(std::move(why));
    return S_OK;
}

HRESULT WebViewApp::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
    // A window closed while the runtime was starting is an ordinary end, whatever the runtime
    // answers about the work it was given.
    if (!m_window.handle()) return S_OK;
    if (FAILED(result) || !environment) return abandon("cannot start the web view: " + hresult_text(result));
    m_environment = environment;
    auto ready = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Controller* controller) { return on_controller(result, controller); });
    HRESULT started = environment->CreateCoreWebView2Controller(m_window.handle(), ready.Get());
    if (FAILED(started)) return abandon("cannot create the web view: " + hresult_text(started));
    return S_OK;
}

HRESULT WebViewApp::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    // The runtime answers E_ABORT when the window it was to live in has gone: the user closed
    // it early, which ends the program normally.
    if (!m_window.handle()) {
        if (controller) controller->Close();
        return S_OK;
    }
    if (FAILED(result) || !controller) return abandon("cannot create the web view: " + hresult_text(result));
    m_controller = controller;
    if (HRESULT got = m_controller->get_CoreWebView2(&m_view); FAILED(got) || !m_view)
        return abandon("cannot create the web view: " + hresult_text(got));
    apply_background();
    // A controller left visible inside a hidden window is reported to stay blank once the
    // window appears; it follows the window from the start instead.
    m_controller->put_IsVisible(m_window.content_visible() ? TRUE : FALSE);
    m_controller->put_Bounds(m_window.content_bounds());
    if (HRESULT set_up = first_failure({configure_view(), add_event_handlers(), add_window_handlers()}); FAILED(set_up))
        return abandon("cannot set up the web view: " + hresult_text(set_up));

    m_view_ready(Unit{});
    return S_OK;
}

void WebViewApp::add_bridge(Ready ready) {
    auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [ready](HRESULT result, LPCWSTR) -> HRESULT {
            if (FAILED(result))
                ready(fail("cannot give the page its bridge: " + hresult_text(result)));
            else
                ready(Unit{});
            return S_OK;
        });
    if (HRESULT asked = m_view->AddScriptToExecuteOnDocumentCreated(to_wide(BRIDGE_SCRIPT).c_str(), added.Get());
        FAILED(asked))
        return ready(fail("cannot give the page its bridge: " + hresult_text(asked)));
    // From here on failures are the page's business; a console borrowed from a terminal
    // would only tie the window's life to that terminal.
    release_parent_console();
}

Result<Unit> WebViewApp::load_page() {
    if (HRESULT loaded = m_view->Navigate(to_wide(ADDRESS.page).c_str()); FAILED(loaded))
        return fail("cannot load the page: " + hresult_text(loaded));
    return Unit{};
}

void WebViewApp::show_content(bool visible) {
    if (!m_controller) return;
    // Told first that it is visible, then where: the order the runtime needs to draw at once.
    m_controller->put_IsVisible(visible ? TRUE : FALSE);
    if (visible) m_controller->put_Bounds(m_window.content_bounds());
}

void WebViewApp::apply_background() {
    ComPtr<ICoreWebView2Controller2> controller;
    if (!m_controller || FAILED(m_controller.As(&controller))) return;
    COLORREF colour = page_background(m_window.dark());
    controller->put_DefaultBackgroundColor({255, GetRValue(colour), GetGValue(colour), GetBValue(colour)});
}

HRESULT WebViewApp::configure_view() {
    ComPtr<ICoreWebView2Settings> settings;
    if (HRESULT got = m_view->get_Settings(&settings); FAILED(got) || !settings) return FAILED(got) ? got : E_POINTER;
    settings->put_IsScriptEnabled(TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(m_setup.devtools);
    // The browser's own menu offers navigation and printing of a page that is the application;
    // developers keep it for "Inspect".
    settings->put_AreDefaultContextMenusEnabled(m_setup.devtools);
    ComPtr<ICoreWebView2Settings3> keys;
    if (SUCCEEDED(settings.As(&keys))) keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    ComPtr<ICoreWebView2Settings4> autofill;
    if (SUCCEEDED(settings.As(&autofill))) {
        autofill->put_IsGeneralAutofillEnabled(FALSE);
        autofill->put_IsPasswordAutosaveEnabled(FALSE);
    }
    ComPtr<ICoreWebView2Settings5> pinch;
    if (SUCCEEDED(settings.As(&pinch))) pinch->put_IsPinchZoomEnabled(FALSE);
    // Dropping is left on: turning it off also stops drag and drop inside the page (the Shelf's
    // reordering). Files dropped from outside cannot load, as navigation away is cancelled.
    return S_OK;
}

HRESULT WebViewApp::add_event_handlers() {
    EventRegistrationToken token{};
    auto on_message = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
            CoTaskString source;
            CoTaskString json;
            if (FAILED(args->get_Source(source.out())) || !source.text ||
                FAILED(args->get_WebMessageAsJson(json.out())) || !json.text)
                return S_OK;
            m_shell.receive(to_utf8(source.text), to_utf8(json.text));
            return S_OK;
        });
    // The window only ever shows the app's own page: links, dropped files and scripts that try
    // to navigate elsewhere, in the window or in a frame, are cancelled.
    auto stay_home = make_handler<ICoreWebView2NavigationStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            CoTaskString uri;
            if (FAILED(args->get_Uri(uri.out())) || !is_app_uri(uri.text)) args->put_Cancel(TRUE);
            return S_OK;
        });
    auto no_windows = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) { return args->put_Handled(TRUE); });
    // A page that asks to close (a script's window.close()) closes the window the ordinary way,
    // so its state is remembered.
    auto close = make_handler<ICoreWebView2WindowCloseRequestedEventHandler>([this](ICoreWebView2*, IUnknown*) {
        if (m_window.handle()) PostMessageW(m_window.handle(), WM_CLOSE, 0, 0);
        return S_OK;
    });
    auto serve = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            this->serve(args);
            return S_OK;
        });
    auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (SUCCEEDED(args->get_ProcessFailedKind(&kind))) on_process_failed(kind);
            return S_OK;
        });
    // The page asks for nothing of the machine (camera, microphone, location, notifications,
    // the clipboard) and saves nothing through the browser: every prompt is answered no, and
    // every download is cancelled before it starts.
    auto no_permissions = make_handler<ICoreWebView2PermissionRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
            return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        });
    auto no_downloads = make_handler<ICoreWebView2DownloadStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
            args->put_Handled(TRUE);
            return args->put_Cancel(TRUE);
        });
    // Runtimes too old to announce downloads (before 2021) have no event to refuse them with.
    ComPtr<ICoreWebView2_4> downloads;
    HRESULT refuse_downloads =
        SUCCEEDED(m_view.As(&downloads)) ? downloads->add_DownloadStarting(no_downloads.Get(), &token) : S_OK;
    return first_failure({
        m_view->add_PermissionRequested(no_permissions.Get(), &token),
        refuse_downloads,
        m_view->add_WebMessageReceived(on_message.Get(), &token),
        m_view->add_NavigationStarting(stay_home.Get(), &token),
        m_view->add_FrameNavigationStarting(stay_home.Get(), &token),
        m_view->add_NewWindowRequested(no_windows.Get(), &token),
        m_view->add_WindowCloseRequested(close.Get(), &token),
        m_view->AddWebResourceRequestedFilter(APP_FILTER, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
        m_view->add_WebResourceRequested(serve.Get(), &token),
        m_view->add_ProcessFailed(failed.Get(), &token),
    });
}

HRESULT WebViewApp::add_window_handlers() {
    // With the page focused, keys go to the web view's own window, which does not pass Alt+F4
    // on to ours.
    auto keys = make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
        [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
            if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
                FAILED(args->get_PhysicalKeyStatus(&status)))
                return S_OK;
            if (kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN && key == VK_F4 && status.IsMenuKeyDown) {
                args->put_Handled(TRUE);
                if (m_window.handle()) PostMessageW(m_window.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return S_OK;
        });
    EventRegistrationToken token{};
    return m_controller->add_AcceleratorKeyPressed(keys.Get(), &token);
}

void WebViewApp::on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
            // The page's process is gone and the view shows an error page; the library lives in
            // the page's storage, so loading it again brings the user back where they were.
            if (m_view) m_view->Reload();
            break;
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
            // Every object of this web view is dead; the program ends and says why.
            m_shell.on_close();
            abandon("the web view's browser process ended unexpectedly");
            break;
        default:
            // The runtime restarts its other helper processes itself; a frame's renderer takes
            // only that frame with it.
            break;
    }
}

void WebViewApp::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskString uri;
    if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(uri.out()))) return;
    PageResponse page = m_shell.answer_page_request(uri.text ? to_utf8(uri.text) : std::string());
    ComPtr<IStream> stream;
    if (page.status == 200)
        stream.Attach(
            SHCreateMemStream(reinterpret_cast<const BYTE*>(page.body.data()), static_cast<UINT>(page.body.size())));
    std::wstring headers;
    for (const auto& [name, value] : page.headers)
        headers += (headers.empty() ? L"" : L"\r\n") + to_wide(name) + L": " + to_wide(value);
    ComPtr<ICoreWebView2WebResourceResponse> response;
    m_environment->CreateWebResourceResponse(stream.Get(), page.status, to_wide(page.reason).c_str(), headers.c_str(),
                                             &response);
    if (response) args->put_Response(response.Get());
}

void WebViewApp::send_to_page(const std::string& json) {
    if (m_view) m_view->PostWebMessageAsJson(to_wide(json).c_str());
}

void WebViewApp::run_folder_dialog(const std::string& title, Reply answer) {
    ComPtr<IFileOpenDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
    if (FAILED(result)) return answer(fail("cannot open the folder dialog: " + hresult_text(result)));
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    std::wstring caption = to_wide(title);
    if (!caption.empty()) dialog->SetTitle(caption.c_str());
    result = dialog->Show(m_window.handle());
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return answer(Json(nullptr));
    if (FAILED(result)) return answer(fail("the folder dialog failed: " + hresult_text(result)));
    ComPtr<IShellItem> item;
    CoTaskString path;
    if (FAILED(dialog->GetResult(&item)) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.out())) || !path.text)
        return answer(Json(nullptr));
    answer(Json(to_utf8(path.text)));
}

}  // namespace stowly::win
