// Runs in every panel page's main frame, in a script world of its own that the page's scripts
// cannot see: only here is the program's channel (qt.webChannelTransport) offered. A page raises
// a notification through qrc:///plektaro/sponsor.js, which sends the event below; this relay
// passes it on to the program only while the page is one of the shipped pages (the program
// checks the page's address again). The program puts Qt's qwebchannel.js in front of this
// script and replaces PAGE_FOLDER_URL with the page folder's file URL.
(function () {
    'use strict';
    var pageFolder = PAGE_FOLDER_URL + '/';
    var bridge = null;
    var connecting = false;
    var waiting = [];

    function shipped() {
        return location.href.substring(0, pageFolder.length) === pageFolder;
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
