// Runs in every panel page's main frame, in a script world of its own that the page's scripts
// cannot see: only here is the program's channel (qt.webChannelTransport) offered. A page raises
// a notification through qrc:///plektaro/sponsor.js, which sends the event below; this relay
// passes it on to the program only while the page is one of the shipped pages, the files directly
// in the page folder (the program checks the page's address again). The program puts Qt's
// qwebchannel.js in front of this script and replaces PAGE_FOLDER_URL with the page folder's file
// URL, which the engine then writes in the form it gives location.href (spaces, other letters).
(function () {
    'use strict';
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
        if (bridge)
            call(notice);
        else {
            waiting.push(notice);
            connect();
        }
    });
    if (shipped())
        connect();
})();
