#!/usr/bin/env python3
"""The calculator page in headless Chromium, driven by Selenium.

    page_test.py SITE_DIR ARTEFACT_DIR [README [AXE_JS]]

Serves SITE_DIR from 127.0.0.1, types lines into the command line, reads the
replies from the status element, checks the banner, the suggestions, the
notes under the reply, the earlier lines, Up, the amortization schedule with
its CSV download and its chart; then at desktop and phone sizes, light and
dark: nothing cut or overflowing, chart labels of at least 11 px, the Run
button's focus ring at 3:1 or more, and axe-core's rules (AXE_JS, axe.min.js
as web/tests/install-axe.sh installs it). Fails on any console message of
level warning or above and on any request that leaves the page's origin.
Saves screenshots of each layout and the timings under ARTEFACT_DIR. Exits
77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import base64
import functools
import http.server
import json
import os
import re
import shutil
import sys
import tempfile
import threading
import time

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

# The layouts every check runs in: a desktop window and a small phone.
LAYOUTS = {"desktop": (1280, 900), "phone": (360, 740)}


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

    def notes(self):
        return [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#notes li")]

    def schedule(self):
        """The schedule table's rows as lists of cell texts, or None when hidden."""
        return self.driver.execute_script("""
            if (document.getElementById('schedule').hidden) return null;
            return [...document.querySelectorAll('#schedule-table tbody tr')].map(
              (tr) => [...tr.children].map((c) => c.textContent));""")

    def marked_rows(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#schedule-table tr.marked th')].map((t) => t.textContent)")

    def chart(self):
        """The chart's points, axis titles, tick labels, marks and its label."""
        return self.driver.execute_script("""
            const svg = document.querySelector('#chart svg');
            if (!svg || document.getElementById('chart').hidden) return null;
            const d = svg.querySelector('path.line').getAttribute('d');
            return {
              points: d.split(/[ML]/).filter(Boolean).length,
              label: svg.getAttribute('aria-label'),
              titles: [...svg.querySelectorAll('.axis-title')].map((t) => t.textContent),
              ticks: [...svg.querySelectorAll('.tick-labels text')].map((t) => t.textContent),
              marked: svg.querySelectorAll('circle.mark').length,
              markLabel: svg.querySelector('.mark-label')?.textContent ?? null,
            };""")


# Measured in the page: what overflows its box without a focusable scroller,
# the smallest chart label as shown, the focus ring of the Run button and its
# contrast with the card behind it (WCAG's formula).
LAYOUT_PROBE = """
const luminance = (colour) => {
  const [r, g, b] = colour.match(/[\\d.]+/g).slice(0, 3).map(Number).map((c) => {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};
const overflowing = [];
for (const el of document.querySelectorAll('body *')) {
  if (!el.getClientRects().length || el.closest('svg')) continue;
  if (el.scrollWidth > el.clientWidth + 1) {
    const style = getComputedStyle(el);
    const scrolls = ['auto', 'scroll'].includes(style.overflowX);
    if (!scrolls || el.tabIndex < 0) overflowing.push(`${el.tagName.toLowerCase()}#${el.id}.${el.className}`);
  }
  const box = el.getBoundingClientRect();
  if (box.right > document.documentElement.clientWidth + 1 && !el.closest('.table-region')) {
    overflowing.push(`${el.tagName.toLowerCase()}#${el.id} ends at ${Math.round(box.right)} px`);
  }
}
const svg = document.querySelector('#chart svg');
let smallest = null;
if (svg && !document.getElementById('chart').hidden) {
  const scale = svg.getScreenCTM().a;
  for (const text of svg.querySelectorAll('text')) {
    const size = parseFloat(getComputedStyle(text).fontSize) * scale;
    smallest = smallest === null ? size : Math.min(smallest, size);
  }
}
const button = document.querySelector('#calculator button[type=submit]');
const style = getComputedStyle(button);
const card = getComputedStyle(document.getElementById('calculator')).backgroundColor;
return {
  pageWidth: document.documentElement.scrollWidth, viewport: document.documentElement.clientWidth,
  overflowing, smallestChartLabel: smallest,
  ringFocused: document.activeElement === button,
  ring: { style: style.outlineStyle, width: parseFloat(style.outlineWidth), colour: style.outlineColor,
          contrastWithCard: contrast(style.outlineColor, card) },
};
"""

AXE_RUN = """
const done = arguments[arguments.length - 1];
axe.run(document, { resultTypes: ['violations'] })
  .then((r) => done(r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)))
  .catch((e) => done([`axe failed: ${e}`]));
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    site, artefacts = sys.argv[1], sys.argv[2]
    readme = sys.argv[3] if len(sys.argv) > 3 else None
    axe_js = sys.argv[4] if len(sys.argv) > 4 else None
    if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
        print("chromium or chromedriver is not installed: skipped")
        return SKIP
    os.makedirs(artefacts, exist_ok=True)
    downloads = os.path.join(artefacts, "downloads")
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(downloads)
    server = serve(site)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    profile = tempfile.mkdtemp(prefix="zelkora-chromium-")
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print(f"FAILED: {what}")

    axe_source = None
    if axe_js and os.path.exists(axe_js):
        with open(axe_js, encoding="utf-8") as f:
            axe_source = f.read()
    elif os.environ.get("CI"):
        check(False, f"axe-core is missing ({axe_js}): run web/tests/install-axe.sh")
    else:
        print(f"axe-core is not installed at {axe_js} (web/tests/install-axe.sh installs it): its checks are skipped")

    driver = start_browser(profile)
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        driver.get(f"{origin}/index.html")
        WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, "line").is_enabled())
        timings = {"navigation_to_ready_ms": driver.execute_script(
            "return performance.getEntriesByName('zelkora-ready')[0].startTime")}
        page = Page(driver)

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
                 ("日本語 1 2", "Unknown function: 日本語")]
        if readme:
            with open(readme, encoding="utf-8") as f:
                cases += re.findall(r"`([^`]+)` → `([^`]+)`", f.read())
        for line, expected in cases:
            got = page.run(line)
            check(got == expected, f"{line!r}: {got!r}, expected {expected!r}")
            check(page.notes() == [], f"{line!r}: notes {page.notes()}")

        # An empty line: the banner alone, no bare ERROR!.
        page.run("")
        check(not page.visible("reply") and page.visible("help"), "an empty line shows the banner alone")
        page.field.send_keys("p")
        check(not page.visible("help"), "the banner gives way while a line is typed")
        page.field.clear()

        # Notes under the reply; the reply itself is the library's.
        for line, reply, notes in [
                ("pv 1,000 0.05 10", "Present Value: 0.61 (Value today of future cash flow)", ["1,000 was read as 1"]),
                ("roi abc 5%", "Return on Investment: -100.00 (ROI percentage)",
                 ["abc was read as 0", "5% was read as 5"]),
                ("mortgage 200000 6 30", None, ["a rate of 6 means 600 %; write 0.06 for 6 %"])]:
            got = page.run(line)
            check(reply is None or got == reply, f"{line!r}: {got!r}, expected {reply!r}")
            check(page.notes() == notes, f"{line!r}: notes {page.notes()}, expected {notes}")

        # The schedule of a mortgage: 360 payments in cents, the last adjusted.
        page.run("mortgage 200000 0.06 30")
        rows = page.schedule()
        check(rows is not None and len(rows) == 360, f"mortgage schedule: {len(rows or [])} rows")
        if rows:
            check(rows[0] == ["1", "1199.10", "1000.00", "199.10", "199800.90"], f"first row {rows[0]}")
            check(rows[-1][4] == "0.00", f"last row {rows[-1]}")
            check(all(r[1] == "1199.10" for r in rows[:-1]), "every payment but the last is 1199.10")
            principal = sum(round(float(r[3]) * 100) for r in rows)
            check(principal == 20000000, f"the principal paid adds up to {principal / 100}")
            for r in rows:
                if round(float(r[1]) * 100) != round(float(r[2]) * 100) + round(float(r[3]) * 100):
                    check(False, f"payment = interest + principal in {r}")
                    break
        chart = page.chart()
        check(chart is not None and chart["points"] == 361, f"mortgage chart: {chart}")
        if chart:
            check(chart["titles"] == ["Payment number", "Balance"], f"axis titles: {chart['titles']}")
            check("200,000" in chart["ticks"] and "300" in chart["ticks"], f"tick labels: {chart['ticks']}")
            check(chart["label"] == "Balance from 200,000 to 0 over 360 payments", f"chart label {chart['label']!r}")
        note = driver.find_element(By.ID, "chart-note").text
        check("0.06 / 12" in note and "0.00499" not in note, f"the chart's note shows no float noise: {note!r}")

        # The CSV download: the table's rows, byte for byte.
        if rows:
            driver.find_element(By.ID, "schedule-csv").click()
        csv_path = os.path.join(downloads, "amortization-schedule.csv")
        deadline = time.monotonic() + (10 if rows else 0)
        # Chromium reserves the name, writes a .crdownload beside it, then renames.
        while time.monotonic() < deadline and (not os.path.exists(csv_path) or os.path.getsize(csv_path) == 0
                                               or any(n.endswith(".crdownload") for n in os.listdir(downloads))):
            time.sleep(0.05)
        if os.path.exists(csv_path):
            with open(csv_path, encoding="utf-8", newline="") as f:
                csv = f.read()
            expected_csv = "Period,Payment,Interest,Principal,Balance\r\n" + "".join(
                ",".join(r) + "\r\n" for r in rows or [])
            check(csv == expected_csv, f"the CSV download differs from the table: {csv[:200]!r}")
        else:
            check(False, "the CSV download did not arrive")

        # loan_balance: the same loan's schedule with the asked row marked, the
        # chart's mark on the table's balance.
        page.run("loan_balance 500 0.01 12 6")
        rows = page.schedule()
        chart = page.chart()
        check(rows is not None and len(rows) == 12 and page.marked_rows() == ["6"],
              f"loan_balance schedule: {rows}, marked {page.marked_rows()}")
        check(chart is not None and chart["points"] == 13 and chart["marked"] == 1, f"loan_balance chart: {chart}")
        if rows and chart:
            check(chart["markLabel"] == f"after 6: {rows[5][4]}", f"mark {chart['markLabel']!r}, row {rows[5]}")
            check(rows[0][1] == "44.42" and rows[-1][4] == "0.00", f"loan_balance rows {rows[0]}, {rows[-1]}")
        page.run("pmt 1000 0.05 10")
        rows = page.schedule()
        check(rows is not None and len(rows) == 10 and rows[0][1] == "129.50", f"pmt schedule: {rows}")
        page.run("pmt 1000 0.05 10.5")
        check(page.schedule() == [] and page.chart() is None, "no table for a part of a payment")
        page.run("pv 1000 0.05 10")
        check(page.chart() is None and page.schedule() is None, "no chart and no schedule for pv")

        page.field.send_keys(Keys.ARROW_UP)
        check(page.field.get_attribute("value") == "pv 1000 0.05 10", "Up recalls the last line")
        page.field.send_keys(Keys.ARROW_UP)
        check(page.field.get_attribute("value") == "pmt 1000 0.05 10.5", "Up again, the one before")
        page.field.clear()
        history = driver.find_elements(By.CSS_SELECTOR, "#history li")
        check(len(history) == len(cases) + 9, f"{len(history)} earlier lines listed")

        timings["navigation_to_first_reply_ms"] = driver.execute_script(
            "return performance.getEntriesByName('zelkora-first-reply')[0].startTime")
        timings["one_call_ms"] = driver.execute_script("""
            const { calcFinance } = await import('./zelkora-calculator-finance.js');
            const start = performance.now();
            for (let i = 0; i < 10000; ++i) calcFinance('pv 1000 0.05 10');
            return (performance.now() - start) / 10000;""")

        # Each layout with a mortgage's schedule, its notes and the banner on
        # the page at once.
        page.run("mortgage 200000 6 30")
        page.run("mortgage 200000 0.06 30")
        page.run("pv 1,000 0.05 10")
        page.run("loan_balance 200000 0.005 360 120x")
        check(page.notes() == ["120x was read as 120"], f"notes {page.notes()}")
        if axe_source:
            driver.execute_script(axe_source)
        for layout, (width, height) in LAYOUTS.items():
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": layout == "phone"})
            for scheme in ("light", "dark"):
                driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                       {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
                # The chart redraws at its new width on the next frame.
                driver.execute_async_script(
                    "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
                page.field.click()
                page.field.send_keys(Keys.TAB)  # to the Run button, as a keyboard user gets there
                probe = driver.execute_script(LAYOUT_PROBE)
                where = f"{layout} {scheme}"
                check(probe["pageWidth"] <= probe["viewport"], f"{where}: the page is {probe['pageWidth']} px wide")
                check(probe["overflowing"] == [], f"{where}: cut off: {probe['overflowing']}")
                smallest = probe["smallestChartLabel"]
                check(smallest is not None and smallest >= 11, f"{where}: chart labels of {smallest} px")
                ring = probe["ring"]
                check(probe["ringFocused"] and ring["style"] != "none" and ring["width"] >= 2
                      and ring["contrastWithCard"] >= 3,
                      f"{where}: the Run button's focus ring {ring}")
                shot = driver.execute_cdp_cmd("Page.captureScreenshot",
                                              {"format": "png", "captureBeyondViewport": True})
                with open(os.path.join(artefacts, f"page-{layout}-{scheme}.png"), "wb") as f:
                    f.write(base64.b64decode(shot["data"]))
                if axe_source:
                    violations = driver.execute_async_script(AXE_RUN)
                    check(violations == [], f"{where}: axe-core: {violations}")
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        for entry in driver.get_log("browser"):
            check(entry["level"] not in ("WARNING", "SEVERE"), f"console: {entry['message']}")
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                # The browser's own pages load chrome:// and data: resources,
                # and the CSV is a blob: of the page's: none leaves it;
                # anything that could is checked.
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
