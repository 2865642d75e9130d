#!/usr/bin/env python3
"""The page in a real browser (headless Chromium driven by chromedriver), served on
127.0.0.1 from build/web/site, against the native programs of build/default, each case
at the size of a phone (390 x 844) and of a laptop (1366 x 768):

- vibheun2 runs on the example, and the downloaded rez22.txt is the native one, byte for byte;
  a fault stop shows the native message line and exit code;
- lsqfitv1's dialogue is typed (with a Backspace), pasted, given by an input method or as
  inserted text, and the report is the native one; Ctrl-C in the dialogue ends the run
  with exit code 255 and "^C" on the screen; Tab leaves a panel that waits;
- Stop ends every kind of run as the break does (255, the output so far kept), and the
  page answers while three simulations are still computing;
- curveplot draws on its canvas exactly the native offscreen rendering, and Enter ends it;
- "Use this result" carries vibheun05's result through vibextract to curveplot, whose canvas
  is then the native rendering of the native vibextract's files (a plot that waited is
  closed and drawn again), and says which inputs it replaced;
- the layout: no sideways scroll, no overlap, the canvas at a whole-number scale or shrunk
  to its place; names unique, labels valid, only new screen lines told;
- the live study redraws for every change, keeps a slider whose box is emptied, and its
  numbers go into dan.txt of the simulations;
- the comparison of the step rules gives the native vibcompare's CSV files to the byte, its
  table of largest errors and a figure drawn; Stop ends it, and it follows the live study;
- after a fit, its quality is fitview's on the same points, count and degree;
- text outside Latin-1 (a Unicode minus, full-width digits, a Cyrillic letter, an emoji)
  reaches the program as the UTF-8 a text editor saves: the native exit code and words;
  a paste of 150 KB reaches the dialogue; inputs are kept across a reload until reset; a
  link to vibcompare's inputs gives its CSV to the byte, and names what it cannot take;
  the outputs as a zip, the figures as PNG and SVG; a long run shows its progress and
  stops with 255; the live study says why a run stopped; curveplot in colours of high
  contrast (at least 7:1) and back to the native rendering;
- reach: the skip link first, the contents, focus on a usable control after a run; axe-core
  finds nothing critical or serious after every program has run; at 360 pixels with touch
  emulation every control is at least 44 by 44 and nothing scrolls sideways with every
  section and report open; no control anywhere under 24 pixels;
- a normal run logs no error, requests nothing missing, and everything shipped is loaded.

Usage: browser_test.py   (after scripts/web.sh and the default build)
"""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
SITE = os.path.join(ROOT, "build", "web", "site")
NATIVE = os.path.join(ROOT, "build", "default")
EXAMPLES = os.path.join(ROOT, "examples")
# axe-core, which only the tests use (npm, web/package-lock.json; scripts/install-deps.sh).
AXE = os.path.join(ROOT, "web", "node_modules", "axe-core", "axe.min.js")


def program_on_path(name, package):
    """The path of the program `name` on the PATH; stops with a message when it is missing."""
    path = shutil.which(name)
    if path is None:
        sys.exit(f"browser_test.py: {name} is not on the PATH (Debian: {package})")
    return path


def chromium_options(download_dir, profile_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = program_on_path("chromium", "chromium")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile_dir}", "--window-size=1400,1000"]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # the sandbox cannot start as root
    options.add_experimental_option("prefs", {
        "download.default_directory": download_dir,
        "download.prompt_for_download": False,
    })
    return options


def start_browser(download_dir, profile_dir):
    return webdriver.Chrome(service=Service(program_on_path("chromedriver", "chromium-driver")),
                            options=chromium_options(download_dir, profile_dir))


def serve():
    """The page's server on a free port of 127.0.0.1, and its address."""
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"), SITE, "0"],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    address = line.split(" at ")[1].split()[0]
    return server, address


def native_run(program, files, stdin=b"", arguments=()):
    """Runs a native program in a scratch folder; its exit code and the folder's files."""
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        done = subprocess.run([program, *arguments], cwd=folder, input=stdin,
                              capture_output=True)
        out = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                out[name] = f.read()
        return done.returncode, out


def native_rendering(files):
    """The native offscreen rendering of curveplot on these plot files, as RGB bytes."""
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        image = os.path.join(folder, "screen.ppm")
        subprocess.run([os.path.join(NATIVE, "tests", "plot", "plotshot"), folder, image],
                       check=True, capture_output=True)
        with open(image, "rb") as f:
            data = f.read()
    # "P6\n640 480\n255\n" and the pixels.
    return data[data.index(b"255\n") + 4:]


def without_times(csv):
    """A study program's CSV file without the time its runs took (the field seconds), the
    one thing that differs from run to run."""
    lines = csv.split(b"\r\n")
    header = lines[0].split(b",")
    if b"seconds" not in header:
        return csv
    k = header.index(b"seconds")
    return b"\r\n".join([lines[0]] + [b",".join(f[:k] + [b""] + f[k + 1:]) if len(f) > k else b",".join(f)
                                      for f in (line.split(b",") for line in lines[1:])])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def setUpModule():
    global SERVER, ADDRESS
    SERVER, ADDRESS = serve()


def tearDownModule():
    SERVER.terminate()
    SERVER.wait()


# The native results the cases compare with, each made once.
NATIVE_CACHE = {}


def native_once(key, make):
    if key not in NATIVE_CACHE:
        NATIVE_CACHE[key] = make()
    return NATIVE_CACHE[key]


LONG_DAN = "1 1 0.098 0.196 0 0 0 0 32767"


