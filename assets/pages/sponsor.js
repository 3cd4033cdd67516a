// Plektaro's sponsor page interface: how a page in a sponsor panel speaks to the program.
//
// Load it from the program itself:
//   <script src="qrc:///plektaro/sponsor.js"></script>
// and then, from a user's action:
//   plektaro.dataNotice(name, value)  name: a text; value: anything JSON can carry
//   plektaro.noticeOne()
//   plektaro.noticeTwo()
//
// Only the pages shipped with the program (the files of its page folder) reach it; on any other
// page, and outside the program, the three calls do nothing. What the program does with each
// notification depends on the screen and the panel; most are ignored.
//
// The calls travel as a DOM event to the program's own relay in the panel, which is the only
// script that holds the program's channel.
(function () {
    'use strict';
    function send(kind, args) {
        document.dispatchEvent(new CustomEvent('plektaro:notice', {
            detail: JSON.stringify({ kind: kind, args: args })
        }));
    }

    window.plektaro = Object.freeze({
        dataNotice: function (name, value) {
            send('dataNotice', [String(name), value === undefined ? null : value]);
        },
        noticeOne: function () { send('noticeOne', []); },
        noticeTwo: function () { send('noticeTwo', []); }
    });
})();
