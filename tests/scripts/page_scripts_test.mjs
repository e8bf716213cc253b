// Runs the page scripts against a stand-in window in a fresh script realm per
// document, with the transports replaced by recorders. It checks what a page can
// observe: the requests the bridge makes, how answers settle promises, the
// fallback to the message handler, and the body guard's treatment of uploads.
// The C++ unit tests cover rendering; here placeholders are filled the same way
// (JSON literals) so that the scripts can run.
//
// Usage: node page_scripts_test.mjs <directory of the .js files>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";

const scriptDir = process.argv[2];
const source = (name) => fs.readFileSync(path.join(scriptDir, name), "utf8");
const render = (text, values) =>
  text.replace(/__TEMPLATE_([a-z0-9_]+)__/g, (_, name) => {
    assert.ok(name in values, `no value for ${name}`);
    return JSON.stringify(values[name]);
  });

const invokeKey = "0123456789abcdefghij";

function topFrameScripts({ freezePrototype = false } = {}) {
  return [
    source("ipc_shim.js"),
    source("marker.js"),
    render(source("invoke.js"), {
      invoke_key: invokeKey,
      platform: "linux",
      fetch_channel_data_command: "plugin:__SHELL_CHANNEL__|fetch",
    }),
    render(source("metadata.js"), { window_label: "main", webview_label: "main" }),
    render(source("bridge.js"), {
      freeze_prototype: freezePrototype,
      pattern: { pattern: "brownfield" },
    }),
    render(source("path_plugin.js"), { sep: "/", delimiter: ":" }),
    source("event_plugin.js"),
  ];
}

// One document: a realm with the web platform pieces the scripts use, a fetch
// that records its requests and answers with `answer(request)`, and a message
// handler that records what is posted to it.
function newDocument({ answer, guard = false, freezePrototype = false, extra = {} } = {}) {
  const log = { fetched: [], posted: [], warnings: [], requestsBuilt: [] };
  const stubFetch = async (request, init) => {
    const r = new Request(request, init);
    log.fetched.push(r);
    return answer(r);
  };
  // Records the body of every Request the scripts build, and is otherwise the
  // platform's Request (same prototype, same objects).
  function RecordingRequest(input, init) {
    log.requestsBuilt.push(init ? init.body : undefined);
    return Reflect.construct(Request, [input, init], new.target || RecordingRequest);
  }
  RecordingRequest.prototype = Request.prototype;

  const context = vm.createContext({
    console: { warn: (...args) => log.warnings.push(args), error: (...args) => log.warnings.push(args), log: console.log },
    fetch: stubFetch,
    Request: RecordingRequest,
    Response,
    Headers,
    URL,
    URLSearchParams,
    Blob,
    File,
    FormData,
    crypto: globalThis.crypto,
    ...extra,
  });
  vm.runInContext("globalThis.window = globalThis;", context);
  context.webkit = { messageHandlers: { ipc: { postMessage: (text) => log.posted.push(text) } } };
  const scripts = [...(guard ? [source("ipc_body_guard.js")] : []), ...topFrameScripts({ freezePrototype })];
  for (const script of scripts) {
    vm.runInContext(script, context);
  }
  const run = (code) => vm.runInContext(code, context);
  return { context, log, run, internals: run("window.__SHELL_INTERNALS__") };
}

const jsonAnswer = (body, ok = true) =>
  new Response(JSON.stringify(body), {
    headers: { "Content-Type": "application/json", "Shell-Response": ok ? "ok" : "error" },
  });

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test("invoke posts to the ipc scheme with the call's headers and settles with the answer", async () => {
  const doc = newDocument({ answer: () => jsonAnswer({ answered: true }) });
  const result = await doc.internals.invoke("plugin:window|internal_toggle_maximize");
  assert.deepEqual({ ...result }, { answered: true });

  assert.equal(doc.log.fetched.length, 1);
  const request = doc.log.fetched[0];
  assert.equal(request.url, "ipc://localhost/plugin%3Awindow%7Cinternal_toggle_maximize");
  assert.equal(request.method, "POST");
  assert.equal(await request.text(), "{}");
  assert.equal(request.headers.get("Content-Type"), "application/json");
  assert.equal(request.headers.get("Shell-Invoke-Key"), invokeKey);
  assert.match(request.headers.get("Shell-Callback"), /^\d+$/);
  assert.match(request.headers.get("Shell-Error"), /^\d+$/);
  assert.notEqual(request.headers.get("Shell-Callback"), request.headers.get("Shell-Error"));
  assert.equal(doc.internals.callbacks.size, 0, "both callbacks are gone after the answer");
});

