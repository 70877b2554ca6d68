#!/usr/bin/python3
"""The site in headless Chromium, against the native program.

Serves build/web/site on 127.0.0.1 (with this folder's test page and the
documents beside it), drives Chromium over the DevTools protocol on a pipe,
and checks:
  - ManuscriptConverter's outputs of every sample in every format, of code
    pages the browser's C library lacks, of a document cut short and of a
    file that is no document: text, HTML and flat ODT byte for byte the
    program's, the ODT package's content.xml, styles.xml and meta.xml the
    program's, its messages the program's lines;
  - the real page: a sample given to its file input converts, the preview
    shows the document's text, its HTML download is the program's, and the
    page fetched nothing but its three files.
Environment: MSF_WEB_SITE (the site), MSF_CONVERT (the program), MSF_SAMPLES;
MSF_WEB_REQUIRED=1 fails where it would skip (no site, no Chromium);
MSF_WEB_SCREENSHOTS=DIR keeps screenshots of the page at 1000 and 500 px.
Exit status 77: skipped.
"""

import base64
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile

SKIP = 77
DEADLINE = time.monotonic() + 240  # the whole test, Chromium's start included
# A date of the documents' time, whole seconds: the program reads a file's,
# the page is given it.
MODIFIED = 674476200  # 1991-05-17 10:30:00 UTC
FORMATS = {"text": ".txt", "html": ".html", "odt": ".odt", "fodt": ".fodt"}
PREFIX = "manuscript-convert: "

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def remaining():
    left = DEADLINE - time.monotonic()
    if left <= 0:
        raise TimeoutError("the test ran out of time")
    return left


