// The event plugin's page side. Unlistening removes the host's record of a
// listener; this removes the page callback that the listener would have called,
// so that an event already on its way finds nothing to run.
(function () {
  "use strict";
  function unregisterListener(event, eventId) {
    const registry = window.__internal_unstable_listeners_object_id__;
    const listeners = registry ? registry[event] : undefined;
    if (!listeners) {
      return;
    }
    const listener = listeners[eventId];
    if (listener) {
      window.__SHELL_INTERNALS__.unregisterCallback(listener.handlerId);
    }
  }
  const internals = {};
  Object.defineProperty(internals, "unregisterListener", { value: unregisterListener });
  Object.defineProperty(window, "__SHELL_EVENT_PLUGIN_INTERNALS__", { value: internals });
})();
