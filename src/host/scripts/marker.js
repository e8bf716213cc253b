// Marks the document as shown by the host and creates the bridge object that
// the following scripts fill in. Members are defined with a value only, so the
// page can neither change nor redefine them.
(function () {
  "use strict";
  Object.defineProperty(window, "isShell", { value: true });
  if (!Object.prototype.hasOwnProperty.call(window, "__SHELL_INTERNALS__")) {
    const internals = {};
    Object.defineProperty(internals, "plugins", { value: {} });
    Object.defineProperty(window, "__SHELL_INTERNALS__", { value: internals });
  }
})();