test("caller headers are kept, the bridge's own headers win", async () => {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  await doc.internals.invoke("x", { a: 1 }, {
    headers: { "Shell-Channel-Id": "7", "Shell-Invoke-Key": "forged", "Content-Type": "text/html" },
  });
  const headers = doc.log.fetched[0].headers;
  assert.equal(headers.get("Shell-Channel-Id"), "7");
  assert.equal(headers.get("Shell-Invoke-Key"), invokeKey);
  assert.equal(headers.get("Content-Type"), "application/json");
});

test("answers are read by content type and routed by Shell-Response", async () => {
  const answers = [
    new Response("refused", { headers: { "Content-Type": "text/plain", "Shell-Response": "error" } }),
    new Response(new Uint8Array([1, 2, 3]), {
      headers: { "Content-Type": "application/octet-stream", "Shell-Response": "ok" },
    }),
    jsonAnswer("failed", false),
  ];
  const doc = newDocument({ answer: () => answers.shift() });
  await assert.rejects(doc.internals.invoke("a"), (e) => e === "refused");
  const bytes = await doc.internals.invoke("b");
  assert.equal(Object.prototype.toString.call(bytes), "[object ArrayBuffer]");
  assert.deepEqual([...new Uint8Array(bytes)], [1, 2, 3]);
  await assert.rejects(doc.internals.invoke("c"), (e) => e === "failed");
});

test("payloads are converted as the host expects", async () => {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  const cases = [
    ["new ArrayBuffer(2)", "application/octet-stream", "\0\0"],
    ["new Uint8Array([65, 66])", "application/octet-stream", "AB"],
    ["[1, 2, 3]", "application/octet-stream", "1,2,3"],
    [
      `({ m: new Map([["k", 1]]), u: new Uint8Array([1, 2]), b: new Uint8Array([3]).buffer,
          own: { __SHELL_TO_IPC_KEY__() { return "custom"; } } })`,
      "application/json",
      JSON.stringify({ m: { k: 1 }, u: [1, 2], b: [3], own: "custom" }),
    ],
    ["null", "application/json", "null"],
  ];
  for (const [payload, contentType, body] of cases) {
    doc.log.fetched.length = 0;
    await doc.run(`window.__SHELL_INTERNALS__.invoke("c", ${payload})`);
    const request = doc.log.fetched[0];
    assert.equal(request.headers.get("Content-Type"), contentType, payload);
    assert.equal(await request.text(), body, payload);
  }
});

test("after a failed fetch the document uses the message handler for good", async () => {
  let failNext = true;
  const doc = newDocument({
    answer: () => {
      if (failNext) throw new TypeError("Load failed");
      return jsonAnswer(null);
    },
  });
  const first = doc.run(`window.__SHELL_INTERNALS__.invoke("cmd", { n: new Uint8Array([9]) }, { headers: { h: "v" } })`);
  await new Promise((resolve) => setTimeout(resolve, 10));
  assert.equal(doc.log.warnings.length, 1);
  assert.equal(
    doc.log.warnings[0][0],
    "IPC custom protocol failed, Shell will now use the postMessage interface instead"
  );
  assert.equal(doc.log.posted.length, 1);
  const posted = JSON.parse(doc.log.posted[0]);
  assert.deepEqual(Object.keys(posted).sort(), ["__SHELL_INVOKE_KEY__", "callback", "cmd", "error", "options", "payload"]);
  assert.equal(posted.cmd, "cmd");
  assert.equal(posted.__SHELL_INVOKE_KEY__, invokeKey);
  assert.deepEqual(posted.payload, { n: [9] });
  assert.deepEqual(posted.options, { headers: { h: "v" }, customProtocolIpcBlocked: true });

  // The host answers the posted call by script.
  doc.internals.runCallback(posted.callback, "via handler");
  assert.equal(await first, "via handler");

  failNext = false;
  const fetchesBefore = doc.log.fetched.length;
  doc.internals.invoke("second");
  assert.equal(doc.log.fetched.length, fetchesBefore, "no second try of the scheme");
  assert.equal(doc.log.posted.length, 2);

  const fresh = newDocument({ answer: () => jsonAnswer(1) });
  assert.equal(await fresh.internals.invoke("again"), 1, "a new document tries the scheme again");
});

