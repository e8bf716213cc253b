// The page's side of both transports: converts a call's payload and sends the
// call over the ipc scheme, or over the script message handler once the scheme
// has failed in this document.
(function () {
  "use strict";

  // The invoke key proves to the host that a request comes from the scripts it
  // injected; it stays inside this function and is only ever put into requests.
  const invokeKey = __TEMPLATE_invoke_key__;
  // The engine of this platform hands custom-scheme requests over with their
  // bodies, so the scheme is the transport to try first here.
  const platform = __TEMPLATE_platform__;
  // The host's channel delivery scripts fetch parked data through `invoke` like
  // any other call, so nothing below has to single this command out.
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;

  const schemeFailureText =
    "IPC custom protocol failed, Shell will now use the postMessage interface instead";

  // Pages that must control how their own objects travel to the host give them
  // a method under this name; its result is sent instead.
  const toIpcKey = "__SHELL_TO_IPC_KEY__";

  function jsonReplacer(key, value) {
    if (value !== null && typeof value === "object" && typeof value[toIpcKey] === "function") {
      return value[toIpcKey]();
    }
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    return value;
  }

  // Binary values and arrays travel as the request body itself; the fetch API
  // sends an array as its text form. Everything else travels as JSON text.
  function processIpcMessage(message) {
    if (message instanceof ArrayBuffer || ArrayBuffer.isView(message) || Array.isArray(message)) {
      return { contentType: "application/octet-stream", data: message };
    }
    return { contentType: "application/json", data: JSON.stringify(message, jsonReplacer) };
  }

  function readBody(response) {
    const contentType = (response.headers.get("Content-Type") || "").split(",")[0];
    switch (contentType) {
      case "application/json":
        return response.json();
      case "text/plain":
        return response.text();
      default:
        return response.arrayBuffer();
    }
  }

  // Set after the first failure of the scheme transport; a new document starts
  // with the scheme again because this script runs again.
  let customProtocolIpcFailed = platform !== "linux";

  function sendOverScheme(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = processIpcMessage(payload);
    const headers = new Headers((options && options.headers) || {});
    headers.set("Content-Type", contentType);
    headers.set("Shell-Callback", String(callback));
    headers.set("Shell-Error", String(error));
    headers.set("Shell-Invoke-Key", invokeKey);
    const internals = window.__SHELL_INTERNALS__;
    fetch(internals.convertFileSrc(cmd, "ipc"), { method: "POST", body: data, headers })
      .then((response) => {
        const callbackId = response.headers.get("Shell-Response") === "ok" ? callback : error;
        return readBody(response).then((body) => ({ callbackId, body }));
      })
      .then(
        ({ callbackId, body }) => internals.runCallback(callbackId, body),
        (failure) => {
          console.warn(schemeFailureText, failure);
          customProtocolIpcFailed = true;
          sendIpcMessage(message);
        }
      );
  }

  function sendOverMessageHandler(message) {
    const { cmd, callback, error, payload, options } = message;
    const record = {
      cmd,
      callback,
      error,
      options: Object.assign({}, options, { customProtocolIpcBlocked: customProtocolIpcFailed }),
      payload,
      __SHELL_INVOKE_KEY__: invokeKey,
    };
    window.ipc.postMessage(processIpcMessage(record).data);
  }

  function sendIpcMessage(message) {
    if (customProtocolIpcFailed) {
      sendOverMessageHandler(message);
    } else {
      sendOverScheme(message);
    }
  }

  Object.defineProperty(window.__SHELL_INTERNALS__, "postMessage", { value: sendIpcMessage });
})();
