#!/usr/bin/env python3
"""Drives the real program with the stock WebKitWebDriver, end to end.

The program under test is a build whose service origin is a loopback address;
this script serves that origin itself. Exits non-zero on any failure.
"""
import argparse
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

PAGE = b"<!doctype html><html><head><title>Driven service</title></head><body><p id='p'>hello</p></body></html>"


class ServicePage(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(method, url, body=None, timeout=60):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(url, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=timeout) as response:
        return json.loads(response.read() or b"null")


def wait_for_driver(base, deadline):
    # Readiness wait: the driver answers /status once it listens.
    while time.monotonic() < deadline:
        try:
            return request("GET", base + "/status", timeout=2)
        except (urllib.error.URLError, ConnectionError, OSError):
            time.sleep(0.05)
    raise TimeoutError("WebKitWebDriver did not start")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--service-port", type=int, required=True)
    args = parser.parse_args()

    driver_path = shutil.which("WebKitWebDriver")
    if not driver_path:
        print("WebKitWebDriver is not installed", file=sys.stderr)
        return 1

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.service_port), ServicePage)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    home = tempfile.mkdtemp(prefix="quilmare-webdriver-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               XDG_CONFIG_HOME=home + "/config", SHELL_WEBVIEW_AUTOMATION="true")
    port = free_port()
    driver = subprocess.Popen([driver_path, "--port=%d" % port], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    base = "http://127.0.0.1:%d" % port
    failures = []
    try:
        wait_for_driver(base, time.monotonic() + 30)
        session = request("POST", base + "/session", {
            "capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": os.path.abspath(args.binary), "args": []}}}})
        session_id = session["value"]["sessionId"]
        url = request("GET", "%s/session/%s/url" % (base, session_id))["value"]
        if url != "http://127.0.0.1:%d/" % args.service_port:
            failures.append("the web view is at %r, not at the service origin" % url)
        title = request("GET", "%s/session/%s/title" % (base, session_id))["value"]
        if title != "Driven service":
            failures.append("title is %r" % title)
        result = request("POST", "%s/session/%s/execute/sync" % (base, session_id),
                         {"script": "return document.getElementById('p').textContent + ' ' + (6 * 7);",
                          "args": []})["value"]
        if result != "hello 42":
            failures.append("script result is %r" % result)
        request("DELETE", "%s/session/%s" % (base, session_id))
    except Exception as error:  # report, then clean up below
        failures.append("%s: %s" % (type(error).__name__, error))
    finally:
        # The driver started the program as its child; end both.
        children = subprocess.run(["pgrep", "-P", str(driver.pid)], capture_output=True,
                                  text=True).stdout.split()
        driver.kill()
        _, driver_err = driver.communicate(timeout=30)
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)
        for child in children:
            try:
                os.kill(int(child), 9)
            except ProcessLookupError:
                pass

    if failures:
        for failure in failures:
            print("FAIL:", failure, file=sys.stderr)
        sys.stderr.write(driver_err.decode(errors="replace")[-2000:])
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