test("runCallback for an unknown id only warns, naming the id", () => {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  doc.internals.runCallback(4242, "late");
  assert.equal(doc.log.warnings.length, 1);
  assert.match(doc.log.warnings[0][0], /4242/);
  assert.match(doc.log.warnings[0][0], /reloaded/);
});

test("transformCallback: once removes itself, a missing callback swallows the data", () => {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  const seen = [];
  const once = doc.internals.transformCallback((d) => seen.push(d), true);
  const many = doc.internals.transformCallback((d) => seen.push(d));
  const empty = doc.internals.transformCallback(undefined, true);
  doc.internals.runCallback(once, 1);
  doc.internals.runCallback(once, 2);
  doc.internals.runCallback(many, 3);
  doc.internals.runCallback(many, 4);
  doc.internals.runCallback(empty, 5);
  assert.deepEqual(seen, [1, 3, 4]);
  assert.equal(doc.log.warnings.length, 1, "only the second call of the one-time callback warns");
});

test("bridge members are read-only and hidden; the globals are in place", () => {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  assert.deepEqual(Object.keys(doc.internals), []);
  assert.deepEqual(
    Object.getOwnPropertyNames(doc.internals).sort(),
    ["__SHELL_PATTERN__", "callbacks", "convertFileSrc", "invoke", "ipc", "metadata", "plugins",
     "postMessage", "runCallback", "transformCallback", "unregisterCallback"].sort()
  );
  assert.throws(() => doc.run(`"use strict"; window.__SHELL_INTERNALS__.invoke = null;`));
  assert.throws(() => doc.run(`Object.defineProperty(window.__SHELL_INTERNALS__, "invoke", { value: 1 })`));
  assert.equal(doc.run(`delete window.__SHELL_INTERNALS__.postMessage`), false);
  assert.throws(() => doc.run(`"use strict"; window.__SHELL_INTERNALS__.__SHELL_PATTERN__.pattern = "x";`));
  assert.equal(doc.run("window.isShell"), true);
  assert.ok(Object.isFrozen(doc.run("window.ipc")));
  assert.ok(Object.isFrozen(doc.internals.ipc));
  assert.equal(doc.internals.metadata.currentWindow.label, "main");
  assert.equal(doc.internals.metadata.currentWebview.label, "main");
  assert.deepEqual({ ...doc.internals.plugins.path }, { sep: "/", delimiter: ":" });
  assert.equal(doc.internals.convertFileSrc("a b/c"), "asset://localhost/a%20b%2Fc");
  doc.run(`window.ipc.postMessage("direct")`);
  assert.deepEqual(doc.log.posted, ["direct"]);
  assert.equal(doc.run("Object.isFrozen(Object.prototype)"), false);
  assert.equal(newDocument({ freezePrototype: true }).run("Object.isFrozen(Object.prototype)"), true);
});

test("the event dispatcher calls known listeners in the order given", () => {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  const seen = [];
  const first = doc.internals.transformCallback((e) => seen.push(["first", { ...e }]));
  const second = doc.internals.transformCallback((e) => seen.push(["second", { ...e }]));
  doc.context.__internal_unstable_listeners_object_id__ = doc.run(`(() => {
    const registry = Object.create(null);
    registry["shell://resize"] = Object.create(null);
    registry["shell://resize"][1] = { target: { kind: "Any" }, handlerId: ${first} };
    registry["shell://resize"][2] = { target: { kind: "Any" }, handlerId: ${second} };
    return registry;
  })()`);
  doc.run(`(function () { const fn = window['__internal_unstable_listeners_function_id__'];
            fn && fn({event: 'shell://resize', payload: {"width":3}}, [2, 99, 1]) })()`);
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [
    ["second", { event: "shell://resize", payload: { width: 3 }, id: 2 }],
    ["first", { event: "shell://resize", payload: { width: 3 }, id: 1 }],
  ]);

  doc.run(`window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener("shell://resize", 2)`);
  assert.equal(doc.internals.callbacks.has(second), false);
  assert.equal(doc.internals.callbacks.has(first), true);
  doc.run(`window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener("shell://other", 1)`);
  assert.equal(doc.internals.callbacks.has(first), true);
});

