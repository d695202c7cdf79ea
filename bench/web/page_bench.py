#!/usr/bin/python3
"""Frames per second of the web page in headless chromium, and the size of the page's download.

    page_bench.py WEB_DIR [--scene 8] [--seconds 20]

Plays the scene with the autopilot at 540 x 960 CSS pixels (device pixel ratio 1) on chromium's
software WebGL2 (SwiftShader) and prints the frames the page drew per wall second (the run's own
report: frames over wall seconds), the median frame time from the page's animation frames, and the
download as a server would send it gzip-compressed, file by file.
"""
import argparse
import functools
import gzip
import http.server
import os
import statistics
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp  # noqa: E402

# What a browser fetches to play (the node runner, sinkhole-run.js, is not part of the page).
PAGE_FILES = ("index.html", "index.js", "index.wasm", "sinkhole-content.js", "sinkhole-content.data",
              "manifest.webmanifest", "icon.svg")
# Counts the page's animation frames and keeps their spacing, from the first frame after the start.
FRAME_CLOCK = """
window.benchFrames = [];
(function tick(t) { benchFrames.push(t); requestAnimationFrame(tick); })(performance.now());
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def download_sizes(folder):
    sizes = {}
    for name in PAGE_FILES:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                data = f.read()
            sizes[name] = (len(data), len(gzip.compress(data, 9)))
    return sizes


def measure_fps(folder, scene, seconds):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = cdp.Browser(540, 960)
    try:
        url = "http://127.0.0.1:%d/index.html?data=fresh&autopilot=collect&scene=%d&seconds=%g" % (
            server.server_address[1], scene, seconds)
        browser.open(url)
        browser.wait_for("window.sinkholeState && sinkholeState()", 120, "the game to start")
        browser.evaluate(FRAME_CLOCK)
        text = browser.wait_for("document.getElementById('report').textContent", seconds * 10 + 120,
                                "the run's report")
        import json
        report = json.loads(text)
        stamps = browser.evaluate("benchFrames")
        gaps = [b - a for a, b in zip(stamps, stamps[1:])]
        errors = browser.errors()
    finally:
        browser.close()
        server.shutdown()
    return report, statistics.median(gaps) if gaps else float("nan"), errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("web_dir")
    parser.add_argument("--scene", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    sizes = download_sizes(args.web_dir)
    print("download (bytes as built, gzip -9):")
    for name, (raw, packed) in sizes.items():
        print("  %-22s %10d %10d" % (name, raw, packed))
    total = sum(p for _, p in sizes.values())
    print("  %-22s %10d %10d  (%.2f MB gzip; goal under 8 MB)" % (
        "total", sum(r for r, _ in sizes.values()), total, total / 1e6))
    report, median_ms, errors = measure_fps(args.web_dir, args.scene, args.seconds)
    fps = report["frames"] / report["wall_seconds"] if report["wall_seconds"] else float("nan")
    print("page, level %d, autopilot, 540x960, headless chromium (SwiftShader WebGL2):" % args.scene)
    print("  %.1f fps (%d frames in %.1f s of wall time; goal 60)  median frame %.1f ms" % (
        fps, report["frames"], report["wall_seconds"], median_ms))
    if errors:
        print("console errors:", *errors, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
