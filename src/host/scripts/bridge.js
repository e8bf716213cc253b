// The bridge proper, as one script so that its parts run in a fixed order:
// the optional prototype freeze, the message pattern, the routing of calls to
// the transport, the core operations and the event dispatcher.
(function () {
  "use strict";

  const internals = window.__SHELL_INTERNALS__;

  // Freezing the prototype first keeps page scripts from planting properties
  // that the bridge's own objects would inherit.
  if (__TEMPLATE_freeze_prototype__) {
    Object.freeze(Object.prototype);
  }

  // Message pattern.
  function deepFreeze(value) {
    if (value !== null && typeof value === "object") {
      for (const key of Object.getOwnPropertyNames(value)) {
        deepFreeze(value[key]);
      }
      Object.freeze(value);
    }
    return value;
  }
  Object.defineProperty(internals, "__SHELL_PATTERN__", {
    value: deepFreeze(__TEMPLATE_pattern__),
  });

  // Routing: every call goes through `ipc`, which hands it to the transport.
  Object.defineProperty(internals, "ipc", {
    value: Object.freeze(function ipc(message) {
      internals.postMessage(message);
    }),
  });

  // Core.
  const callbacks = new Map();

  function randomId() {
    return window.crypto.getRandomValues(new Uint32Array(1))[0];
  }

  function convertFileSrc(filePath, protocol = "asset") {
    return protocol + "://localhost/" + encodeURIComponent(filePath);
  }

  function transformCallback(callback, once = false) {
    let id = randomId();
    while (callbacks.has(id)) {
      id = randomId();
    }
    callbacks.set(id, (data) => {
      if (once) {
        callbacks.delete(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `[Shell] Couldn't find callback id ${id}. This might happen when the page is reloaded ` +
          "while the host is running an asynchronous operation."
      );
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      try {
        internals.ipc({ cmd, callback, error, payload, options });
      } catch (failure) {
        // A call that cannot even be sent (for example because of an invalid
        // header name) gets no answer, so its callbacks must not stay behind.
        unregisterCallback(callback);
        unregisterCallback(error);
        throw failure;
      }
    });
  }

  Object.defineProperty(internals, "convertFileSrc", { value: convertFileSrc });
  Object.defineProperty(internals, "transformCallback", { value: transformCallback });
  Object.defineProperty(internals, "unregisterCallback", { value: unregisterCallback });
  Object.defineProperty(internals, "runCallback", { value: runCallback });
  Object.defineProperty(internals, "callbacks", { value: callbacks });
  Object.defineProperty(internals, "invoke", { value: invoke });

  // Event dispatcher: the host names the listeners an event is for; those the
  // page no longer knows (after a reload, say) are skipped. Each handler gets an
  // event object of its own, so one handler cannot see or change another's id.
  function dispatchEvent(eventData, ids) {
    const registry = window.__internal_unstable_listeners_object_id__;
    const listeners = registry ? registry[eventData.event] : undefined;
    if (!listeners) {
      return;
    }
    for (const id of ids) {
      const listener = listeners[id];
      if (listener) {
        runCallback(listener.handlerId, { event: eventData.event, payload: eventData.payload, id });
      }
    }
  }
  Object.defineProperty(window, "__internal_unstable_listeners_function_id__", {
    value: dispatchEvent,
  });
})();
