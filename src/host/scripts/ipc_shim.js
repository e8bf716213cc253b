// The page global `ipc`: the page's end of the host's script message handler,
// used by the bridge once the ipc scheme has failed in this document. The
// handler is looked up on every call so that the shim works whatever the order
// in which the host registered the handler and this script.
(function () {
  "use strict";
  Object.defineProperty(window, "ipc", {
    value: Object.freeze({
      postMessage: function (message) {
        window.webkit.messageHandlers["ipc"].postMessage(message);
      },
    }),
  });
})();
