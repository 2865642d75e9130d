#!/usr/bin/env python3
"""The page in a real browser (headless Chromium driven by chromedriver), served on
127.0.0.1 from build/web/site, against the native programs of build/default:

- vibheun2 runs on the example, and the downloaded rez22.txt is the native one, byte for byte;
  a fault stop shows the native message line and exit code;
- lsqfitv1's dialogue is typed (with a Backspace) and the report is the native one; Ctrl-C
  in the dialogue ends the run with exit code 255 and "^C" on the screen;
- curveplot draws on its canvas exactly the native offscreen rendering, and Enter ends it;
- "Use this result" carries vibheun05's result through vibextract to curveplot, whose canvas
  is then the native rendering of the native vibextract's files;
- the live study redraws for every change.

Usage: browser_test.py   (after scripts/web.sh and the default build)
"""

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
from selenium.webdriver.support.ui import WebDriverWait

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
SITE = os.path.join(ROOT, "build", "web", "site")
NATIVE = os.path.join(ROOT, "build", "default")
EXAMPLES = os.path.join(ROOT, "examples")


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


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.address = serve()
        cls.downloads = tempfile.mkdtemp()
        cls.profile = tempfile.mkdtemp()
        cls.browser = start_browser(cls.downloads, cls.profile)
        cls.browser.get(cls.address)
        cls.wait_for(lambda b: b.execute_script("return document.body.dataset.ready") == "yes")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.terminate()
        cls.server.wait()
        shutil.rmtree(cls.downloads, ignore_errors=True)
        shutil.rmtree(cls.profile, ignore_errors=True)

    @classmethod
    def wait_for(cls, condition, seconds=30):
        return WebDriverWait(cls.browser, seconds).until(condition)

    def by_id(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def run_and_wait(self, program):
        exit_line = self.by_id(f"{program}-exit")
        self.browser.execute_script("arguments[0].removeAttribute('data-code')", exit_line)
        self.by_id(f"{program}-run").click()
        self.wait_for(lambda b: exit_line.get_attribute("data-code") is not None)
        return int(exit_line.get_attribute("data-code"))

    def wait_for_keys(self, program):
        self.wait_for(lambda b: b.execute_script(
            f"return document.body.dataset['{program}Waiting']") == "yes")

    def canvas_rgb(self, canvas_id):
        """The canvas pixels as RGB bytes."""
        data = self.browser.execute_script(f"""
            const c = document.getElementById('{canvas_id}');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i+1], d[i+2]);
            return [c.width, c.height, btoa(s)];""")
        import base64
        self.assertEqual(data[:2], [640, 480])
        return base64.b64decode(data[2])

    def example(self, *path):
        return read(os.path.join(EXAMPLES, *path))

    # --- The cases ---------------------------------------------------------------------

    def test_simulation_download_is_the_native_result(self):
        self.assertEqual(self.run_and_wait("vibheun2"), 0)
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
        done = subprocess.run([os.path.join(NATIVE, "sim", "vibeuler1")], capture_output=True,
                              cwd=self.write_folder({"dan.txt": dan}))
        self.assertEqual(done.returncode, 200)
        self.assertEqual(self.by_id("vibeuler1-screen").text, done.stdout.decode().strip())

    def write_folder(self, files):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder

    def test_fit_dialogue_typed_gives_the_native_report(self):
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
        report = self.browser.execute_script(
            "return document.getElementById('lsqfitv1-download-rezV1.txt').href")
        got = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => {
              done(Array.from(new Uint8Array(b)));
            });""", report)
        code, files = native_run(os.path.join(NATIVE, "fit", "lsqfitv1"),
                                 {"danV1.txt": self.example("fit", "danV1.txt")}, b"3\n1\n")
        self.assertEqual(code, 0)
        self.assertEqual(bytes(got), files["rezV1.txt"])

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
        self.by_id("curveplot-run").click()
        self.wait_for_keys("curveplot")
        files = {name: self.example("plot", name) for name in ["D.txt", "D2.txt", "V1.txt", "V2.txt"]}
        self.assertEqual(self.canvas_rgb("curveplot-canvas"), native_rendering(files))
        self.by_id("curveplot-canvas").send_keys(Keys.ENTER)
        exit_line = self.by_id("curveplot-exit")
        self.wait_for(lambda b: exit_line.get_attribute("data-code") is not None)
        self.assertEqual(exit_line.get_attribute("data-code"), "0")

    def test_use_this_result_reaches_the_plot(self):
        self.assertEqual(self.run_and_wait("vibheun05"), 0)
        self.by_id("vibheun05-use").click()
        self.wait_for_keys("curveplot")
        code, result = native_run(os.path.join(NATIVE, "sim", "vibheun05"),
                                  {"dan.txt": self.example("sim", "dan.txt")})
        code, extracted = native_run(os.path.join(NATIVE, "vibextract", "vibextract"),
                                     {"rez205.txt": result["rez205.txt"]}, arguments=["rez205.txt"])
        self.assertEqual(code, 0)
        plot_files = {n: extracted[n] for n in ["D.txt", "D2.txt", "V1.txt", "V2.txt"]}
        self.assertEqual(self.canvas_rgb("curveplot-canvas"), native_rendering(plot_files))
        fit_data = self.by_id("lsqfitv1-in-danV1.txt").get_attribute("value")
        self.assertEqual(fit_data.replace("\n", "\r\n").encode(), extracted["danV1.txt"])
        self.by_id("curveplot-close").click()
        exit_line = self.by_id("curveplot-exit")
        self.wait_for(lambda b: exit_line.get_attribute("data-code") == "0")

    def test_live_study_redraws_on_every_change(self):
        before = self.browser.execute_script("return document.getElementById('live-caption').textContent")
        field = self.by_id("live-m2-value")
        field.clear()
        field.send_keys("3")
        self.wait_for(lambda b: b.execute_script(
            "return document.getElementById('live-caption').textContent") != before)
        caption = self.by_id("live-caption").text
        self.assertIn("101 rows", caption)


if __name__ == "__main__":
    unittest.main(verbosity=2)
