"""A small DevTools-protocol client for Debian's chromium, on Debian's python3-websocket.

One headless browser per Browser object, with its own profile folder and its own debugging port (the
browser picks a free one and writes it into the profile), so that tests never meet another's browser.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

CHROMIUM = os.environ.get("SINKHOLE_CHROMIUM", "chromium")


class PageError(Exception):
    pass


class Browser:
    def __init__(self, width=540, height=960):
        self.profile = tempfile.mkdtemp(prefix="sinkhole-chromium-")
        args = [CHROMIUM, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--no-default-browser-check", "--autoplay-policy=no-user-gesture-required",
                "--window-size=%d,%d" % (width, height), "--force-device-scale-factor=1", "about:blank"]
        if os.geteuid() == 0:  # chromium's sandbox refuses to run as root
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = self._port()
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json" % port))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.console = []  # (level, text) of every console message and uncaught exception
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")
        # The window's size includes the browser's own parts even when headless: the page's is set.
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)

    def _port(self):
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while time.time() < deadline:
            if os.path.exists(marker):
                with open(marker) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            if self.process.poll() is not None:
                raise PageError("chromium exited with status %d" % self.process.returncode)
            time.sleep(0.1)
        raise PageError("chromium did not open its debugging port")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            shutil.rmtree(self.profile, ignore_errors=True)

    def _note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.console.append(("error", details.get("exception", {}).get("description", details.get("text"))))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.console.append((entry.get("level"), entry.get("text")))

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.socket.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise PageError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._note(message)

    def pump(self, seconds):
        """Reads what the page says for a while (console lines are only seen when read)."""
        self.socket.settimeout(0.05)
        deadline = time.time() + seconds
        try:
            while time.time() < deadline:
                try:
                    self._note(json.loads(self.socket.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.socket.settimeout(60)

    def next_frame(self):
        """Waits until the page has drawn two more animation frames, so that the game has run a whole
        frame since the last event was sent: a finger's drag spans frames, and a page stalled by its
        software renderer would otherwise get a whole drag, press to release, inside one frame."""
        self.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise PageError("%s: %s" % (expression, result["exceptionDetails"]))
        return result.get("result", {}).get("value")

    def open(self, url):
        self.console.clear()
        self.call("Page.navigate", url=url)

    def add_script(self, source):
        """Runs `source` in every document opened from now on, before the page's own scripts; gives an id
        for remove_script."""
        return self.call("Page.addScriptToEvaluateOnNewDocument", source=source)["identifier"]

    def remove_script(self, identifier):
        self.call("Page.removeScriptToEvaluateOnNewDocument", identifier=identifier)

    def reload(self):
        self.console.clear()
        self.call("Page.reload")

    def wait_for(self, expression, timeout=60, what=None):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.evaluate(expression)
            except PageError:
                value = None
            if value:
                return value
            self.pump(0.1)
        raise PageError("timed out waiting for %s" % (what or expression))

    def touch(self, kind, x, y):
        """One touch event at (x, y) in CSS pixels from the top left; kind: Start, Move, End."""
        points = [] if kind == "End" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type="touch" + kind, touchPoints=points)

    def mouse(self, kind, x, y):
        """The left button at (x, y) in CSS pixels; kind: Start (press), Move, End (release)."""
        kinds = {"Start": "mousePressed", "Move": "mouseMoved", "End": "mouseReleased"}
        self.call("Input.dispatchMouseEvent", type=kinds[kind], x=x, y=y, button="left",
                  buttons=0 if kind == "End" else 1, clickCount=1)

    def key(self, name, key_code):
        """A key pressed and released: name as the DOM names it ("F9"), key_code its Windows code."""
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=name, code=name, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code)

    def screenshot_png(self):
        import base64
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def errors(self):
        return [text for level, text in self.console if level in ("error", "assert")]
