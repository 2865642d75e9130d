#!/usr/bin/env python3
"""Benchmarks of the page in headless Chromium, served from 127.0.0.1 (after
scripts/web.sh and the default build):

- the page's programs loaded, its first result (the live study's first run and drawing)
  and the page ready (vibextract's input filled too), from the start of the navigation;
- vibheun2 on the example (n = 100) and with n = 32767 in the page: the run, from Run to
  its files shown, against the native program started as a process;
- the live study with n = 2000: a change of a number to the curves drawn again;
- the page's own 10 ms timer while the three simulations run at once at n = 32767: the
  longest it was held up beyond its 10 ms (the programs run in workers), against the
  longest of those runs (the goal: held up for far less than a run takes).

Usage: web_bench.py [--screenshot PNG]   (the README's picture of the page)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "tests", "web"))
import browser_test as page  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

ROUNDS = 7
DAN_32767 = "1 1 0.098 0.196 0 0 0 0 32767"


# The native peer: the optimised benchmark build when there is one.
NATIVE_PROGRAM = next(p for p in [os.path.join(page.ROOT, "build", "bench", "sim", "vibheun2"),
                                  os.path.join(page.NATIVE, "sim", "vibheun2")]
                      if os.path.exists(p) or p.startswith(page.NATIVE))


def native_ms(dan):
    times = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "dan.txt"), "w") as f:
            f.write(dan + "\r\n")
        for _ in range(ROUNDS):
            started = time.perf_counter()
            subprocess.run([NATIVE_PROGRAM], cwd=folder, check=True)
            times.append((time.perf_counter() - started) * 1000)
    return statistics.median(times)


def page_run_ms(browser, dan):
    area = browser.find_element(By.ID, "vibheun2-in-dan.txt")
    browser.execute_script("arguments[0].value = arguments[1]", area, dan)
    times = []
    for _ in range(ROUNDS):
        exit_line = browser.find_element(By.ID, "vibheun2-exit")
        browser.execute_script("arguments[0].removeAttribute('data-code')", exit_line)
        browser.find_element(By.ID, "vibheun2-run").click()
        WebDriverWait(browser, 60).until(lambda b: exit_line.get_attribute("data-code") == "0")
        times.append(browser.execute_script(
            "return performance.getEntriesByName('vibheun2-run').pop().duration"))
    return statistics.median(times)


def timer_delay_ms(browser):
    """The longest delay of a 10 ms timer of the page beyond its 10 ms while the three
    simulations run at n = 32767, the largest and the median of ROUNDS rounds, and the
    median of each round's longest run."""
    programs = ["vibheun2", "vibheun05", "vibeuler1"]
    for program in programs:
        area = browser.find_element(By.ID, f"{program}-in-dan.txt")
        browser.execute_script("arguments[0].value = arguments[1]", area, DAN_32767)
    delays, runs = [], []
    for _ in range(ROUNDS):
        browser.execute_script("""
            window.benchDelay = 0;
            let last = performance.now();
            window.benchTimer = setInterval(() => {
              const now = performance.now();
              window.benchDelay = Math.max(window.benchDelay, now - last - 10); last = now; }, 10);
            for (const p of arguments[0]) {
              document.getElementById(p + '-exit').removeAttribute('data-code');
              document.getElementById(p + '-run').click();
            }""", programs)
        for program in programs:
            exit_line = browser.find_element(By.ID, f"{program}-exit")
            WebDriverWait(browser, 60).until(lambda b: exit_line.get_attribute("data-code") == "0")
        delays.append(browser.execute_script(
            "clearInterval(window.benchTimer); return window.benchDelay"))
        runs.append(browser.execute_script(
            "return Math.max(...arguments[0].map("
            "(p) => performance.getEntriesByName(p + '-run').pop().duration))", programs))
    return max(delays), statistics.median(delays), statistics.median(runs)


