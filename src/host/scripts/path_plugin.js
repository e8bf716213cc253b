// The path plugin's page data: the separators of paths on this platform.
(function () {
  "use strict";
  Object.defineProperty(window.__SHELL_INTERNALS__.plugins, "path", {
    value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ },
  });
})();