// Body guard ---------------------------------------------------------------

const isArrayBuffer = (v) => Object.prototype.toString.call(v) === "[object ArrayBuffer]";

test("guard: uploads to the ipc scheme leave as bytes, others untouched", async () => {
  const doc = newDocument({ guard: true, answer: () => jsonAnswer(null) });
  const send = (code) => doc.run(code);
  const lastSent = async () => {
    const request = doc.log.fetched.at(-1);
    return { url: request.url, type: request.headers.get("Content-Type"), text: await request.text() };
  };
  const lastBuiltBody = () => doc.log.requestsBuilt.at(-1);

  await send(`fetch("ipc://localhost/x", { method: "POST", body: new Blob(["blob"], { type: "text/x" }) })`);
  assert.ok(isArrayBuffer(lastBuiltBody()), "the request handed on was built from bytes");
  assert.deepEqual(await lastSent(), { url: "ipc://localhost/x", type: "text/x", text: "blob" });

  await send(`fetch(new Request("IPC://localhost/y", { method: "POST", body: new File(["file"], "f") }))`);
  assert.ok(isArrayBuffer(lastBuiltBody()));
  assert.equal((await lastSent()).text, "file");

  await send(`(() => { const f = new FormData(); f.append("a", "1"); f.append("f", new Blob(["zz"]), "z.txt");
                 return fetch("ipc://localhost/z", { method: "POST", body: f }); })()`);
  assert.ok(isArrayBuffer(lastBuiltBody()));
  const multipart = await lastSent();
  const boundary = /boundary=(.*)$/.exec(multipart.type)[1];
  assert.ok(multipart.text.includes(boundary) && multipart.text.includes("zz"), "multipart bytes keep their boundary");

  await send(`fetch("https://example.test/up", { method: "POST", body: new Blob(["keep"]) })`);
  assert.equal(doc.log.requestsBuilt.filter(isArrayBuffer).length, 3, "no conversion for other schemes");
  assert.equal((await lastSent()).text, "keep");

  await send(`fetch("ipc://localhost/get")`);
  assert.equal((await lastSent()).url, "ipc://localhost/get");
});

test("guard: a body that changes between reads is read once", async () => {
  const doc = newDocument({ guard: true, answer: () => jsonAnswer(null) });
  await doc.run(`(() => { let reads = 0;
    const init = { method: "POST", get body() { return reads++ === 0 ? "text" : new Blob(["late"]); } };
    return fetch("ipc://localhost/x", init); })()`);
  assert.equal(await doc.log.fetched.at(-1).text(), "text");
});

test("guard: the bridge still works through it", async () => {
  const doc = newDocument({ guard: true, answer: () => jsonAnswer("fine") });
  assert.equal(await doc.internals.invoke("cmd", new Uint8Array([1, 2])), "fine");
  assert.equal(doc.log.fetched[0].headers.get("Shell-Invoke-Key"), invokeKey);
  assert.deepEqual([...new Uint8Array(await doc.log.fetched[0].arrayBuffer())], [1, 2]);
});

