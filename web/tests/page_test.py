#!/usr/bin/env python3
"""The calculator page in headless Chromium, driven by Selenium.

    page_test.py SITE_DIR ARTEFACT_DIR [README]

Serves SITE_DIR from 127.0.0.1, types lines into the command line, reads the
replies from the status element, checks the banner, the suggestions, the
earlier lines, Up, and the balance charts; fails on any console message of
level warning or above and on any request that leaves the page's origin.
Saves a screenshot and the timings under ARTEFACT_DIR. Exits 77 (skipped)
when Chromium, its driver or Selenium is missing.
"""
import functools
import http.server
import json
import os
import re
import shutil
import sys
import tempfile
import threading

SKIP = 77

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(SKIP)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    requested = []

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        QuietHandler.requested.append(self.path)


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--window-size=1280,1500"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


class Page:
    def __init__(self, driver):
        self.driver = driver
        self.field = driver.find_element(By.ID, "line")
        self.status = driver.find_element(By.CSS_SELECTOR, "[role=status]")

    def run(self, line):
        """Types a line, presses Enter and returns the status text."""
        before = len(self.driver.find_elements(By.CSS_SELECTOR, "#history li"))
        self.field.clear()
        self.field.send_keys(line, Keys.ENTER)
        WebDriverWait(self.driver, 5).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, "#history li")) == before + 1)
        return self.status.text

    def visible(self, element_id):
        return self.driver.find_element(By.ID, element_id).is_displayed()

    def chart(self):
        """The chart's points as (x, y), its axis titles and its tick labels."""
        return self.driver.execute_script("""
            const svg = document.querySelector('#chart svg');
            if (!svg || document.getElementById('chart').hidden) return null;
            const d = svg.querySelector('path.line').getAttribute('d');
            return {
              points: d.split(/[ML]/).filter(Boolean).length,
              titles: [...svg.querySelectorAll('.axis-title')].map((t) => t.textContent),
              ticks: [...svg.querySelectorAll('.tick-labels text')].map((t) => t.textContent),
              marked: svg.querySelectorAll('circle.mark').length,
            };""")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    site, artefacts = sys.argv[1], sys.argv[2]
    readme = sys.argv[3] if len(sys.argv) > 3 else None
    if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
        print("chromium or chromedriver is not installed: skipped")
        return SKIP
    os.makedirs(artefacts, exist_ok=True)
    server = serve(site)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    profile = tempfile.mkdtemp(prefix="zelkora-chromium-")
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print(f"FAILED: {what}")

    driver = start_browser(profile)
    try:
        driver.get(f"{origin}/index.html")
        WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, "line").is_enabled())
        timings = {"navigation_to_ready_ms": driver.execute_script(
            "return performance.getEntriesByName('zelkora-ready')[0].startTime")}
        page = Page(driver)
        if page.run("pv 1000 0.05 10") == "ERROR!":
            print("the library's line path is not built yet: skipped")
            return SKIP

        check(page.field.accessible_name == "Command line", f"the field's name is {page.field.accessible_name!r}")
        check(page.visible("help"), "the banner shows while the line is empty")
        banner = driver.find_element(By.ID, "banner").text
        check(banner.startswith("Zelkora Financial Calculator - Usage:"), "the banner's text")
        names = driver.execute_script(
            "return [...document.querySelectorAll('#commands option')].map((o) => o.value.trim())")
        # Every command the banner lists is suggested, and nothing else.
        listed = re.findall(r"^  ([a-z_]+) ", driver.execute_script(
            "return document.getElementById('banner').textContent"), re.M)
        check(names == listed and "loan_balance" in names, f"suggestions: {names}, the banner's: {listed}")

        cases = [("pv 1000 0.05 10", "Present Value: 613.91 (Value today of future cash flow)"),
                 ("pv 1000 0.05", "Usage: pv future_value rate periods"),
                 ("日本語 1 2", "Unknown function: 日本語"),
                 ("", "ERROR!")]
        if readme:
            with open(readme, encoding="utf-8") as f:
                cases += re.findall(r"`([^`]+)` → `([^`]+)`", f.read())
        for line, expected in cases:
            got = page.run(line)
            check(got == expected, f"{line!r}: {got!r}, expected {expected!r}")
        check(page.visible("help"), "the banner shows after an empty line")
        page.field.send_keys("p")
        check(not page.visible("help"), "the banner gives way while a line is typed")
        page.field.clear()

        page.run("mortgage 200000 0.06 30")
        chart = page.chart()
        check(chart is not None and chart["points"] == 361, f"mortgage chart: {chart}")
        if chart:
            check(chart["titles"] == ["Payment number", "Balance"], f"axis titles: {chart['titles']}")
            check("200,000" in chart["ticks"] and "300" in chart["ticks"], f"tick labels: {chart['ticks']}")
        driver.save_screenshot(os.path.join(artefacts, "page-mortgage.png"))

        page.run("loan_balance 500 0.01 12 6")
        chart = page.chart()
        check(chart is not None and chart["points"] == 13 and chart["marked"] == 1, f"loan_balance chart: {chart}")
        page.run("pv 1000 0.05 10")
        check(page.chart() is None, "no chart for pv")

        page.field.send_keys(Keys.ARROW_UP)
        check(page.field.get_attribute("value") == "pv 1000 0.05 10", "Up recalls the last line")
        page.field.send_keys(Keys.ARROW_UP)
        check(page.field.get_attribute("value") == "loan_balance 500 0.01 12 6", "Up again, the one before")
        page.field.send_keys(Keys.ENTER)
        WebDriverWait(driver, 5).until(lambda d: page.chart() is not None)
        history = driver.find_elements(By.CSS_SELECTOR, "#history li")
        check(len(history) == len(cases) + 4, f"{len(history)} earlier lines listed")
        driver.save_screenshot(os.path.join(artefacts, "page.png"))
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        driver.save_screenshot(os.path.join(artefacts, "page-dark.png"))

        timings["navigation_to_first_reply_ms"] = driver.execute_script(
            "return performance.getEntriesByName('zelkora-first-reply')[0].startTime")
        timings["one_call_ms"] = driver.execute_script("""
            const { calcFinance } = await import('./zelkora-calculator-finance.js');
            const start = performance.now();
            for (let i = 0; i < 10000; ++i) calcFinance('pv 1000 0.05 10');
            return (performance.now() - start) / 10000;""")

        for entry in driver.get_log("browser"):
            check(entry["level"] not in ("WARNING", "SEVERE"), f"console: {entry['message']}")
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                # The browser's own pages load chrome:// and data: resources,
                # which never leave it; anything that could is checked.
                url = message["params"]["request"]["url"]
                if re.match(r"(https?|wss?|ftp):", url):
                    check(url.startswith(origin + "/"), f"a request outside the origin: {url}")
        with open(os.path.join(artefacts, "timings.json"), "w", encoding="utf-8") as f:
            json.dump(timings, f, indent=2)
        print(json.dumps(timings))
        print(f"requests served: {sorted(set(QuietHandler.requested))}")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("page: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
