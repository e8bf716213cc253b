// Keeps request bodies that the engine cannot hand over safely away from the
// ipc scheme. The engine crashes the UI process when the host reads the body of
// a custom-scheme request that holds a Blob (directly, as a File, or inside a
// FormData), so any frame could end the program with a single upload. This
// script runs at document start in every frame, before any page script, and
// turns such bodies into plain bytes, or refuses them, before they leave.
//
// Why it holds:
// - The original `fetch`, `Request`, `XMLHttpRequest.prototype.open/send` and
//   the helpers used to inspect bodies are captured here before the page runs,
//   and only this closure keeps them. A page can replace or wrap the guarded
//   functions (monitoring libraries do; assigning stays allowed so they keep
//   working), but whatever it installs can only reach the guarded versions. The
//   properties cannot be deleted or redefined, so no unguarded copy further up
//   the prototype chain can be uncovered.
// - Every decision is taken on values this script has produced itself: the
//   URL is resolved once and the resolved text is what the engine receives; a
//   fetch is turned into a Request once, so a page's getters cannot answer
//   differently the second time; what is finally sent to the scheme is either
//   an ArrayBuffer checked by its brand or a body this script built.
// - Brand checks through captured getters recognise Blobs and FormData from
//   any frame and cannot be fooled by objects that only claim to be one.
//
// What stays open:
// - Form submissions and other navigations whose target is the ipc scheme
//   carry their body outside any script; the host's navigation policy must
//   refuse every navigation to the ipc scheme, which pages never need.
// - An XMLHttpRequest opened through another frame's `open` and then sent
//   through this frame's `send` is judged by the URL this frame last saw for
//   it; a request this frame never saw opened is treated as going to the ipc
//   scheme, but one that this frame saw opened elsewhere and that was re-opened
//   to the ipc scheme through another frame is not caught.
// - Realms this script does not run in (workers, and anything the engine may
//   add later) are not covered; dedicated workers and beacons did not reach
//   custom schemes when last checked.
(function () {
  "use strict";

  const guardedScheme = "ipc:";

  const apply = Reflect.apply;
  const assign = Object.assign;
  const isView = ArrayBuffer.isView;
  const NativePromise = Promise;
  const promiseReject = (reason) => apply(NativePromise.reject, NativePromise, [reason]);
  const defineProperty = Object.defineProperty;
  const getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
  const getPrototypeOf = Object.getPrototypeOf;
  const hasOwn = Object.prototype.hasOwnProperty;
  const NativeWeakMap = WeakMap;
  const weakMapGet = WeakMap.prototype.get;
  const weakMapSet = WeakMap.prototype.set;
  const weakMapDelete = WeakMap.prototype.delete;
  const NativeURL = URL;
  const urlHref = getOwnPropertyDescriptor(URL.prototype, "href").get;
  const urlProtocol = getOwnPropertyDescriptor(URL.prototype, "protocol").get;
  const NativeTypeError = TypeError;
  const arrayBufferByteLength = getOwnPropertyDescriptor(ArrayBuffer.prototype, "byteLength").get;
  const blobSize = typeof Blob === "function" ? getOwnPropertyDescriptor(Blob.prototype, "size").get : null;
  const formDataEntries = typeof FormData === "function" ? FormData.prototype.entries : null;
  const NativeURLSearchParams = URLSearchParams;
  const searchParamsAppend = URLSearchParams.prototype.append;

  function hasBrand(getterOrMethod, value) {
    if (getterOrMethod === null || value === null || typeof value !== "object") {
      return false;
    }
    try {
      apply(getterOrMethod, value, []);
      return true;
    } catch (e) {
      return false;
    }
  }

  function isGuardedUrl(href) {
    return apply(urlProtocol, new NativeURL(href), []) === guardedScheme;
  }

  function refusal() {
    return new NativeTypeError(
      "Blob, File and FormData bodies with files cannot be sent to the ipc scheme"
    );
  }

  // Installs `guarded` in place of `name` on `target` and on every object of its
  // prototype chain that has its own property of that name. Assignment stays
  // possible, as for the original, but the property can no longer be deleted or
  // redefined.
  function install(target, name, guarded) {
    let current = guarded;
    const get = function () {
      return current;
    };
    // Only the objects this installs on have the property as their own, so
    // assignment through any other object (an XMLHttpRequest instance, say)
    // creates an own property there, as it would for the original.
    const set = function (value) {
      if (apply(hasOwn, this, [name])) {
        current = value;
      } else {
        defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true });
      }
    };
    for (let object = target; object !== null; object = getPrototypeOf(object)) {
      if (apply(hasOwn, object, [name])) {
        const enumerable = getOwnPropertyDescriptor(object, name).enumerable;
        defineProperty(object, name, { configurable: false, enumerable, get, set });
      }
    }
  }

  // fetch ------------------------------------------------------------------
  if (typeof fetch === "function" && typeof Request === "function") {
    const nativeFetch = fetch;
    const NativeRequest = Request;
    const requestUrl = getOwnPropertyDescriptor(Request.prototype, "url").get;
    const requestMethod = getOwnPropertyDescriptor(Request.prototype, "method").get;
    const requestClone = Request.prototype.clone;
    const requestArrayBuffer = Request.prototype.arrayBuffer;
    const globalObject = window;

    // A request to the ipc scheme is sent with its body read into bytes here,
    // whatever the body was; the headers (and a multipart boundary among them)
    // stay as the page's request had them.
    const copyingFetch = async function (input, init) {
      const request = new NativeRequest(input, init);
      if (!isGuardedUrl(apply(requestUrl, request, []))) {
        return apply(nativeFetch, globalObject, [request]);
      }
      const method = apply(requestMethod, request, []);
      if (method === "GET" || method === "HEAD") {
        return apply(nativeFetch, globalObject, [request]);
      }
      let bytes;
      try {
        bytes = await apply(requestArrayBuffer, apply(requestClone, request, []), []);
      } catch (e) {
        throw refusal();
      }
      if (!hasBrand(arrayBufferByteLength, bytes)) {
        throw refusal();
      }
      const replacement = { __proto__: null, body: bytes };
      return apply(nativeFetch, globalObject, [new NativeRequest(request, replacement)]);
    };
    // Not async itself, so that the common case costs no extra promise.
    const guardedFetch = function fetch(input, init) {
      // Text and byte bodies are safe whatever the target: send them without
      // the copy. The body and the other members are read once, into an
      // object of our own, so a getter cannot swap in a Blob afterwards.
      if (typeof input === "string" && init !== null && typeof init === "object") {
        let fields;
        try {
          fields = assign({ __proto__: null }, init);
        } catch (e) {
          return promiseReject(e);
        }
        const body = fields.body;
        if (typeof body === "string" || hasBrand(arrayBufferByteLength, body) || isView(body)) {
          return apply(nativeFetch, globalObject, [input, fields]);
        }
      }
      return copyingFetch(input, init);
    };
    install(window, "fetch", guardedFetch);
  }

  // XMLHttpRequest ---------------------------------------------------------
  if (typeof XMLHttpRequest === "function") {
    const proto = XMLHttpRequest.prototype;
    const nativeOpen = proto.open;
    const nativeSend = proto.send;
    const documentBase = getOwnPropertyDescriptor(Node.prototype, "baseURI").get;
    const currentDocument = document;
    // The URL each request was last opened with, as resolved by this frame.
    const openedUrls = new NativeWeakMap();

    const guardedOpen = function open(method, url) {
      const args = [];
      for (let i = 0; i < arguments.length; i++) {
        args[i] = arguments[i];
      }
      let resolved = null;
      if (arguments.length >= 2) {
        // Stringify once and hand the engine the resolved text, so that the
        // engine and this check see the same URL.
        const text = `${url}`;
        try {
          resolved = apply(urlHref, new NativeURL(text, apply(documentBase, currentDocument, [])), []);
          args[1] = resolved;
        } catch (e) {
          args[1] = text;
        }
      }
      apply(weakMapDelete, openedUrls, [this]);
      const result = apply(nativeOpen, this, args);
      if (resolved !== null) {
        apply(weakMapSet, openedUrls, [this, resolved]);
      }
      return result;
    };

    // XMLHttpRequest's send cannot wait for a Blob to be read, so Blobs and
    // FormData with files are refused for the ipc scheme; FormData holding only
    // strings is sent URL-encoded, which needs no Blob machinery.
    const guardedSend = function send(body) {
      const opened = apply(weakMapGet, openedUrls, [this]);
      const toScheme = opened === undefined || isGuardedUrl(opened);
      if (!toScheme || body === undefined || body === null) {
        return apply(nativeSend, this, arguments);
      }
      if (hasBrand(blobSize, body)) {
        throw refusal();
      }
      if (hasBrand(formDataEntries, body)) {
        const encoded = new NativeURLSearchParams();
        const iterator = apply(formDataEntries, body, []);
        for (let step = iterator.next(); !step.done; step = iterator.next()) {
          const name = step.value[0];
          const value = step.value[1];
          if (typeof value !== "string") {
            throw refusal();
          }
          apply(searchParamsAppend, encoded, [`${name}`, value]);
        }
        return apply(nativeSend, this, [encoded]);
      }
      return apply(nativeSend, this, [body]);
    };

    install(proto, "open", guardedOpen);
    install(proto, "send", guardedSend);
  }
})();