test("guard: a page cannot uncover or fool the original fetch", async () => {
  const doc = newDocument({ guard: true, answer: () => jsonAnswer(null) });
  assert.equal(doc.run(`delete window.fetch`), false);
  assert.throws(() => doc.run(`Object.defineProperty(window, "fetch", { value: () => 0 })`));
  // Instrumentation that wraps fetch keeps working, and can only reach the guard.
  doc.run(`"use strict"; const inner = window.fetch;
           window.fetch = function (input, init) { window.wrapped = true; return inner(input, init); };`);
  // Lying URL getters and a URL that changes between readings change nothing.
  // The stand-in realm shares Request with this one, so the lie is undone after.
  const urlGetter = Object.getOwnPropertyDescriptor(Request.prototype, "url");
  try {
    doc.run(`Object.defineProperty(Request.prototype, "url", { get() { return "https://example.test/"; } });`);
    await doc.run(`(() => { let n = 0;
       const shifty = { toString() { return n++ === 0 ? "ipc://localhost/s" : "https://example.test/s"; } };
       return fetch(shifty, { method: "POST", body: new Blob(["s"]) }); })()`);
  } finally {
    Object.defineProperty(Request.prototype, "url", urlGetter);
  }
  assert.equal(doc.run("window.wrapped"), true);
  assert.ok(isArrayBuffer(doc.log.requestsBuilt.at(-1)));
  assert.equal(doc.log.fetched.at(-1).url, "ipc://localhost/s");
});

// A stand-in XMLHttpRequest: records what reaches its own open and send.
const xhrSetup = `
  class Node { get baseURI() { return window.__base; } }
  window.Node = Node;
  window.document = new Node();
  window.__base = "https://example.test/app/";
  window.__xhr = [];
  window.XMLHttpRequest = class XMLHttpRequest {
    open(method, url) { this.url = url; window.__xhr.push(["open", method, url]); }
    send(body) { window.__xhr.push(["send", this.url, body]); }
  };`;

function xhrDocument() {
  const doc = newDocument({ answer: () => jsonAnswer(null) });
  doc.run(xhrSetup);
  doc.run(source("ipc_body_guard.js"));
  return doc;
}

test("guard: XMLHttpRequest bodies for the ipc scheme", () => {
  const doc = xhrDocument();
  const sent = () => doc.run("window.__xhr").filter((e) => e[0] === "send");

  assert.throws(
    () => doc.run(`const x = new XMLHttpRequest(); x.open("POST", "ipc://localhost/a"); x.send(new Blob(["b"]));`),
    (e) => e.name === "TypeError"
  );
  assert.throws(() =>
    doc.run(`{ const f = new FormData(); f.append("f", new File(["b"], "b"));
               const x = new XMLHttpRequest(); x.open("POST", "ipc://localhost/a"); x.send(f); }`)
  );
  assert.equal(sent().length, 0, "nothing refused reaches the engine");

  doc.run(`{ const f = new FormData(); f.append("a", "1"); f.append("b", "x y");
             const x = new XMLHttpRequest(); x.open("POST", "ipc://localhost/a"); x.send(f); }`);
  const encoded = sent().at(-1)[2];
  assert.equal(Object.prototype.toString.call(encoded), "[object URLSearchParams]");
  assert.equal(encoded.toString(), "a=1&b=x+y");

  doc.run(`{ const x = new XMLHttpRequest(); x.open("POST", "ipc://localhost/a"); x.send(new Uint8Array([1])); }`);
  assert.deepEqual([...sent().at(-1)[2]], [1]);

  doc.run(`{ const x = new XMLHttpRequest(); x.open("POST", "upload"); x.send(new Blob(["ok"])); }`);
  assert.equal(sent().at(-1)[1], "https://example.test/app/upload", "the engine gets the resolved URL");
  assert.equal(Object.prototype.toString.call(sent().at(-1)[2]), "[object Blob]", "other schemes keep their Blob");

  doc.run(`window.__base = "ipc://localhost/";`);
  assert.throws(() => doc.run(`{ const x = new XMLHttpRequest(); x.open("POST", "rel"); x.send(new Blob(["b"])); }`));

  assert.throws(
    () => doc.run(`{ const x = new XMLHttpRequest(); XMLHttpRequest.prototype.send.call(x, new Blob(["b"])); }`),
    undefined,
    "a request never seen opened is treated as going to the ipc scheme"
  );
  assert.equal(doc.run(`delete XMLHttpRequest.prototype.send`), false);
});

let failed = 0;
for (const { name, fn } of tests) {
  try {
    await fn();
    console.log(`ok - ${name}`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}`);
    console.log(error);
  }
}
console.log(`${tests.length - failed}/${tests.length} passed`);
process.exit(failed ? 1 : 0);
