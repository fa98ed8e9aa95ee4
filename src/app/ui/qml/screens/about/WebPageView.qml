import QtQuick
import QtWebEngine
import Tovana

// The web view of the web page screen; the only file that imports the web
// engine, loaded when the first page opens. Navigations are asked of the
// screen's state, address changes reported to it, and its style script runs
// after every finished load.
//
// Storage: without the clear flag the page uses the session's profile
// (WebSession: off the record, shared by the pages of one signed-in session
// and let go when it ends). With the flag it gets a profile of its own, off
// the record and new, so its cache and local storage start empty before the
// first load. Qt 6.4 has no call that empties a profile's local storage or
// cookies, hence new profiles instead.
WebEngineView {
    id: view
    objectName: "webPageView"

    required property WebPageState pageState

    // Counts finished loads whose style script has run (tests).
    property int styledLoads: 0

    // Read once: a page keeps its profile for its whole life.
    profile: pageState.clearFirst ? freshProfile : (WebSession.profileFor(view) || WebEngine.defaultProfile)

    WebEngineProfile {
        id: freshProfile
        offTheRecord: true
    }

    // A link to another scheme (mailto:, tg:, file:...) is refused, never
    // handed to another program.
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

    onNavigationRequested: request => {
        // reject(): Qt 6.4's replacement for action = IgnoreRequest.
        if (!view.pageState.allowNavigation(request.url.toString(), request.isMainFrame))
            request.reject()
    }

    onUrlChanged: pageState.addressChanged(url.toString())

    onLoadingChanged: loadingInfo => {
        if (loadingInfo.status === WebEngineView.LoadSucceededStatus)
            runJavaScript(pageState.styleScript, function() { view.styledLoads += 1 })
    }

    Component.onCompleted: url = pageState.pageUrl
}
