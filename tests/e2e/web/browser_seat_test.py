#!/usr/bin/python3
"""The remote seat in a real browser (headless Chromium): a headless run with no key script gets
its centre and span from the page, the canvas shows what the headless renderer draws of the same
run, the host keys and a marker click work, a second browser watches the same frames and takes
the keyboard, and the page's Break ends the run with 130.

    browser_seat_test.py DSA98_BINARY"""

import os
import sys
import time
import unittest

import seat_harness as h

BINARY = None


def screen_canvas_rgb(driver):
    width, height, rgba = h.canvas_rgba(driver, "screen")
    assert (width, height) == (640, 400)
    return h.rgb_of_rgba(rgba)


def composed_canvas_rgb(driver):
    """The screen with the layer drawn over it and the strip below, as the page shows them."""
    screen = screen_canvas_rgb(driver)
    width, height, layer = h.canvas_rgba(driver, "layer")
    out = bytearray(640 * height * 3)
    for i in range(640 * height):
        if layer[i * 4 + 3] or i >= 640 * 400:
            out[i * 3:i * 3 + 3] = layer[i * 4:i * 4 + 3]
        else:
            out[i * 3:i * 3 + 3] = screen[i * 3:i * 3 + 3]
    return height, bytes(out)


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3])


class BrowserSeat(unittest.TestCase):
    def setUp(self):
        self.browsers = []
        self.runs = []

    def tearDown(self):
        for driver in self.browsers:
            h.quit_browser(driver)
        for run in self.runs:
            run.kill()

    def browser(self):
        driver = h.chromium()
        self.browsers.append(driver)
        return driver

    def reference_screen(self, keys):
        """The headless renderer's picture of the same run, played from a key script."""
        run = h.Run(BINARY, ["--display", "headless", "--keys", "-", "--sweeps", "2", "--screenshot", "ref.png"],
                    stdin=keys)
        self.runs.append(run)
        self.assertEqual(run.wait(), 0, run.stderr())
        return h.png_rgb(run.file("ref.png"))[2]

    def type_on(self, driver, text):
        from selenium.webdriver.common.by import By
        driver.find_element(By.ID, "picture").send_keys(text)

    def test_the_page_drives_a_run_without_a_screen(self):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        expected = self.reference_screen("100\n20\n")

        run = h.Run(BINARY, ["--display", "headless", "--serve", "0"]).wait_for_server()
        self.runs.append(run)
        first = self.browser()
        first.get(run.url)
        h.wait_until(lambda: first.execute_script("return window.dsa98.frames") > 0, 20, "the first frame")
        self.type_on(first, "100" + Keys.ENTER)
        self.type_on(first, "20" + Keys.ENTER)
        h.wait_until(lambda: h.get_json(run.port, "/api/state")["sweeps"] >= 1, 30, "a sweep")

        # The canvas is the headless renderer's picture, pixel for pixel.
        h.wait_until(lambda: screen_canvas_rgb(first) == expected, 20, "the canvas equal to the headless screenshot")

        # The host keys and the mouse, as in the window: max hold on, the marker by a click.
        self.type_on(first, Keys.F2)
        h.wait_until(lambda: h.get_json(run.port, "/api/state")["traces"]["maxHold"], 10, "max hold")
        layer = first.find_element(By.ID, "layer")
        scale = layer.size["width"] / 640
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(first).move_to_element_with_offset(layer, int((80 + 250.5) * scale - layer.size["width"] / 2),
                                                        int(200 * scale - layer.size["height"] / 2)).click().perform()
        marker = h.wait_until(lambda: h.get_json(run.port, "/api/state")["marker"], 10, "the marker")
        self.assertEqual(marker["column"], 250)
        self.assertAlmostEqual(marker["frequencyMHz"], 100.0, places=3)

        # The page's layer and strip are the host layer's picture.
        def layer_matches():
            _, _, png = h.png_rgb(h.request(run.port, "GET", "/api/screen-layer.png")[2])
            height, shown = composed_canvas_rgb(first)
            return len(png) == len(shown) and differing_pixels(png, shown) == 0
        h.wait_until(layer_matches, 20, "the layer equal to /api/screen-layer.png")

        # A second browser watches the same frames, and takes the keyboard.
        second = self.browser()
        second.get(run.url)
        h.wait_until(lambda: second.execute_script("return window.dsa98.frames") > 0, 20, "the second viewer's frame")
        h.wait_until(lambda: screen_canvas_rgb(second) == screen_canvas_rgb(first), 20, "the same picture")
        status = second.execute_script("return window.dsa98.status")
        self.assertFalse(status["yours"])
        self.assertEqual(status["viewers"], 2)
        second.find_element(By.ID, "take").click()
        h.wait_until(lambda: second.execute_script("return window.dsa98.status.yours"), 10, "the keyboard taken")
        h.wait_until(lambda: not first.execute_script("return window.dsa98.status.yours"), 10, "the keyboard gone")
        self.assertIn(second.execute_script("return window.dsa98.status.you"),
                      first.find_element(By.ID, "holder").text)
        # The first page's keys reach nothing now.
        self.type_on(first, Keys.F3)
        time.sleep(0.5)
        self.assertFalse(h.get_json(run.port, "/api/state")["traces"]["minHold"])

        # Break, then any key for the report's wait: the run ends with 130 and the pages say so.
        second.find_element(By.ID, "break").click()
        time.sleep(0.3)
        self.type_on(second, "x")
        self.assertEqual(run.wait(), 130, run.stderr())
        for driver in (first, second):
            h.wait_until(lambda: "status 130" in driver.find_element(By.ID, "state").text, 10, "the ending on the page")
        self.assertFalse(os.path.exists(os.path.join(run.workdir, "TEST.PRN")))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
