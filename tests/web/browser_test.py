#!/usr/bin/python3
"""The web page in headless chromium, driven over the DevTools protocol.

    browser_test.py WEB_DIR SINKHOLE     (WEB_DIR: what `make web` wrote; SINKHOLE: the native executable)

Serves WEB_DIR on a free localhost port, opens the page in a browser of its own (own profile, own
debugging port) at 540 x 960 CSS pixels, and checks what a player would: the page loads cleanly, a tap
starts the level, a drag steers, the autopilot wins level 1 and its NEXT stores level 2, a reload
resumes there with the coins kept, the page draws level 2 as the native renderer does, a touch on a
power-up offer does not start the round, F9's sound switch is kept across a reload, and a store that
does not open is set aside and said, a refused IndexedDB or a full quota leaves the game playing and says
that progress is not saved, and saves that never reached IndexedDB leave the last saved progress whole.
"""
import contextlib
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import images  # noqa: E402

WEB_DIR, SINKHOLE = None, None
WIDTH, HEIGHT = 540, 960
# Mean SSIM (greyscale, 4 x 4 blocks, 8 x 8 windows) of the page's first second of level 2 against
# the native shot of it: the same scene, camera and interface drawn by two OpenGL implementations.
SSIM_THRESHOLD = 0.90
STATE = "window.sinkholeState && sinkholeState()"
STORAGE = "window.sinkholeStorage && sinkholeStorage()"
# The keys IndexedDB holds for the data folder (emscripten's IDBFS: one entry per file or folder).
SAVED_FILES = """new Promise((resolve, reject) => {
    const request = indexedDB.open('/data');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
        const keys = request.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => { resolve(keys.result); request.result.close(); };
    };
})"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=WEB_DIR)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]
        cls.browser = cdp.Browser(WIDTH, HEIGHT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()

    def open(self, query):
        self.browser.open(self.base + "index.html" + query)

    def state(self):
        return self.browser.evaluate(STATE)

    def wait_for_level(self, index):
        self.browser.wait_for("(s => s && s.report.scene === %d && s.report.frames > 10)(%s)" % (index, STATE),
                              what="build index %d to load" % index)

    def wait_for_report(self, timeout=180):
        text = self.browser.wait_for("document.getElementById('report').textContent", timeout,
                                     what="the run's report")
        self.browser.pump(0.2)
        lines = [t for level, t in self.browser.console if t and t.startswith("sinkhole report ")]
        self.assertEqual(len(lines), 1, "one console line 'sinkhole report {...}'")
        self.assertEqual(json.loads(lines[0][len("sinkhole report "):]), json.loads(text))
        return json.loads(text)

    def assertNoConsoleError(self):
        self.browser.pump(0.2)
        self.assertEqual(self.browser.errors(), [])

    @contextlib.contextmanager
    def page_script(self, source):
        """`source` runs before the page's own scripts in every page opened inside the block."""
        identifier = self.browser.add_script(source)
        try:
            yield
        finally:
            self.browser.remove_script(identifier)

    def assertPlaysSayingProgressIsNotSaved(self, cause):
        self.wait_for_level(1)
        not_saved = self.browser.wait_for("(s => s && s.not_saved)(%s)" % STORAGE, 20,
                                          "the page to say that progress is not saved")
        self.assertIn("progress is not saved", not_saved)
        self.assertIn(cause, not_saved)
        self.assertFalse(self.browser.evaluate("document.getElementById('unsaved').hidden"))
        self.tap(0.5, 0.45)
        self.browser.wait_for("(s => s && s.round_started)(%s)" % STATE, 10, "the round to start")
        self.assertFalse(self.browser.evaluate(STORAGE)["saved"])
        self.assertNoConsoleError()

    def tap(self, fx, fy_from_top, press=None):
        press = press or self.browser.touch
        press("Start", fx * WIDTH, fy_from_top * HEIGHT)
        self.browser.pump(0.1)
        press("End", fx * WIDTH, fy_from_top * HEIGHT)

    def test_a_tap_starts_level_1_and_a_drag_steers_the_runner(self):
        # A finger and the mouse are one pointer to the game: the same tap and drags with each.
        for device in ("touch", "mouse"):
            with self.subTest(device=device):
                press = getattr(self.browser, device)
                self.open("?data=fresh")
                self.wait_for_level(1)
                self.assertFalse(self.state()["round_started"])
                self.tap(0.5, 0.45, press)
                self.browser.wait_for("(s => s && s.round_started)(%s)" % STATE, 10, "the round to start")
                before = self.state()["runner_offset"]
                for side in (1, -1):
                    press("Start", WIDTH / 2, HEIGHT / 2)
                    self.browser.next_frame()
                    for step in range(1, 16):
                        press("Move", WIDTH / 2 + side * step * 12, HEIGHT / 2)
                        self.browser.pump(1 / 30)
                        self.browser.next_frame()
                    press("End", WIDTH / 2 + side * 180, HEIGHT / 2)
                    self.browser.pump(0.2)
                    after = self.state()["runner_offset"]
                    self.assertGreater(side * (after - before), 0.3, "a drag to the %s moves the runner that way"
                                       % ("right" if side > 0 else "left"))
                    before = after
                self.assertNoConsoleError()

    def test_a_touch_on_a_power_up_offer_does_not_start_the_round(self):
        self.open("?data=fresh")
        self.wait_for_level(1)
        self.tap(0.28, 0.9)  # the hole offer, centred at (0.28, 0.1) from the bottom left
        self.browser.pump(1.0)
        self.assertFalse(self.state()["round_started"])
        self.tap(0.5, 0.45)
        self.browser.wait_for("(s => s && s.round_started)(%s)" % STATE, 10, "the round to start")
        self.assertNoConsoleError()

    def test_the_autopilot_wins_level_1_next_stores_level_2_and_a_reload_resumes_there(self):
        self.open("?data=fresh&autopilot=collect&scene=1&until=scene%3D2")
        report = self.wait_for_report()
        self.assertEqual(report["levels"][0]["index"], 1)
        self.assertEqual(report["levels"][0]["result"], "win")
        self.assertEqual(report["level"], 2, "NEXT stored Level 2")
        self.assertGreater(report["coins"], 0)
        self.assertNoConsoleError()
        self.open("")
        self.wait_for_level(2)
        resumed = self.state()["report"]
        self.assertEqual(resumed["level"], 2)
        self.assertEqual(resumed["coins"], report["coins"])
        self.assertNoConsoleError()

    def test_f9_switches_the_sound_off_and_the_setting_outlives_a_reload(self):
        settings = "JSON.parse(FS.readFile('/data/settings.json', {encoding: 'utf8'}))"
        self.open("?data=fresh")
        self.wait_for_level(1)
        self.browser.key("F9", 120)
        self.browser.wait_for("(() => { try { return %s.sound === false; } catch (e) { return false; } })()" % settings,
                              10, "settings.json to say the sound is off")
        self.browser.pump(0.5)  # the write-through to IndexedDB is asynchronous
        self.open("")
        self.wait_for_level(1)
        self.assertIs(self.browser.evaluate(settings)["sound"], False)
        self.assertNoConsoleError()

    def test_an_input_script_given_by_url_plays_as_on_the_desktop(self):
        script = "data:text/plain," + urllib.parse.quote("# a tap a second in\n1 tap 0.5 0.55\n")
        script = urllib.parse.quote(script, safe="")
        self.open("?data=fresh&scene=1&seconds=3&input=" + script)
        report = self.wait_for_report()
        self.assertEqual(report["scene"], 1)
        self.assertTrue(self.state()["round_started"], "the script's tap started the round")
        self.assertNoConsoleError()

    def test_a_malformed_input_script_ends_the_run_with_its_report_and_the_line_named(self):
        script = urllib.parse.quote("data:text/plain," + urllib.parse.quote("1 tap 0.5\n"), safe="")
        self.open("?data=fresh&scene=1&seconds=3&input=" + script)
        report = self.wait_for_report()
        self.assertEqual(report["frames"], 0)
        notice = self.browser.evaluate("document.getElementById('notice').textContent")
        self.assertIn("/input/script.txt:1:", notice, "the page says which line of the script is wrong")

    def test_a_hidden_tab_pauses_the_game_until_a_tap_and_the_time_away_is_not_game_time(self):
        # The page's own visibility, as the browser reports it when the tab goes to the background
        # (a headless tab is never hidden by itself).
        hide = """(hidden => {
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
            Object.defineProperty(document, 'visibilityState', {configurable: true,
                                  get: () => hidden ? 'hidden' : 'visible'});
            document.dispatchEvent(new Event('visibilitychange'));
        })(%s)"""
        game_seconds = "sinkholeState().report.game_seconds"
        self.open("?data=fresh")
        self.wait_for_level(1)
        self.tap(0.5, 0.45)
        self.browser.wait_for("(s => s && s.round_started)(%s)" % STATE, 10, "the round to start")
        self.browser.evaluate(hide % "true")
        self.browser.pump(0.3)
        hidden_at = self.browser.evaluate(game_seconds)
        self.browser.pump(1.5)
        self.assertAlmostEqual(self.browser.evaluate(game_seconds), hidden_at, delta=0.05)
        # Back in view the game waits under its pause card, as a desktop window does after it lost
        # the focus, until a tap goes on.
        self.browser.evaluate(hide % "false")
        self.browser.pump(0.5)
        self.assertAlmostEqual(self.browser.evaluate(game_seconds), hidden_at, delta=0.05)
        self.tap(0.5, 0.45)
        self.browser.pump(1.0)
        resumed = self.browser.evaluate(game_seconds) - hidden_at
        self.assertGreater(resumed, 0.5, "the game runs again after the tap")
        self.assertLess(resumed, 1.4, "the time away and paused did not count")
        self.assertNoConsoleError()

    def test_a_store_that_does_not_open_is_set_aside_and_said_on_the_page(self):
        self.open("?data=fresh")
        self.wait_for_level(1)
        self.browser.evaluate("""FS.writeFile('/data/store.db', 'not a database');
            for (const f of ['/data/store.db-wal', '/data/store.db-shm']) try { FS.unlink(f); } catch (e) {}
            Module.syncDataFolder();""")
        self.browser.pump(0.5)
        self.open("")
        self.wait_for_level(1)
        notice = self.browser.evaluate("document.getElementById('notice').textContent")
        self.assertIn("/data/store.db is unreadable", notice)
        self.assertIn("kept it as /data/store.unreadable-1.db", notice)
        self.assertIn("store.unreadable-1.db", self.browser.evaluate("FS.readdir('/data')"))
        self.assertNoConsoleError()

    def test_a_refused_indexeddb_leaves_the_game_playing_and_the_page_says_progress_is_not_saved(self):
        refuse = """IDBFactory.prototype.open = function () {
            throw new DOMException('The user denied permission to access the database.', 'SecurityError');
        };"""
        with self.page_script(refuse):
            self.open("?data=fresh")
            self.assertPlaysSayingProgressIsNotSaved("SecurityError")

    def test_a_full_quota_leaves_the_game_playing_and_the_page_says_progress_is_not_saved(self):
        # The browser's own quota for the page, as small as it goes: IndexedDB refuses the writes when they
        # commit, as it does on a full disk.
        origin = self.base.rstrip("/")
        self.browser.call("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=1)
        try:
            self.open("?data=fresh")
            self.assertPlaysSayingProgressIsNotSaved("QuotaExceededError")
        finally:
            self.browser.call("Storage.overrideQuotaForOrigin", origin=origin)

    def test_saves_cut_off_on_their_way_to_indexeddb_leave_the_last_saved_progress_whole(self):
        self.open("?data=fresh&autopilot=collect&scene=1&until=scene%3D2")
        saved = self.wait_for_report()
        self.browser.wait_for("(s => s && s.saved)(%s)" % STORAGE, 10, "level 2 to be saved")
        # The store is one file between writes: no journal or log in IndexedDB to pair with it.
        stored = [key for key in self.browser.evaluate(SAVED_FILES) if key.startswith("/data/store")]
        self.assertEqual(stored, ["/data/store.db"])
        # Every write of the next visit is cut off, as a tab closed or reloaded mid-write cuts it off.
        cut_off = """(() => {
            const put = IDBObjectStore.prototype.put;
            IDBObjectStore.prototype.put = function () {
                const request = put.apply(this, arguments);
                this.transaction.abort();
                return request;
            };
        })();"""
        with self.page_script(cut_off):
            self.open("?autopilot=collect&scene=1&until=scene%3D2")
            played = self.wait_for_report()
            self.assertGreater(played["coins"], saved["coins"], "level 1 won again adds coins")
            self.assertFalse(self.browser.evaluate(STORAGE)["saved"], "nothing is said saved that was not")
        self.open("")
        self.wait_for_level(2)
        resumed = self.state()["report"]
        self.assertEqual((resumed["level"], resumed["coins"]), (saved["level"], saved["coins"]))
        self.assertNotIn("unreadable", self.browser.evaluate("document.getElementById('notice').textContent"))
        self.assertNoConsoleError()

    def test_the_page_draws_level_2_as_the_native_renderer_does(self):
        with tempfile.TemporaryDirectory() as folder:
            shot = os.path.join(folder, "native.png")
            subprocess.run([SINKHOLE, "shot", "--out", shot, "--scene", "2", "--seconds", "0.5", "--data-dir",
                            os.path.join(folder, "data"), "--size", "%dx%d" % (WIDTH, HEIGHT)], check=True,
                           stdout=subprocess.DEVNULL)
            with open(shot, "rb") as f:
                native = f.read()
        self.open("?data=fresh&scene=2&seconds=0.5")
        self.wait_for_report()
        self.browser.evaluate("document.getElementById('notice').hidden = true")
        page = self.browser.screenshot_png()
        if os.environ.get("SINKHOLE_WEB_SHOT"):
            with open(os.environ["SINKHOLE_WEB_SHOT"], "wb") as f:
                f.write(page)
        similarity = images.png_ssim(native, page)
        print("SSIM of the page's level 2 against the native shot: %.3f (threshold %.2f)" %
              (similarity, SSIM_THRESHOLD), file=sys.stderr)
        self.assertGreaterEqual(similarity, SSIM_THRESHOLD)
        self.assertNoConsoleError()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    WEB_DIR, SINKHOLE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