def live_ms(browser):
    n = browser.find_element(By.ID, "live-n-value")
    n.clear()
    n.send_keys("2000")
    times = []
    for value in ["1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"]:
        field = browser.find_element(By.ID, "live-m1-value")
        runs = browser.execute_script("return performance.getEntriesByName('live-run').length")
        browser.execute_script(
            "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
            field, value)
        WebDriverWait(browser, 30).until(lambda b: b.execute_script(
            "return performance.getEntriesByName('live-run').length") > runs)
        time.sleep(0.05)
        times.append(browser.execute_script(
            "return performance.getEntriesByName('live-run').pop().duration"))
    return statistics.median(times)


def screenshot(browser, path):
    """The page with a fit dialogue answered and the plot on the screen."""
    browser.set_window_size(1400, 1560)
    with open(os.path.join(page.EXAMPLES, "fit", "answersV2.txt")) as f:
        answers = f.read().split()
    browser.find_element(By.ID, "lsqfitv2-run").click()
    screen = browser.find_element(By.ID, "lsqfitv2-screen")
    for answer in answers:
        WebDriverWait(browser, 30).until(
            lambda b: b.execute_script("return document.body.dataset.lsqfitv2Waiting") == "yes")
        screen.send_keys(answer, Keys.ENTER)
        time.sleep(0.1)
    browser.find_element(By.ID, "curveplot-run").click()
    browser.execute_script("document.getElementById('curveplot').scrollIntoView()")
    WebDriverWait(browser, 30).until(
        lambda b: b.execute_script("return document.body.dataset.curveplotWaiting") == "yes")
    time.sleep(0.3)
    browser.save_screenshot(path)
    browser.find_element(By.ID, "curveplot-close").click()


def main():
    server, address = page.serve()
    downloads, profile = tempfile.mkdtemp(), tempfile.mkdtemp()
    browser = page.start_browser(downloads, profile)
    try:
        loads = []
        for _ in range(ROUNDS):
            browser.get(address + "?" + str(time.time()))
            WebDriverWait(browser, 30).until(
                lambda b: b.execute_script("return document.body.dataset.ready") == "yes")
            loads.append(browser.execute_script(
                "return ['programs-loaded', 'first-result', 'ready'].map("
                "(m) => performance.getEntriesByName(m)[0].startTime)"))
        loaded = statistics.median(x[0] for x in loads)
        first = statistics.median(x[1] for x in loads)
        ready = statistics.median(x[2] for x in loads)
        example_page = page_run_ms(browser, "1 1 0.098 0.196 0 0 0 0 100")
        example_native = native_ms("1 1 0.098 0.196 0 0 0 0 100")
        long_page = page_run_ms(browser, DAN_32767)
        long_native = native_ms(DAN_32767)
        live = live_ms(browser)
        delay_max, delay_median, longest_run = timer_delay_ms(browser)
        if "--screenshot" in sys.argv:
            screenshot(browser, sys.argv[sys.argv.index("--screenshot") + 1])
    finally:
        browser.quit()
        server.terminate()
        server.wait()
    print(f"medians of {ROUNDS} runs, headless Chromium, page from 127.0.0.1")
    print(f"| programs loaded (seven scripts, a worker each) | {loaded:.0f} ms |")
    print(f"| first result (live study run and drawn) | {first:.0f} ms |")
    print(f"| page ready (vibextract's input filled too) | {ready:.0f} ms |")
    print(f"| vibheun2 n=100 in the page / native | {example_page:.1f} ms / {example_native:.1f} ms |")
    print(f"| vibheun2 n=32767 in the page / native | {long_page:.1f} ms / {long_native:.1f} ms "
          f"({long_page / long_native:.2f}x) |")
    print(f"| live study n=2000, change to curves drawn | {live:.1f} ms |")
    print(f"| the page's 10 ms timer held up, three simulations n=32767 at once: "
          f"largest / median of {ROUNDS} | {delay_max:.0f} ms / {delay_median:.0f} ms "
          f"(the longest run {longest_run:.0f} ms) |")


if __name__ == "__main__":
    main()