class PageCases:
    """The cases; each runs in a browser window of the size WINDOW of the class."""

    WINDOW = None

    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.mkdtemp()
        cls.profile = tempfile.mkdtemp()
        cls.browser = start_browser(cls.downloads, cls.profile)
        cls.browser.set_window_size(*cls.WINDOW)
        cls.load()

    @classmethod
    def load(cls):
        cls.browser.get(ADDRESS)
        cls.wait_for(lambda b: b.execute_script("return document.body.dataset.ready") == "yes")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)
        shutil.rmtree(cls.profile, ignore_errors=True)

    @classmethod
    def wait_for(cls, condition, seconds=30):
        return WebDriverWait(cls.browser, seconds, poll_frequency=0.05).until(condition)

    def by_id(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def set_value(self, element_id, text):
        self.js("arguments[0].value = arguments[1]", self.by_id(element_id), text)

    def wait_for_exit(self, program):
        exit_line = self.by_id(f"{program}-exit")
        self.wait_for(lambda b: exit_line.get_attribute("data-code") is not None)
        return int(exit_line.get_attribute("data-code"))

    def run_and_wait(self, program):
        self.by_id(f"{program}-run").click()
        return self.wait_for_exit(program)

    def wait_for_keys(self, program):
        self.wait_for(lambda b: b.execute_script(
            f"return document.body.dataset['{program}Waiting']") == "yes")

    def output(self, program, name):
        """The bytes of an output file of the section's last run, as its download has them."""
        return self.fetch(self.by_id(f"{program}-download-{name}").get_attribute("href"))

    def fetch(self, href):
        """The bytes behind a link of the page."""
        got = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => {
              const bytes = new Uint8Array(b);
              let text = '';
              for (let i = 0; i < bytes.length; i += 8192)
                text += String.fromCharCode(...bytes.subarray(i, i + 8192));
              done(btoa(text));
            });""", href)
        return base64.b64decode(got)

    def canvas_rgb(self, canvas_id):
        """The canvas pixels as RGB bytes."""
        data = self.js(f"""
            const c = document.getElementById('{canvas_id}');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i+1], d[i+2]);
            return [c.width, c.height, btoa(s)];""")
        self.assertEqual(data[:2], [640, 480])
        return base64.b64decode(data[2])

    def example(self, *path):
        return read(os.path.join(EXAMPLES, *path))

    def set_file(self, program, name, data):
        """An input file of a section, as its text area shows it (LF line ends)."""
        self.set_value(f"{program}-in-{name}", data.decode("latin-1").replace("\r\n", "\n"))

    def native_fit(self, stdin):
        return native_once(("lsqfitv1", stdin), lambda: native_run(
            os.path.join(NATIVE, "fit", "lsqfitv1"),
            {"danV1.txt": self.example("fit", "danV1.txt")}, stdin))

    # --- The cases ---------------------------------------------------------------------

    def test_simulation_download_is_the_native_result(self):
        self.set_file("vibheun2", "dan.txt", self.example("sim", "dan.txt"))
        self.assertEqual(self.run_and_wait("vibheun2"), 0)
        self.assertEqual(self.by_id("vibheun2-download-rez22.txt").accessible_name,
                         "Download rez22.txt")
        for name in ["rez22.txt", "rez22.txt.crdownload"]:
            if os.path.exists(os.path.join(self.downloads, name)):
                os.remove(os.path.join(self.downloads, name))
        self.by_id("vibheun2-download-rez22.txt").click()
        target = os.path.join(self.downloads, "rez22.txt")
        self.wait_for(lambda b: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
        code, files = native_run(os.path.join(NATIVE, "sim", "vibheun2"),
                                 {"dan.txt": self.example("sim", "dan.txt")})
        self.assertEqual(code, 0)
        self.assertEqual(read(target), files["rez22.txt"])

    def test_fault_stop_shows_the_native_line_and_code(self):
        dan = b"1 1 0 0.196 0 0 0 0 100\r\n"  # d1 = 0: a division by zero
        area = self.by_id("vibeuler1-in-dan.txt")
        self.browser.execute_script("arguments[0].value = arguments[1]", area, dan.decode())
        self.assertEqual(self.run_and_wait("vibeuler1"), 200)
        # The screen of a terminal: standard output and standard error in the order written.
        done = subprocess.run([os.path.join(NATIVE, "sim", "vibeuler1")], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=self.write_folder({"dan.txt": dan}))
        self.assertEqual(done.returncode, 200)
        self.assertEqual(self.by_id("vibeuler1-screen").text,
                         done.stdout.decode().replace("\r\n", "\n").strip())

    def test_a_line_of_a_megabyte_and_more_is_refused_as_natively(self):
        name = self.js("return document.querySelector('#vibextract textarea').id.replace('vibextract-in-', '')")
        before = self.by_id(f"vibextract-in-{name}").get_attribute("value")
        self.addCleanup(self.set_value, f"vibextract-in-{name}", before)
        for size in [1 << 20, 3_000_000]:
            with self.subTest(size=size):
                result = b"t y1 y2 V1 V2\r\n" + b"1" * size + b"\r\n"
                self.set_file("vibextract", name, result)
                self.set_value("vibextract-args", name)
                self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibextract-exit"))
                self.assertEqual(self.run_and_wait("vibextract"), 106)
                done = subprocess.run([os.path.join(NATIVE, "vibextract", "vibextract"), name],
                                      capture_output=True, cwd=self.write_folder({name: result}))
                self.assertEqual(done.returncode, 106)
                screen = self.by_id("vibextract-screen").text
                self.assertIn(done.stdout.decode().strip(), screen)
                self.assertIn(done.stderr.decode().strip(), screen)

    def write_folder(self, files):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder

    def test_fit_dialogue_typed_gives_the_native_report(self):
        self.set_file("lsqfitv1", "danV1.txt", self.example("fit", "danV1.txt"))
        self.by_id("lsqfitv1-run").click()
        screen = self.by_id("lsqfitv1-screen")
        self.wait_for_keys("lsqfitv1")
        screen.send_keys("3", Keys.ENTER)
        self.wait_for(lambda b: "stepen" in screen.text)
        screen.send_keys("7", Keys.BACKSPACE, "1", Keys.ENTER)
        exit_line = self.by_id("lsqfitv1-exit")
        self.wait_for(lambda b: exit_line.get_attribute("data-code") is not None)
        self.assertEqual(exit_line.get_attribute("data-code"), "0")
        self.assertIn("Vvedite kolichestvo tochek\n3\nVvedite stepen` polinoma\n1", screen.text)
        code, files = self.native_fit(b"3\n1\n")
        self.assertEqual(code, 0)
        self.assertEqual(self.output("lsqfitv1", "rezV1.txt"), files["rezV1.txt"])

    def test_ctrl_c_in_the_dialogue_is_the_break(self):
        self.by_id("lsqfitv2-run").click()
        screen = self.by_id("lsqfitv2-screen")
        self.wait_for_keys("lsqfitv2")
        screen.send_keys("1", Keys.CONTROL + "c")
        exit_line = self.by_id("lsqfitv2-exit")
        self.wait_for(lambda b: exit_line.get_attribute("data-code") is not None)
        self.assertEqual(exit_line.get_attribute("data-code"), "255")
        self.assertTrue(screen.text.endswith("1^C"), screen.text)

    def test_curveplot_canvas_is_the_native_rendering(self):
        files = {name: self.example("plot", name) for name in ["D.txt", "D2.txt", "V1.txt", "V2.txt"]}
        for name, data in files.items():
            self.set_file("curveplot", name, data)
        self.by_id("curveplot-run").click()
        self.wait_for_keys("curveplot")
        self.assertEqual(self.canvas_rgb("curveplot-canvas"), native_rendering(files))
        self.by_id("curveplot-canvas").send_keys(Keys.ENTER)
        exit_line = self.by_id("curveplot-exit")
        self.wait_for(lambda b: exit_line.get_attribute("data-code") is not None)
        self.assertEqual(exit_line.get_attribute("data-code"), "0")

    def test_use_this_result_reaches_the_plot(self):
        # A plot waits on the screen meanwhile: it is closed and drawn again with the new files.
        self.by_id("curveplot-run").click()
        self.wait_for_keys("curveplot")
        self.set_file("vibheun05", "dan.txt", self.example("sim", "dan.txt"))
        self.assertEqual(self.run_and_wait("vibheun05"), 0)
        self.by_id("vibheun05-use").click()
        code, result = native_run(os.path.join(NATIVE, "sim", "vibheun05"),
                                  {"dan.txt": self.example("sim", "dan.txt")})
        code, extracted = native_run(os.path.join(NATIVE, "vibextract", "vibextract"),
                                     {"rez205.txt": result["rez205.txt"]}, arguments=["rez205.txt"])
        self.assertEqual(code, 0)
        plot_files = {n: extracted[n] for n in ["D.txt", "D2.txt", "V1.txt", "V2.txt"]}
        rendering = native_rendering(plot_files)
        self.wait_for(lambda b: self.canvas_rgb("curveplot-canvas") == rendering)
        self.wait_for_keys("curveplot")
        fit_data = self.by_id("lsqfitv1-in-danV1.txt").get_attribute("value")
        self.assertEqual(fit_data.replace("\n", "\r\n").encode(), extracted["danV1.txt"])
        extract_input = self.by_id("vibextract-in-rez205.txt")
        self.assertEqual(self.js(f"return document.querySelector('label[for=\"{extract_input.get_attribute('id')}\"]').textContent"),
                         "rez205.txt")
        # What was replaced is said: at the button, and beside each input.
        said = self.by_id("vibheun05-used").text
        for part in ["rez205.txt", "rez22.txt", "D.txt", "D2.txt", "V1.txt", "V2.txt",
                     "danV1.txt", "danV2.txt", "curveplot", "lsqfitv1", "lsqfitv2"]:
            self.assertIn(part, said)
        for note in ["vibextract-note-rez205.txt", "curveplot-note-D.txt", "lsqfitv2-note-danV2.txt"]:
            self.assertIn("Replaced", self.by_id(note).text)
        self.js("arguments[0].removeAttribute('data-code')", self.by_id("curveplot-exit"))
        self.by_id("curveplot-close").click()
        self.assertEqual(self.wait_for_exit("curveplot"), 0)

    def test_live_study_redraws_on_every_change(self):
        before = self.browser.execute_script("return document.getElementById('live-caption').textContent")
        field = self.by_id("live-m2-value")
        field.clear()
        field.send_keys("3")
        self.wait_for(lambda b: b.execute_script(
            "return document.getElementById('live-caption').textContent") != before)
        caption = self.by_id("live-caption").text
        self.assertIn("101 rows", caption)


    def native_long_result(self):
        return native_once("long", lambda: native_run(os.path.join(NATIVE, "sim", "vibheun2"),
                                                      {"dan.txt": (LONG_DAN + "\r\n").encode()}))

    def test_stop_ends_every_kind_of_run_as_the_break(self):
        # A run that computes is stopped as soon as it has begun ("running"), or before it has
        # begun; a run that waits for keys is stopped while it waits; Ctrl-C on the screen
        # of a run that computes is the same break.
        cases = [("vibheun2", "running"), ("vibextract", "asked for"),
                 ("lsqfitv1", "waiting"), ("curveplot", "waiting"), ("vibheun05", "Ctrl-C")]
        for program in ["vibheun2", "vibheun05"]:
            self.set_file(program, "dan.txt", (LONG_DAN + "\r\n").encode())
        extract_input = self.js("return document.querySelector('#vibextract textarea').id.replace('vibextract-in-', '')")
        self.set_file("vibextract", extract_input, native_run(os.path.join(NATIVE, "sim", "vibheun2"),
                      {"dan.txt": self.example("sim", "dan.txt")})[1]["rez22.txt"])
        for program, kind in cases:
            with self.subTest(program=program):
                stop = self.by_id(f"{program}-stop")
                self.assertFalse(stop.is_enabled())
                self.js("arguments[0].removeAttribute('data-code')", self.by_id(f"{program}-exit"))
                if kind in ("running", "Ctrl-C"):
                    stopping = (f"document.getElementById('{program}-stop').click();" if kind == "running"
                                else f"""document.getElementById('{program}-screen').dispatchEvent(
                                    new KeyboardEvent('keydown', {{ key: 'c', ctrlKey: true, bubbles: true }}));""")
                    self.js(f"""const section = document.getElementById('{program}');
                        new MutationObserver((changes, observer) => {{
                          if (section.dataset.state !== 'running') return;
                          observer.disconnect();
                          {stopping}
                        }}).observe(section, {{ attributes: true }});
                        document.getElementById('{program}-run').click();""")
                elif kind == "asked for":
                    self.js(f"document.getElementById('{program}-run').click();"
                            f"document.getElementById('{program}-stop').click();")
                else:
                    self.by_id(f"{program}-run").click()
                    self.wait_for_keys(program)
                    self.assertTrue(stop.is_enabled())
                    stop.click()
                self.assertEqual(self.wait_for_exit(program), 255)
                self.assertTrue(self.by_id(f"{program}-screen").text.endswith("^C"))
                self.assertFalse(stop.is_enabled())
        # The output so far is kept: whole statements, a beginning of the native result.
        code, files = self.native_long_result()
        self.assertEqual(code, 0)
        kept = self.output("vibheun2", "rez22.txt")
        self.assertGreater(len(kept), 0)
        self.assertLess(len(kept), len(files["rez22.txt"]))
        self.assertTrue(kept.endswith(b"\r\n"))
        self.assertEqual(kept, files["rez22.txt"][:len(kept)])

    def test_the_page_answers_while_three_simulations_compute(self):
        # The programs run in workers, so the page's own thread stays free while they
        # compute: a message the page sends itself just after the three simulations start
        # at n = 32767 is answered while all three are still running (a run on the page's
        # thread would have ended before the answer). It asks again until it is answered so
        # or the runs have ended; no time is measured here (bench/web_bench.py measures how
        # long the page's timer is held up).
        programs = ["vibheun2", "vibheun05", "vibeuler1"]
        for program in programs:
            self.set_file(program, "dan.txt", (LONG_DAN + "\r\n").encode())
            self.js("arguments[0].removeAttribute('data-code')", self.by_id(f"{program}-exit"))
        self.js("""
            const exits = arguments[0].map((p) => document.getElementById(p + '-exit'));
            const running = exits.map((e) => () => !e.hasAttribute('data-code'));
            window.answersWhileRunning = 0;
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
              if (running.every((r) => r())) ++window.answersWhileRunning;
              else if (running.some((r) => r())) channel.port2.postMessage('again');
            };
            for (const p of arguments[0]) document.getElementById(p + '-run').click();
            channel.port2.postMessage('first');""", programs)
        for program in programs:
            self.assertEqual(self.wait_for_exit(program), 0)
        self.assertEqual(self.js("return window.answersWhileRunning"), 1)

    def test_text_from_input_events_answers_the_dialogue(self):
        # Text that comes with no key name: pasted (both answers at once), inserted, or
        # composed by an input method; all through the program's own line editor.
        def paste(screen):
            self.js("""const data = new DataTransfer(); data.setData('text/plain', '3\\n1\\n');
                arguments[0].dispatchEvent(new ClipboardEvent('paste', { clipboardData: data,
                  bubbles: true, cancelable: true }));""", screen)

        def inserted(screen):
            for answer in ["3", "1"]:
                self.browser.execute_cdp_cmd("Input.insertText", {"text": answer})
                screen.send_keys(Keys.ENTER)
                self.wait_for(lambda b: "stepen" in screen.text)

        def composed(screen):
            for answer in ["3", "1"]:
                self.browser.execute_cdp_cmd("Input.imeSetComposition",
                                             {"text": answer, "selectionStart": 1, "selectionEnd": 1})
                self.browser.execute_cdp_cmd("Input.insertText", {"text": answer})
                screen.send_keys(Keys.ENTER)
                self.wait_for(lambda b: "stepen" in screen.text)

        self.set_file("lsqfitv1", "danV1.txt", self.example("fit", "danV1.txt"))
        code, files = self.native_fit(b"3\n1\n")
        for way in [paste, inserted, composed]:
            with self.subTest(way=way.__name__):
                self.js("arguments[0].removeAttribute('data-code')", self.by_id("lsqfitv1-exit"))
                self.by_id("lsqfitv1-run").click()
                screen = self.by_id("lsqfitv1-screen")
                self.wait_for_keys("lsqfitv1")
                way(screen)
                self.assertEqual(self.wait_for_exit("lsqfitv1"), 0)
                self.assertIn("Vvedite kolichestvo tochek\n3\nVvedite stepen` polinoma\n1",
                              screen.text)
                self.assertEqual(self.output("lsqfitv1", "rezV1.txt"), files["rezV1.txt"])

    def test_tab_leaves_a_panel_that_waits(self):
        for program, panel in [("lsqfitv2", "lsqfitv2-screen"), ("curveplot", "curveplot-canvas")]:
            with self.subTest(program=program):
                self.by_id(f"{program}-run").click()
                self.wait_for_keys(program)
                element = self.by_id(panel)
                element.click() if panel.endswith("canvas") is False else self.js(
                    "arguments[0].focus()", element)
                for keys in [Keys.TAB, Keys.SHIFT + Keys.TAB]:
                    self.js("arguments[0].focus()", element)
                    element.send_keys(keys)
                    self.assertNotEqual(self.js("return document.activeElement.id"), panel)
                    self.assertEqual(self.js(f"return document.getElementById('{program}').dataset.state"),
                                     "waiting")
                self.js("arguments[0].removeAttribute('data-code')", self.by_id(f"{program}-exit"))
                self.by_id(f"{program}-stop").click()
                self.assertEqual(self.wait_for_exit(program), 255)

    def test_layout_fits_the_window(self):
        self.by_id("curveplot-run").click()
        self.wait_for_keys("curveplot")
        width, overflowing = self.js("""
            const width = document.documentElement.clientWidth;
            const scrolls = (e) => { for (let p = e.parentElement; p; p = p.parentElement)
              if (['auto', 'scroll'].includes(getComputedStyle(p).overflowX)) return true; return false; };
            return [width, [...document.querySelectorAll('body *')].filter((e) =>
              e.getBoundingClientRect().right > width + 1 && !scrolls(e)).map((e) => e.tagName + '#' + e.id)];""")
        self.assertLessEqual(self.js("return document.documentElement.scrollWidth"), width)
        self.assertEqual(overflowing, [])
        overlaps = self.js("""
            const out = [];
            for (const grid of document.querySelectorAll('.columns, .live-grid, .sliders')) {
              const boxes = [...grid.children].map((c) => [c, c.getBoundingClientRect()]);
              for (const [a, ra] of boxes) for (const [b, rb] of boxes)
                if (a !== b && ra.left < rb.right - 1 && rb.left < ra.right - 1 &&
                    ra.top < rb.bottom - 1 && rb.top < ra.bottom - 1) out.push(a.tagName + '#' + a.id + '/' + b.tagName + '#' + b.id);
            }
            return out;""")
        self.assertEqual(overlaps, [])
        canvas, place, high = self.js("""
            const c = document.getElementById('curveplot-canvas');
            const r = c.getBoundingClientRect();
            return [[r.width, r.height], c.parentElement.clientWidth, window.innerHeight];""")
        shown_width, shown_height = canvas
        self.assertLessEqual(shown_width, place)
        self.assertAlmostEqual(shown_height, shown_width * 3 / 4, delta=1)
        if place < 640:
            self.assertAlmostEqual(shown_width, place, delta=1)  # shrunk to its place
        else:
            scale = shown_width / 640
            self.assertEqual(scale, int(scale))
            self.assertTrue(640 * (scale + 1) > place or 480 * (scale + 1) > high - 48)
        self.by_id("curveplot-close").click()
        self.wait_for_exit("curveplot")

    def test_names_are_unique_and_labels_valid(self):
        controls = self.browser.find_elements(
            By.CSS_SELECTOR, "button, a[href], textarea, input:not([aria-hidden=true]), select, "
            "[tabindex]:not([aria-hidden=true]), [contenteditable]")
        names = [c.accessible_name for c in controls if c.is_displayed()]
        self.assertNotIn("", names)
        self.assertEqual(sorted(n for n in names if names.count(n) > 1), [])
        for expected in ["Run vibheun2", "Stop vibheun2", "Run lsqfitv1", "Close the plot"]:
            self.assertIn(expected, names)
        bad_labels = self.js("""
            return [...document.querySelectorAll('label')].filter((l) =>
              l.querySelector('h1, h2, h3, h4, h5, h6, div, p, section') ||
              (l.htmlFor && !document.getElementById(l.htmlFor))).map((l) => l.outerHTML);""")
        self.assertEqual(bad_labels, [])

    def test_only_the_new_lines_are_told(self):
        # The screen itself is no live region; its region is told each line once, as it ends.
        self.set_file("lsqfitv1", "danV1.txt", self.example("fit", "danV1.txt"))
        self.assertIsNone(self.by_id("lsqfitv1-screen").get_attribute("aria-live"))
        self.by_id("lsqfitv1-run").click()
        screen = self.by_id("lsqfitv1-screen")
        self.wait_for_keys("lsqfitv1")
        told = lambda: self.js("return [...document.getElementById('lsqfitv1-said').children].map((c) => c.textContent)")
        before = told()
        screen.send_keys("3")
        self.wait_for(lambda b: "3" in screen.text)
        self.assertEqual(told(), before)
        screen.send_keys(Keys.ENTER)
        self.wait_for(lambda b: "stepen" in screen.text)
        screen.send_keys("1", Keys.ENTER)
        self.assertEqual(self.wait_for_exit("lsqfitv1"), 0)
        self.assertEqual([t.rstrip() for t in told()],
                         [line for line in screen.text.split("\n") if line.strip()])

    def live_line(self):
        """The live study's line of dan.txt: each box, or its slider where the box is empty."""
        return self.js("return [...document.querySelectorAll('#live-sliders input[type=number]')].map("
                       "(i, k) => i.value.trim() || document.querySelectorAll('#live-sliders input[type=range]')[k].value).join(' ')")

    def live_run(self, change):
        """The live study's caption after `change` and the run it makes."""
        runs = self.js("return performance.getEntriesByName('live-run').length")
        change()
        self.wait_for(lambda b: b.execute_script(
            "return performance.getEntriesByName('live-run').length") > runs and
            b.execute_script("return document.getElementById('live').dataset.busy !== 'yes'"))
        return self.by_id("live-caption").text

    def test_live_study_boxes_sliders_and_numbers(self):
        box, slider = self.by_id("live-m2-value"), self.by_id("live-m2")
        self.assertIn("kg", self.js("return document.querySelector('label[for=\"live-m2-value\"]').textContent"))
        typed = lambda text: lambda: self.js(
            "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))", box, text)
        with_3 = self.live_run(typed("3"))
        with_2 = self.live_run(typed("2"))
        self.assertNotEqual(with_2, with_3)
        self.assertEqual(slider.get_attribute("value"), "2")
        # Emptied, the box keeps its slider where it was, and the run takes the slider's value.
        self.assertEqual(self.live_run(typed("")), with_2)
        self.assertEqual(slider.get_attribute("value"), "2")
        # Tick values drawn left of the displacement axis and under the time axis.
        inked = self.js("""
            const c = document.getElementById('live-canvas'), g = c.getContext('2d');
            const r = window.devicePixelRatio || 1;
            const count = (x, y, w, h) => { const d = g.getImageData(x * r, y * r, w * r, h * r).data; let n = 0;
              for (let i = 0; i < d.length; i += 4) if (d[i] < 128) ++n; return n; };
            const h = c.height / r;
            return [count(22, 40, 30, 150), count(70, h - 70, 200, 40)];""")
        self.assertGreater(min(inked), 20)
        # The numbers into dan.txt of the three simulations, and vibheun2 run on them.
        self.by_id("live-use").click()
        line = self.live_line()
        for program in ["vibheun2", "vibheun05", "vibeuler1"]:
            self.assertEqual(self.by_id(f"{program}-in-dan.txt").get_attribute("value"), line + "\n")
            self.assertIn("live study", self.by_id(f"{program}-note-dan.txt").text)
        self.assertEqual(self.run_and_wait("vibheun2"), 0)
        code, files = native_run(os.path.join(NATIVE, "sim", "vibheun2"), {"dan.txt": (line + "\r\n").encode()})
        self.assertEqual(self.output("vibheun2", "rez22.txt"), files["rez22.txt"])

    def test_opened_as_a_file_the_page_runs_its_programs(self):
        self.addCleanup(self.load)
        self.browser.get("file://" + os.path.join(SITE, "index.html"))
        self.wait_for(lambda b: b.execute_script("return document.body.dataset.ready") == "yes")
        self.assertEqual(self.run_and_wait("vibheun2"), 0)
        code, files = native_run(os.path.join(NATIVE, "sim", "vibheun2"),
                                 {"dan.txt": self.example("sim", "dan.txt")})
        self.assertEqual(self.output("vibheun2", "rez22.txt"), files["rez22.txt"])

    # --- The studies -----------------------------------------------------------------

    def wait_for_figure(self, program):
        self.wait_for(lambda b: b.execute_script(
            f"return document.getElementById('{program}').dataset.figure") == "drawn")

    def drawn_pixels(self, canvas_id):
        """How many pixels of a canvas are not white, and its panels."""
        return self.js(f"""
            const c = document.getElementById('{canvas_id}');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let drawn = 0;
            for (let i = 0; i < d.length; i += 4) if (d[i] < 250 || d[i+1] < 250 || d[i+2] < 250) ++drawn;
            return [drawn, c.dataset.panels];""")

    def native_compare(self, dan, arguments):
        return native_once(("vibcompare", dan, tuple(arguments)), lambda: native_run(
            os.path.join(NATIVE, "vibcompare", "vibcompare"), {"dan.txt": dan},
            arguments=[*arguments, "--csv", "compare.csv", "--errors", "errors.csv"]))

    def test_compare_gives_the_native_files_table_and_a_figure(self):
        dan = self.example("sim", "dan.txt")
        cases = [  # runs, step counts, their arguments, panels of the figure
            ("heun:2 heun:0.5 euler:1", "", [], "2"),
            ("heun:2 heun:0.5 euler:1 euler:1.7", "100,200",
             ["--run", "heun:2", "--run", "heun:0.5", "--run", "euler:1", "--run", "euler:1.7",
              "--steps", "100,200"], "3"),
        ]
        for runs, steps, arguments, panels in cases:
            with self.subTest(runs=runs, steps=steps):
                self.set_file("vibcompare", "dan.txt", dan)
                self.set_value("vibcompare-runs", runs)
                self.set_value("vibcompare-steps", steps)
                self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibcompare-exit"))
                self.js("delete document.getElementById('vibcompare').dataset.figure")
                self.assertEqual(self.run_and_wait("vibcompare"), 0)
                self.wait_for_figure("vibcompare")
                code, files = self.native_compare(dan, arguments)
                self.assertEqual(code, 0)
                for name in ["compare.csv", "errors.csv"]:
                    self.assertEqual(without_times(self.output("vibcompare", name)), without_times(files[name]))
                table = self.js("""return [...document.querySelectorAll('#vibcompare-errors tbody tr')]
                    .map((tr) => [...tr.cells].map((td) => td.textContent));""")
                lines = files["errors.csv"].decode().split("\r\n")
                header = lines[0].split(",")
                expected = [[row[header.index(c)] for c in
                             ["run", "n", "err_y1", "err_y2", "err_V1", "err_V2"]]
                            for row in (line.split(",") for line in lines[1:] if line)]
                self.assertEqual(table, expected)
                drawn, shown_panels = self.drawn_pixels("vibcompare-canvas")
                self.assertEqual(shown_panels, panels)
                self.assertGreater(drawn, 2000)
        self.set_value("vibcompare-runs", "heun:2 heun:0.5 euler:1")
        self.set_value("vibcompare-steps", "")

    def test_compare_takes_the_pulse_per_step_the_target_and_the_energies(self):
        dan = self.example("sim", "dan.txt")
        self.set_file("vibcompare", "dan.txt", dan)
        self.set_value("vibcompare-runs", "rk4:1 newmark:1 symplectic:1")
        self.set_value("vibcompare-steps", "100,200")
        self.set_value("vibcompare-target", "5")
        tick = "arguments[0].checked = arguments[1]; arguments[0].dispatchEvent(new Event('change'))"
        for box in ["vibcompare-pulse", "vibcompare-energy"]:
            self.js(tick, self.by_id(box), True)
            self.addCleanup(lambda b=box: self.js(tick, self.by_id(b), False))
        self.addCleanup(self.set_value, "vibcompare-runs", "heun:2 heun:0.5 euler:1")
        self.addCleanup(self.set_value, "vibcompare-steps", "")
        self.addCleanup(self.set_value, "vibcompare-target", "")
        self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibcompare-exit"))
        self.assertEqual(self.run_and_wait("vibcompare"), 0)
        code, files = self.native_compare(dan, [
            "--run", "rk4:1", "--run", "newmark:1", "--run", "symplectic:1", "--steps", "100,200",
            "--target", "5", "--pulse", "steps", "--energy", "energy.csv"])
        self.assertEqual(code, 0)
        for name in ["compare.csv", "errors.csv"]:
            self.assertEqual(without_times(self.output("vibcompare", name)), without_times(files[name]), name)
        # The energies: the exact motion's come from the C library's exp, sin and cos, whose
        # last bit the WebAssembly build's library may set otherwise.
        self.wait_for(lambda b: b.find_elements(By.ID, "vibcompare-download-energy.csv"))
        page = [line.split(b",") for line in self.output("vibcompare", "energy.csv").split(b"\r\n")]
        native = [line.split(b",") for line in files["energy.csv"].split(b"\r\n")]
        self.assertEqual(page[0], native[0])
        self.assertEqual(len(page), len(native))
        scale = max(abs(float(f)) for row in native[1:] for f in row[5:] if f)
        for got, want in zip(page[1:], native[1:]):
            self.assertEqual(got[:5], want[:5])
            for g, w in zip(got[5:], want[5:]):
                self.assertLessEqual(abs(float(g) - float(w)), 1e-12 * scale, (got, want))

    def test_compare_stops_and_follows_the_live_study(self):
        self.set_file("vibcompare", "dan.txt", LONG_DAN.encode() + b"\r\n")
        self.set_value("vibcompare-steps", "8000,16000,24000,32767")
        self.addCleanup(self.set_value, "vibcompare-steps", "")
        self.by_id("vibcompare-run").click()
        section = self.by_id("vibcompare")
        self.wait_for(lambda b: section.get_attribute("data-state") == "running")
        self.by_id("vibcompare-stop").click()
        self.assertEqual(self.wait_for_exit("vibcompare"), 255, self.by_id("vibcompare-exit").text + self.by_id("vibcompare-screen").text[-300:])
        self.assertTrue(self.by_id("vibcompare-run").is_enabled())
        # Following the live study: its numbers, once they rest, are the comparison's dan.txt.
        self.set_value("vibcompare-steps", "")
        self.by_id("vibcompare-live").click()
        self.addCleanup(lambda: self.by_id("vibcompare-live").is_selected() and self.by_id("vibcompare-live").click())
        self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibcompare-exit"))
        self.set_value("live-n-value", "150")
        self.js("arguments[0].dispatchEvent(new Event('input'))", self.by_id("live-n-value"))
        self.assertEqual(self.wait_for_exit("vibcompare"), 0)
        line = self.live_line()
        self.assertTrue(line.endswith(" 150"), line)
        self.assertEqual(self.by_id("vibcompare-in-dan.txt").get_attribute("value"), line + "\n")
        code, files = self.native_compare((line + "\r\n").encode(), [])
        self.assertEqual(without_times(self.output("vibcompare", "errors.csv")), without_times(files["errors.csv"]))
        self.set_value("live-n-value", "100")
        self.js("arguments[0].dispatchEvent(new Event('input'))", self.by_id("live-n-value"))

    def test_compare_follows_no_more_once_its_box_is_cleared(self):
        # Ticking the box, or a change of the live study's numbers, starts the comparison
        # again once the numbers rest; clearing the box before then drops that run: nothing
        # runs, and dan.txt stays as it was.
        self.set_file("vibcompare", "dan.txt", self.example("sim", "dan.txt"))
        before = self.by_id("vibcompare-in-dan.txt").get_attribute("value")
        self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibcompare-exit"))
        live = self.by_id("vibcompare-live")
        live.click()
        self.set_value("live-n-value", "120")
        self.addCleanup(lambda: self.js("arguments[0].value = '100'; arguments[0].dispatchEvent("
                                        "new Event('input'))", self.by_id("live-n-value")))
        self.js("arguments[0].dispatchEvent(new Event('input'))", self.by_id("live-n-value"))
        live.click()
        self.assertFalse(live.is_selected())
        # A timer of the page set now ends after the rerun's would have (they end in turn).
        self.browser.execute_async_script("setTimeout(arguments[arguments.length - 1], 1000)")
        self.assertEqual(self.by_id("vibcompare-in-dan.txt").get_attribute("value"), before)
        self.assertNotEqual(self.by_id("vibcompare").get_attribute("data-state"), "running")
        self.assertIsNone(self.by_id("vibcompare-exit").get_attribute("data-code"))

    def extracted_points(self):
        """danV1.txt as vibextract makes it from vibheun2's result of the example."""
        def make():
            _, files = native_run(os.path.join(NATIVE, "sim", "vibheun2"),
                                  {"dan.txt": self.example("sim", "dan.txt")})
            _, files = native_run(os.path.join(NATIVE, "vibextract", "vibextract"),
                                  {"rez22.txt": files["rez22.txt"]}, arguments=["rez22.txt"])
            return files["danV1.txt"]
        return native_once("danV1.txt", make)

    def test_a_fit_shows_the_quality_fitview_gives(self):
        cases = [  # program, its data file, the bytes, count and degree answered
            ("lsqfitv1", "danV1.txt", self.extracted_points(), 101, 3),
            ("lsqfitv2", "danV2.txt", self.example("fit", "danV2.txt"), 10, 4),
        ]
        for program, name, data, count, degree in cases:
            with self.subTest(program=program):
                self.set_file(program, name, data)
                self.by_id(f"{program}-run").click()
                screen = self.by_id(f"{program}-screen")
                self.wait_for_keys(program)
                screen.send_keys(str(count), Keys.ENTER)
                self.wait_for(lambda b: "stepen" in screen.text)
                screen.send_keys(str(degree), Keys.ENTER)
                self.assertEqual(self.wait_for_exit(program), 0)
                self.wait_for(lambda b: b.execute_script(
                    f"return document.querySelectorAll('#{program}-quality tbody tr').length") > 0)
                shown = self.js(f"""return [...document.querySelectorAll('#{program}-quality tbody tr')]
                    .map((tr) => [...tr.children].map((c) => c.textContent));""")
                folder = self.write_folder({name: data})
                done = subprocess.run(
                    [os.path.join(NATIVE, "fitview", "fitview"), "--count", str(count), "--degree",
                     str(degree), "--summary", "s.csv", name], capture_output=True, cwd=folder)
                self.assertEqual(done.returncode, 0)
                # The figures as fitview's summary file has them, a column a fit.
                lines = read(os.path.join(folder, "s.csv")).decode().split("\r\n")
                header = lines[0].split(",")
                fits = {line.split(",")[0]: dict(zip(header, line.split(","))) for line in lines[1:] if line}
                self.assertEqual(len(shown), len(header) - 1)
                for row, field in zip(shown, header[1:]):
                    self.assertEqual(row[1:], [fits["suite"][field], fits["reference"][field]])
                self.assertEqual(shown[0][0], "rms residual")
                drawn, panels = self.drawn_pixels(f"{program}-fit-canvas")
                self.assertEqual(panels, "2")
                self.assertGreater(drawn, 2000)

    # --- Text, links, kept inputs, outputs, figures, reach ---------------------------------

    def test_text_outside_latin1_reaches_the_program_as_utf8(self):
        # What is typed is what a text editor saves: the native program's exit code and
        # words on the same UTF-8 file. Typed through the keyboard where the driver can (the
        # emoji, outside the first plane, is put in as an input method would).
        cases = [("Unicode minus", "1 1 0.098 0.196 \u22120.05 0 0 0 100", True),
                 ("full-width digits", "\uff11 1 0.098 0.196 0 0 0 0 100", True),
                 ("Cyrillic letter", "1 1 0.098 0.196 0 0 0 0 1\u043e0", True),
                 ("emoji", "1 1 0.098 0.196 0 0 0 0 100 \U0001F600", False)]
        area = self.by_id("vibheun2-in-dan.txt")
        for what, line, typed in cases:
            with self.subTest(what=what):
                area.clear()
                if typed:
                    area.send_keys(line)
                else:
                    self.js("arguments[0].value = arguments[1]; arguments[0].dispatchEvent("
                            "new InputEvent('input', { inputType: 'insertText' }))", area, line)
                self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibheun2-exit"))
                code = self.run_and_wait("vibheun2")
                done = subprocess.run([os.path.join(NATIVE, "sim", "vibheun2")], stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT,
                                      cwd=self.write_folder({"dan.txt": (line + "\r\n").encode()}))
                self.assertEqual(code, done.returncode)
                self.assertEqual(self.by_id("vibheun2-screen").text,
                                 done.stdout.decode().replace("\r\n", "\n").strip())
        self.set_file("vibheun2", "dan.txt", self.example("sim", "dan.txt"))

    def test_a_paste_of_any_size_reaches_the_dialogue(self):
        self.set_file("lsqfitv1", "danV1.txt", self.example("fit", "danV1.txt"))
        self.browser.get_log("browser")
        self.by_id("lsqfitv1-run").click()
        self.wait_for_keys("lsqfitv1")
        screen = self.by_id("lsqfitv1-screen")
        self.js("""const data = new DataTransfer(); data.setData('text/plain', '7'.repeat(150000));
            arguments[0].dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true,
              cancelable: true }));""", screen)
        # The line editor keeps 126 bytes of the line, as at a terminal (over two rows).
        self.wait_for(lambda b: "7" * 70 in screen.text, 60)
        screen.send_keys(Keys.CONTROL + "c")
        self.assertEqual(self.wait_for_exit("lsqfitv1"), 255)
        self.assertEqual([e for e in self.browser.get_log("browser") if e["level"] == "SEVERE"], [])

    def test_inputs_are_kept_across_a_reload_until_reset(self):
        area = self.by_id("vibeuler1-in-dan.txt")
        area.clear()
        area.send_keys("1 2 0.098 0.196 0 0 0 0 77")
        self.addCleanup(lambda: self.by_id("reset-all").click())
        self.load()
        self.assertEqual(self.by_id("vibeuler1-in-dan.txt").get_attribute("value"), "1 2 0.098 0.196 0 0 0 0 77")
        self.by_id("reset-all").click()
        self.assertEqual(self.by_id("vibeuler1-in-dan.txt").get_attribute("value").replace("\n", "\r\n").encode(),
                         self.example("sim", "dan.txt"))
        self.load()
        self.assertEqual(self.by_id("vibeuler1-in-dan.txt").get_attribute("value").replace("\n", "\r\n").encode(),
                         self.example("sim", "dan.txt"))

    def test_a_link_gives_the_same_comparison_and_names_a_bad_value(self):
        self.addCleanup(lambda: (self.browser.get(ADDRESS.split("#")[0]), self.load(),
                                 self.by_id("reset-all").click()))
        dan = b"0.2 10 0.002 0.001 0.01 0 0.5 0 700\r\n"
        self.set_file("vibcompare", "dan.txt", dan)
        self.set_value("vibcompare-runs", "heun:0.013 euler:3.25")
        self.set_value("vibcompare-steps", "350,1400")
        self.by_id("vibcompare-link").click()
        self.wait_for(lambda b: "#vibcompare?" in b.current_url)
        link = self.browser.current_url
        # A fresh page, from the examples, opened at the link.
        self.by_id("reset-all").click()
        self.browser.get("about:blank")
        self.browser.get(link)
        self.wait_for(lambda b: b.execute_script("return document.body.dataset.ready") == "yes")
        self.assertEqual(self.by_id("vibcompare-runs").get_attribute("value"), "heun:0.013 euler:3.25")
        self.assertEqual(self.run_and_wait("vibcompare"), 0)
        code, files = self.native_compare(dan, ["--run", "heun:0.013", "--run", "euler:3.25", "--steps", "350,1400"])
        self.assertEqual(without_times(self.output("vibcompare", "compare.csv")), without_times(files["compare.csv"]))
        # What a link names that the page cannot take is said.
        self.browser.get(link.split("#")[0] + "#vibcompare?live=maybe&bogus=1&runs=heun%3A2")
        self.wait_for(lambda b: "could not be followed" in b.find_element(By.ID, "link-status").text)
        said = self.by_id("link-status").text
        self.assertIn('"maybe"', said)
        self.assertIn('"bogus"', said)
        self.assertEqual(self.by_id("vibcompare-runs").get_attribute("value"), "heun:2")

    def test_outputs_as_a_zip_and_figures_as_pictures(self):
        import io
        import zipfile
        self.set_file("vibcompare", "dan.txt", self.example("sim", "dan.txt"))
        self.js("delete document.getElementById('vibcompare').dataset.figure")
        self.assertEqual(self.run_and_wait("vibcompare"), 0)
        self.wait_for_figure("vibcompare")
        self.by_id("vibcompare-zip").click()
        self.wait_for(lambda b: b.find_elements(By.ID, "vibcompare-download-all"))
        with zipfile.ZipFile(io.BytesIO(self.output("vibcompare", "all"))) as z:
            self.assertEqual(sorted(z.namelist()), ["compare.csv", "errors.csv"])
            for name in z.namelist():
                self.assertEqual(z.read(name), self.output("vibcompare", name))
        for kind, start in [("png", b"\x89PNG\r\n"), ("svg", b"<?xml")]:
            with self.subTest(picture=kind):
                self.by_id(f"vibcompare-{kind}").click()
                self.wait_for(lambda b: b.find_elements(By.ID, "vibcompare-download-picture"))
                href = self.by_id("vibcompare-download-picture").get_attribute("href")
                self.assertTrue(self.fetch(href).startswith(start))

    def test_a_long_run_shows_its_progress(self):
        self.set_file("vibcompare", "dan.txt", LONG_DAN.encode() + b"\r\n")
        self.set_value("vibcompare-steps", "8000,16000,24000,32767")
        self.addCleanup(self.set_value, "vibcompare-steps", "")
        self.by_id("vibcompare-run").click()
        self.wait_for(lambda b: not b.find_element(By.ID, "vibcompare-progress").get_attribute("hidden"))
        self.assertRegex(self.by_id("vibcompare-progress-text").text, r"^\d+\.\d s")
        self.by_id("vibcompare-stop").click()
        self.assertEqual(self.wait_for_exit("vibcompare"), 255)
        self.assertTrue(self.by_id("vibcompare-screen").text.endswith("^C"))
        self.assertTrue(self.by_id("vibcompare-progress").get_attribute("hidden"))

    def test_the_live_study_says_why_a_run_stopped(self):
        caption = lambda: self.by_id("live-caption").text
        self.addCleanup(lambda: self.live_run(lambda: self.js(
            "const b = document.getElementById('live-d1-value'); b.value = '0.098'; b.dispatchEvent(new Event('input'))")))
        self.live_run(lambda: self.js(
            "const b = document.getElementById('live-d1-value'); b.value = '0'; b.dispatchEvent(new Event('input'))"))
        done = subprocess.run([os.path.join(NATIVE, "sim", "vibheun2")], capture_output=True,
                              cwd=self.write_folder({"dan.txt": (self.live_line() + "\r\n").encode()}))
        self.assertEqual(done.returncode, 200)
        self.assertIn("exit code 200", caption())
        self.assertIn(done.stderr.decode().strip().split(": ", 1)[1][:60], caption())

    def test_keyboard_reach_skip_link_contents_and_focus(self):
        # The skip link comes first, and is seen when it has the focus.
        skip = self.js("return document.querySelector('a[href], button, input, select, textarea')")
        self.assertEqual(skip.get_attribute("class"), "skip")
        self.js("arguments[0].focus()", skip)
        self.assertGreaterEqual(self.js("return arguments[0].getBoundingClientRect().top", skip), 0)
        self.assertEqual(skip.get_attribute("href").split("#")[1], "programs")
        for link in self.browser.find_elements(By.CSS_SELECTOR, "#contents a"):
            self.assertTrue(self.js("return !!document.getElementById(arguments[0])",
                                    link.get_attribute("href").split("#")[1]))
        # Run by the keyboard: the focus stays on a control that can be used.
        run = self.by_id("vibheun05-run")
        self.js("arguments[0].focus()", run)
        self.js("arguments[0].removeAttribute('data-code')", self.by_id("vibheun05-exit"))
        run.send_keys(Keys.ENTER)
        self.wait_for_exit("vibheun05")
        self.assertIn(self.js("return document.activeElement.id"), ["vibheun05-run", "vibheun05-stop"])
        # Wide tables and screens scroll in boxes of their own that the keyboard reaches.
        for box in self.browser.find_elements(By.CSS_SELECTOR, ".table-wrap, pre.term"):
            self.assertEqual(box.get_attribute("tabindex"), "0")

    def test_zy_axe_finds_nothing_critical_or_serious(self):
        # After every program has run (the cases before this one ran each).
        with open(AXE, encoding="utf-8") as f:
            self.js(f.read() + "; return 0")
        found = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, { resultTypes: ['violations'] }).then((r) => done(
              r.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
                .map((v) => [v.id, v.impact, v.nodes.slice(0, 3).map((n) => n.target.join(' '))])));""")
        self.assertEqual(found, [])

    def test_touch_screen_360_targets_and_no_sideways_scroll(self):
        # A phone's touch screen at 360 pixels: every control at least 44 by 44 pixels, and
        # no sideways scroll with every section and report open.
        b = self.browser
        b.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 360, "height": 740,
                                                                    "deviceScaleFactor": 2, "mobile": True})
        b.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        b.execute_cdp_cmd("Emulation.setEmitTouchEventsForMouse", {"enabled": True})
        def restore():
            b.execute_cdp_cmd("Emulation.setEmitTouchEventsForMouse", {"enabled": False})
            b.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
            b.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            self.load()
        self.addCleanup(restore)
        self.load()
        self.assertTrue(self.js("return matchMedia('(pointer: coarse)').matches"))
        self.js("for (const d of document.querySelectorAll('details')) d.open = true;"
                "for (const b of document.querySelectorAll('.study[hidden]')) b.hidden = false;")
        self.assertLessEqual(self.js("return document.documentElement.scrollWidth"), 360)
        small = self.js("""return [...document.querySelectorAll(
              'button, select, input, textarea, summary, a.download, nav a, .to-contents a')]
            .filter((e) => e.getClientRects().length && getComputedStyle(e).opacity !== '0')
            .map((e) => [e.id || e.textContent.trim().slice(0, 30), e.getBoundingClientRect()])
            .filter(([, r]) => r.width < 44 || r.height < 44).map(([n, r]) => [n, r.width, r.height]);""")
        self.assertEqual(small, [])

    def test_targets_are_never_under_24_pixels(self):
        small = self.js("""return [...document.querySelectorAll(
              'button, select, input, textarea, summary, a.download, nav a, .to-contents a')]
            .filter((e) => e.getClientRects().length && getComputedStyle(e).opacity !== '0')
            .map((e) => [e.id || e.textContent.trim().slice(0, 30), e.getBoundingClientRect()])
            .filter(([, r]) => r.width < 24 || r.height < 24).map(([n, r]) => [n, r.width, r.height]);""")
        self.assertEqual(small, [])

    def test_curveplot_in_colours_of_high_contrast(self):
        files = {name: self.example("plot", name) for name in ["D.txt", "D2.txt", "V1.txt", "V2.txt"]}
        for name, data in files.items():
            self.set_file("curveplot", name, data)
        self.by_id("curveplot-run").click()
        self.wait_for_keys("curveplot")
        native = native_rendering(files)
        Select(self.by_id("curveplot-palette")).select_by_value("contrast")
        high = self.canvas_rgb("curveplot-canvas")
        self.assertNotEqual(high, native)
        # Every colour drawn on the black ground is at least 7:1 against it.
        colours = {high[i:i + 3] for i in range(0, len(high), 3)} - {b"\x00\x00\x00"}
        luminance = lambda c: sum(w * ((v / 255) / 12.92 if v / 255 <= 0.03928 else ((v / 255 + 0.055) / 1.055) ** 2.4)
                                  for w, v in zip((0.2126, 0.7152, 0.0722), c))
        self.assertGreaterEqual(min((luminance(c) + 0.05) / 0.05 for c in colours), 7)
        Select(self.by_id("curveplot-palette")).select_by_value("suite")
        self.assertEqual(self.canvas_rgb("curveplot-canvas"), native)
        self.by_id("curveplot-close").click()
        self.assertEqual(self.wait_for_exit("curveplot"), 0)

    def test_zz_a_normal_run_logs_no_error_and_loads_what_is_shipped(self):
        # Last in its window: it loads the page again.
        self.browser.get_log("browser")
        self.load()
        self.set_file("lsqfitv1", "danV1.txt", self.example("fit", "danV1.txt"))
        self.assertEqual(self.run_and_wait("vibheun2"), 0)
        self.by_id("lsqfitv1-run").click()
        self.wait_for_keys("lsqfitv1")
        self.by_id("lsqfitv1-screen").send_keys("3", Keys.ENTER)
        self.wait_for(lambda b: "stepen" in self.by_id("lsqfitv1-screen").text)
        self.by_id("lsqfitv1-screen").send_keys("1", Keys.ENTER)
        self.assertEqual(self.wait_for_exit("lsqfitv1"), 0)
        self.by_id("curveplot-run").click()
        self.wait_for_keys("curveplot")
        self.by_id("curveplot-close").click()
        self.assertEqual(self.wait_for_exit("curveplot"), 0)
        self.assertEqual([e for e in self.browser.get_log("browser") if e["level"] != "INFO"], [])
        loaded = set(self.js("""return [location.href, ...performance.getEntriesByType('resource').map((e) => e.name),
            ...[...document.querySelectorAll('link[rel=icon]')].map((l) => l.href)]
            .map((u) => new URL(u).pathname)"""))
        shipped = {"/" + os.path.relpath(os.path.join(folder, name), SITE)
                   for folder, _, names in os.walk(SITE) for name in names}
        self.assertEqual(shipped - loaded - {"/index.html"}, set())
        self.assertIn("/", loaded)


class Phone(PageCases, unittest.TestCase):
    WINDOW = (390, 844)


class Laptop(PageCases, unittest.TestCase):
    WINDOW = (1366, 768)


def main():
    """With no arguments, the two window sizes at once, each in a browser of its own (the
    cases wait on the browser more than they compute); their reports one after the other."""
    if len(sys.argv) > 1:
        unittest.main(verbosity=2)
        return
    runs = [subprocess.Popen([sys.executable, os.path.abspath(__file__), size],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            for size in ("Phone", "Laptop")]
    codes = []
    for run in runs:
        output, _ = run.communicate()
        sys.stdout.buffer.write(output)
        codes.append(run.returncode)
    sys.exit(max(codes))


if __name__ == "__main__":
    main()
