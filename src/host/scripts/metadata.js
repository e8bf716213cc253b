// The labels of the window and web view that hold this document.
(function () {
  "use strict";
  Object.defineProperty(window.__SHELL_INTERNALS__, "metadata", {
    value: {
      currentWindow: { label: __TEMPLATE_window_label__ },
      currentWebview: { label: __TEMPLATE_webview_label__ },
    },
  });
})();
