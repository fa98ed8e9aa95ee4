import QtWebEngine

// The web pages' profile for one signed-in session (WebSession makes it):
// off the record, so its cookies, local storage and cache stay in memory and
// go with it when the session ends.
WebEngineProfile {
    offTheRecord: true
}
