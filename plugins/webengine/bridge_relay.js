// Runs in every panel page's main frame, in a script world of its own that the page's scripts
// cannot see: only here is the program's channel (qt.webChannelTransport) offered. A page raises
// a notification through qrc:///plektaro/sponsor.js, which sends the event below; this relay
// passes it on to the program only while the page is one of the shipped pages, the files directly
// in the page folder (the program checks the page's address again). On every page it also tells
// the program which link the user clicked: only that link's address may leave for the user's
// browser. The program puts Qt's qwebchannel.js in front of this script and replaces
// PAGE_FOLDER_URL with the page folder's file URL, which the engine then writes in the form it
// gives location.href (spaces, other letters).
(function () {
    'use strict';
    // The page's copy and the profile's may both arrive (see relayScript()).
    if (window.plektaroRelay)
        return;
    window.plektaroRelay = true;
    var pageFolder = new URL(PAGE_FOLDER_URL + '/').href;
    var bridge = null;
    var connecting = false;
    var waiting = [];

    function shipped() {
        var page = new URL(location.href);
        page.search = '';
        page.hash = '';
        var name = page.href.substring(pageFolder.length);
        return page.href.substring(0, pageFolder.length) === pageFolder && name.length > 0 &&
               name.indexOf('/') < 0;
    }

    function call(notice) {
        bridge[notice.kind].apply(bridge, notice.args);
    }

    function send(notice) {
        if (bridge)
            call(notice);
        else {
            waiting.push(notice);
            connect();
        }
    }

    function connect() {
        if (bridge || connecting || typeof qt === 'undefined' || !qt.webChannelTransport)
            return;
        connecting = true;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.plektaro;
            waiting.forEach(call);
            waiting = [];
        });
    }

    document.addEventListener('plektaro:notice', function (event) {
        if (!shipped() || typeof event.detail !== 'string')
            return;
        var notice;
        try {
            notice = JSON.parse(event.detail);
        } catch (e) {
            return;
        }
        var arity = { dataNotice: 2, noticeOne: 0, noticeTwo: 0 }[notice && notice.kind];
        if (arity === undefined || !Array.isArray(notice.args) || notice.args.length !== arity)
            return;
        send(notice);
    });

    // The engine marks a click as trusted only when the user made it (a mouse button, or a key
    // that follows the focused link); a script's click() or dispatched event never is. Seen
    // first, in the capture phase of the window, before any script of the page can change the
    // link or stop the event; the link is found on the event's path, shadow trees included.
    addEventListener('click', function (event) {
        if (!event.isTrusted)
            return;
        var path = event.composedPath();
        for (var i = 0; i < path.length; ++i) {
            var node = path[i];
            if ((node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) &&
                node.hasAttribute('href')) {
                send({ kind: 'linkClicked', args: [node.href] });
                return;
            }
        }
    }, true);

    connect();
})();