def find_chromium():
    for name in (os.environ.get("MSF_CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class Server:
    """A static server on 127.0.0.1 with three roots, recording each path asked for."""

    def __init__(self, site, tests, documents):
        self.requests = []
        roots = {"/test/": tests, "/documents/": documents}
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                path = urllib.parse.unquote(path.split("?", 1)[0])
                server.requests.append(path)
                for prefix, root in roots.items():
                    if path.startswith(prefix):
                        return os.path.join(root, path[len(prefix):])
                return os.path.join(site, path.lstrip("/"))

            def log_message(self, *args):
                pass

        Handler.extensions_map = {**Handler.extensions_map, ".wasm": "application/wasm",
                                  ".js": "text/javascript"}
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium driven over --remote-debugging-pipe (fd 3 in, fd 4 out)."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                "--hide-scrollbars", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to start as root otherwise
        self.process = subprocess.Popen(args, preexec_fn=pipes, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.pending = {}
        self.events = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self.lock:
                    if "id" in message:
                        self.pending[message["id"]] = message
                    else:
                        self.events.append(message)
                    self.lock.notify_all()
        with self.lock:
            self.closed = True
            self.lock.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        end = time.monotonic() + min(timeout, remaining())
        with self.lock:
            while ident not in self.pending:
                if getattr(self, "closed", False):
                    raise RuntimeError("Chromium went away")
                if not self.lock.wait(end - time.monotonic()) and time.monotonic() >= end:
                    raise TimeoutError(method + " got no answer")
            answer = self.pending.pop(ident)
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def event(self, method, session=None, timeout=60):
        end = time.monotonic() + min(timeout, remaining())
        with self.lock:
            while True:
                for i, e in enumerate(self.events):
                    if e["method"] == method and (session is None or e.get("sessionId") == session):
                        return self.events.pop(i)
                if not self.lock.wait(max(0.0, end - time.monotonic())) and \
                        time.monotonic() >= end:
                    raise TimeoutError("no " + method)

    def open(self, url, width, height=900):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable", session=session)
        self.send("Runtime.enable", session=session)
        self.resize(session, width, height)
        self.send("Page.navigate", {"url": url}, session=session)
        self.event("Page.loadEventFired", session)
        return session

    def resize(self, session, width, height=900):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
                  session=session)

    def evaluate(self, session, expression, context=None, timeout=60):
        params = {"expression": expression, "awaitPromise": True, "returnByValue": True}
        if context:
            params["contextId"] = context
        result = self.send("Runtime.evaluate", params, session=session, timeout=timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression[:60], json.dumps(result["exceptionDetails"])[:500]))
        return result["result"].get("value")

    def wait_for(self, session, expression, timeout=60):
        end = time.monotonic() + min(timeout, remaining())
        while time.monotonic() < end:
            value = self.evaluate(session, expression)
            if value:
                return value
            time.sleep(0.1)
        raise TimeoutError("never true: " + expression)

    def stop(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)


def native(program, folder, name, output_format, code_page, paper="letter"):
    """What the program writes for folder/name, and its message lines."""
    out = os.path.join(folder, "native", name + FORMATS[output_format])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    run = subprocess.run([program, "--to", output_format, "-e", code_page, "--paper", paper,
                          "--force", "-o", out, name], cwd=folder, capture_output=True, timeout=60)
    messages = [line[len(PREFIX):] if line.startswith(PREFIX) else line
                for line in run.stderr.decode().splitlines()]
    ok = run.returncode == 0
    data = b""
    if ok:
        with open(out, "rb") as f:
            data = f.read()
    return ok, data, messages


def odt_parts(data):
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        return {name: package.read(name) for name in package.namelist()}


def compare_output(label, output_format, expected, actual):
    if output_format != "odt":
        return check(expected == actual, "%s: differs from the program's (%d bytes, %d bytes)"
                     % (label, len(expected), len(actual)))
    mine, theirs = odt_parts(actual), odt_parts(expected)
    check(sorted(mine) == sorted(theirs),
          "%s: the package holds %s, the program's %s" % (label, sorted(mine), sorted(theirs)))
    for part in ("mimetype", "content.xml", "styles.xml", "meta.xml"):
        check(mine.get(part) == theirs.get(part), "%s: %s differs from the program's" % (label, part))


def make_documents(samples, folder):
    """The samples, a document cut short and a file that is no document, dated MODIFIED."""
    names = sorted(n for n in os.listdir(samples) if n.endswith(".msc"))
    for name in names:
        shutil.copyfile(os.path.join(samples, name), os.path.join(folder, name))
    with open(os.path.join(samples, "footnotes.msc"), "rb") as f:
        whole = f.read()
    with open(os.path.join(folder, "CUT.MSC"), "wb") as f:
        f.write(whole[: len(whole) * 2 // 3])
    # Bytes that CP1252 leaves undefined (0x81, 0x8D), which earn a warning.
    with open(os.path.join(folder, "UNDEF.MSC"), "wb") as f:
        f.write(b"*R2\r\n*B\r\nTa\x81b\x8Dc\x00\r\n*E\r\n")
    # No document either, under a name that messages show escaped.
    for name in ("README.MSC", "BAD\x01NAME.MSC"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"Not a document: a plain DOS text file.\r\n")
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (MODIFIED, MODIFIED))
    jobs = [(n, f, "CP437", "letter") for n in names for f in FORMATS]
    # Pages the browser's own C library does not know, and a Windows page.
    jobs += [("letter.msc", f, page, "letter") for page in ("CP852", "CP865", "CP1252")
             for f in ("text", "html")]
    jobs += [("letter.msc", f, "CP437", "a4") for f in ("html", "odt")]
    jobs += [("CUT.MSC", f, "CP437", "letter") for f in ("text", "odt")]
    jobs += [("UNDEF.MSC", f, "CP1252", "letter") for f in ("text", "fodt")]
    jobs += [("README.MSC", "html", "CP437", "letter"),
             ("BAD\x01NAME.MSC", "text", "CP437", "letter")]
    return jobs


def test_converter(browser, server, program, folder, jobs):
    session = browser.open(server.url + "/test/converter_test.html", 1000)
    requests = [{"url": "/documents/" + urllib.parse.quote(name), "name": name, "format": fmt,
                 "codePage": page, "paper": paper, "modified": MODIFIED * 1000}
                for name, fmt, page, paper in jobs]
    results = browser.evaluate(session, "convertAll(%s)" % json.dumps(requests), timeout=180)
    check(len(results) == len(jobs), "answers for %d of %d conversions" % (len(results), len(jobs)))
    for (name, fmt, page, paper), result in zip(jobs, results):
        label = "%s as %s in %s on %s" % (name, fmt, page, paper)
        ok, expected, messages = native(program, folder, name, fmt, page, paper)
        check(result["ok"] == ok, "%s: ok is %s, the program's %s" % (label, result["ok"], ok))
        check(result["messages"] == messages,
              "%s: messages %r, the program's %r" % (label, result["messages"], messages))
        compare_output(label, fmt, expected, base64.b64decode(result["output"]))
        calls = result["progress"]
        if ok:
            size = os.path.getsize(os.path.join(folder, name))
            check(calls and calls[-1][1] == size and
                  all(0 < a[0] <= b[0] <= size for a, b in zip(calls, calls[1:] + calls[-1:])),
                  "%s: progress reports %s for %d bytes" % (label, calls[:5], size))
    print("converter: %d conversions compared with the program's" % len(jobs), flush=True)
    browser.send("Target.closeTarget", {"targetId": browser.send(
        "Target.getTargetInfo", session=session)["targetInfo"]["targetId"]})


def frame_text(browser, session):
    """The preview's text: the sandboxed frame's body, as the browser renders it."""
    tree = browser.send("Page.getFrameTree", session=session)["frameTree"]
    for child in tree.get("childFrames", []):
        frame = child["frame"]["id"]
        try:
            context = browser.send("Page.createIsolatedWorld",
                                   {"frameId": frame, "worldName": "test"},
                                   session=session)["executionContextId"]
            return browser.evaluate(session, "document.body.innerText", context)
        except RuntimeError:
            pass
    # A sandboxed frame in a process of its own is a target of its own.
    for target in browser.send("Target.getTargets")["targetInfos"]:
        if target["type"] == "iframe":
            frame = browser.send("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True})["sessionId"]
            return browser.evaluate(frame, "document.body.innerText")
    return None


def words(text):
    return " ".join(text.split())


def test_page(browser, server, program, folder):
    session = browser.open(server.url + "/index.html", 1000)
    browser.wait_for(session, "document.getElementById('status').textContent.startsWith('Ready')")
    # The controls are reached from the keyboard, in order.
    focused = []
    for _ in range(3):
        for kind in ("keyDown", "keyUp"):
            browser.send("Input.dispatchKeyEvent", {"type": kind, "key": "Tab", "code": "Tab",
                                                    "windowsVirtualKeyCode": 9}, session=session)
        focused.append(browser.evaluate(session, "document.activeElement.id"))
    check(focused == ["code-page", "paper", "files"],
          "Tab reaches %s, not the code page, the paper, then the files" % focused)

    name = "letter.msc"
    root = browser.send("DOM.getDocument", session=session)["root"]["nodeId"]
    node = browser.send("DOM.querySelector", {"nodeId": root, "selector": "#files"},
                        session=session)["nodeId"]
    browser.send("DOM.setFileInputFiles", {"nodeId": node, "files": [os.path.join(folder, name)]},
                 session=session)
    browser.wait_for(session, "document.querySelectorAll('.document .downloads a').length === 4 "
                     "|| document.querySelector('.document.failed') !== null", timeout=120)
    check(not browser.evaluate(session, "document.querySelector('.failed') !== null"),
          "the page failed to convert " + name)
    links = browser.evaluate(session, "[...document.querySelectorAll('.downloads a')]"
                             ".map(a => a.getAttribute('download'))")
    check(links == ["letter.html", "letter.odt", "letter.fodt", "letter.txt"],
          "download names %s" % links)
    html = browser.evaluate(session, """(async () => {
        const a = document.querySelector('.downloads a[download$=".html"]');
        const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
        let s = ''; for (const b of bytes) s += String.fromCharCode(b); return btoa(s); })()""")
    ok, expected_html, _ = native(program, folder, name, "html", "CP437")
    check(ok and base64.b64decode(html) == expected_html,
          "the page's HTML download differs from the program's")
    sandbox = browser.evaluate(session, "document.querySelector('iframe').getAttribute('sandbox')")
    check(sandbox == "allow-scripts", "the preview's sandbox is %r" % sandbox)

    text = browser.wait_for(session, "true") and frame_text(browser, session)
    _, expected_text, _ = native(program, folder, name, "text", "CP437")
    shown = words(text or "")
    missing = [line for line in expected_text.decode().splitlines()
               if line.strip() and words(line) not in shown]
    check(text is not None and not missing,
          "the preview lacks the document's lines %s" % missing[:3])

    shots = os.environ.get("MSF_WEB_SCREENSHOTS")
    if shots:
        os.makedirs(shots, exist_ok=True)
        for width in (1000, 500):
            browser.resize(session, width, 1100)
            time.sleep(0.3)
            shot = browser.send("Page.captureScreenshot", {"format": "png"}, session=session)
            with open(os.path.join(shots, "page-%d.png" % width), "wb") as f:
                f.write(base64.b64decode(shot["data"]))
    # What the page fetched, its document's conversion included.
    asked = sorted(set(server.requests))
    check(asked == ["/index.html", "/manuscript.js", "/manuscript.wasm"],
          "the page fetched %s" % asked)
    print("page: %s converted through the file input, preview and download checked" % name,
          flush=True)


def main():
    required = os.environ.get("MSF_WEB_REQUIRED") == "1"
    site = os.environ.get("MSF_WEB_SITE", "")
    chromium = find_chromium()
    why = None
    if not os.path.isfile(os.path.join(site, "manuscript.wasm")):
        why = "no site at %r (./setup.sh web builds it)" % site
    elif not chromium:
        why = "no chromium on PATH"
    if why:
        print(("FAIL: " if required else "skipped: ") + why)
        return 1 if required else SKIP
    program = os.environ["MSF_CONVERT"]
    samples = os.environ["MSF_SAMPLES"]
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "documents")
        os.makedirs(folder)
        jobs = make_documents(samples, folder)
        server = Server(site, os.path.dirname(os.path.abspath(__file__)), folder)
        browser = Browser(chromium, os.path.join(scratch, "profile"))
        try:
            # The page first, while the browser's cache is empty: it is to
            # fetch its three files and nothing else.
            test_page(browser, server, program, folder)
            test_converter(browser, server, program, folder, jobs)
        except (RuntimeError, TimeoutError) as error:
            check(False, str(error))
        finally:
            browser.stop()
            server.stop()
    if failures:
        print("(build/web/site is built from the tree by ./setup.sh web: rebuild it after a "
              "change to the filter or host/convert)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
