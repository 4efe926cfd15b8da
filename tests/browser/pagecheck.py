#!/usr/bin/env python3
"""The gallery of render --all and the page of diff --html, opened in headless Chromium.

Each page is loaded once inside a small harness page (the harness has a script, the pages
have none) that reports every picture's natural size, the labels and what the 2x switch
does, and once as a screenshot: the screenshot must hold each picture's own pixels where
the harness found it, so the layout is the one expected. A description "<script>..."
must stay text.

Usage: pagecheck.py CLI DEMO_SOURCES CHROMIUM [--keep DIR]
  --keep DIR  also keep the two screenshots there (gallery.png, diff.png) for the README.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

WINDOW = (1100, 800)
SCRIPT_TEXT = "<script>x()</script>"


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: (width, height, rows of (r, g, b) tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: depth {depth} colour {colour} interlace {interlace}")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, above = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = above[i]
            corner = above[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        above = line
    return width, height, rows


class Browser:
    def __init__(self, chromium, work):
        self.chromium = chromium
        self.work = work
        self.runs = 0

    def run(self, extra, url, window=WINDOW):
        self.runs += 1
        profile = os.path.join(self.work, f"profile-{self.runs}")
        os.mkdir(profile)
        args = [self.chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={profile}", "--hide-scrollbars",
                "--force-device-scale-factor=1", f"--window-size={window[0]},{window[1]}"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        result = subprocess.run(args + extra + [url], capture_output=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"chromium failed ({result.returncode}): "
                               f"{result.stderr.decode(errors='replace')[-2000:]}")
        return result.stdout.decode()

    def inspect(self, page, window=WINDOW):
        """What the harness finds in the page, as JSON."""
        harness = os.path.join(self.work, f"harness-{self.runs}.html")
        with open(harness, "w") as f:
            f.write(HARNESS.replace("PAGE", "file://" + page)
                    .replace("WIDTH", str(window[0])).replace("HEIGHT", str(window[1])))
        dom = self.run(["--allow-file-access-from-files", "--virtual-time-budget=10000",
                        "--dump-dom"], "file://" + harness, window)
        found = re.search(r'<pre id="result">(.*?)</pre>', dom, re.S)
        text = found.group(1) if found else "no result"
        text = text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"') \
                   .replace("&amp;", "&")
        if not text.startswith("{"):
            raise RuntimeError(f"{page}: the harness says {text}")
        return json.loads(text)

    def screenshot(self, page, out):
        self.run([f"--screenshot={out}"], "file://" + page)
        return read_png(out)


# Loads the page in a frame of the window's size and reports, once every picture is in:
# each picture's natural and shown size and place, the labels, the texts, and the shown
# width once "Show at 2x" is checked.
HARNESS = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="f" src="PAGE" style="border:0;width:WIDTHpx;height:HEIGHTpx"></iframe>
<pre id="result">pending</pre><script>
const f = document.getElementById('f');
f.onload = () => {
  const out = document.getElementById('result');
  try {
    const d = f.contentDocument;
    const pictures = [...d.images].map(i => {
      const r = i.getBoundingClientRect();
      return {src: i.getAttribute('src'), complete: i.complete, naturalWidth: i.naturalWidth,
              naturalHeight: i.naturalHeight, x: r.left, y: r.top, width: r.width,
              height: r.height, rendering: getComputedStyle(i).imageRendering};
    });
    const texts = sel => [...d.querySelectorAll(sel)].map(e => e.textContent);
    const result = {pictures, scripts: d.querySelectorAll('script').length,
                    captions: texts('figcaption b'), descriptions: texts('.description'),
                    headings: texts('h2'), pixels: texts('.pixels'), zoomedWidth: null,
                    sections: [...d.querySelectorAll('section')].map(e => {
                      const r = e.getBoundingClientRect();
                      return {id: e.id, top: r.top, bottom: r.bottom};
                    })};
    const zoom = d.getElementById('zoom');
    if (zoom) {
      zoom.click();
      result.zoomedWidth = d.images[0].getBoundingClientRect().width;
    }
    out.textContent = JSON.stringify(result);
  } catch (e) {
    out.textContent = 'error ' + e;
  }
};
</script></body></html>
"""


class Checks:
    def __init__(self):
        self.failed = 0

    def expect(self, condition, what):
        if not condition:
            print(f"FAIL: {what}", file=sys.stderr)
            self.failed += 1


def check_pictures(checks, name, folder, found, shot, size):
    """Every picture loaded at the screen's size, and the screenshot holds its pixels."""
    width, height, rows = shot
    checks.expect(found["scripts"] == 0, f"{name}: the page has no script")
    for picture in found["pictures"]:
        where = f"{name}: {picture['src']}"
        checks.expect(picture["complete"] and picture["naturalWidth"] == size[0]
                      and picture["naturalHeight"] == size[1],
                      f"{where} loaded at {size[0]}x{size[1]} "
                      f"(is {picture['naturalWidth']}x{picture['naturalHeight']})")
        checks.expect(picture["rendering"] == "pixelated", f"{where} is pixelated")
        checks.expect((picture["width"], picture["height"]) == size, f"{where} shown at 1x")
        # Where the whole picture is in the window, the screenshot shows it pixel for pixel,
        # at the place the harness found (within the pixel its fractional place rounds to).
        pw, ph, pixels = read_png(os.path.join(folder, picture["src"]))
        best = None
        for dy in (0, -1, 1):
            for dx in (0, -1, 1):
                x0, y0 = round(picture["x"]) + dx, round(picture["y"]) + dy
                if x0 < 0 or y0 < 0 or x0 + pw > width or y0 + ph > height:
                    continue
                worst = 0
                for y in range(0, ph, 3):
                    for x in range(0, pw, 3):
                        a, b = pixels[y][x], rows[y0 + y][x0 + x]
                        worst = max(worst, max(abs(a[i] - b[i]) for i in range(3)))
                if best is None or worst < best[0]:
                    best = (worst, x0, y0)
        if best is not None:
            checks.expect(best[0] <= 2, f"{where}: the screenshot near ({best[1]},{best[2]}) "
                                        f"differs by {best[0]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("demo")
    parser.add_argument("chromium")
    parser.add_argument("--keep")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="tessarom-pages-")
    try:
        checks = Checks()
        browser = Browser(args.chromium, work)
        cli = lambda *a, ok=(0,): run_cli(args.cli, ok, *a)
        # The demo, with a description that looks like markup.
        old = os.path.join(work, "old")
        shutil.copytree(os.path.join(args.demo, "Tessarom"), os.path.join(old, "Tessarom"))
        with open(os.path.join(args.demo, "project.json")) as f:
            project = json.load(f)
        project["icons"][2]["description"] = SCRIPT_TEXT
        write_project(cli, project, old)
        # One icon moved, one picture re-coloured (another picture's bytes under its name).
        new = os.path.join(work, "new")
        shutil.copytree(os.path.join(old, "Tessarom"), os.path.join(new, "Tessarom"))
        project["icons"][1]["xs"], project["icons"][1]["ys"] = 400, 40
        write_project(cli, project, new)
        recolour(os.path.join(new, "Tessarom", "pics", "palette.png"))

        gallery = os.path.join(work, "gallery")
        cli("render", "--all", "--project", os.path.join(old, "varnholt.pa"), "--root",
            os.path.join(old, "Tessarom"), "--output-dir", gallery)
        page = os.path.join(gallery, "index.html")
        found = browser.inspect(page)
        shot = browser.screenshot(page, os.path.join(work, "gallery.png"))
        check_pictures(checks, "gallery", gallery, found, shot, (480, 272))
        checks.expect(len(found["pictures"]) == 8, "gallery: 3 messages and 5 icons")
        checks.expect(found["captions"] == [f"Message {m}" for m in (1, 2, 3)]
                      + [f"Icon {n}" for n in range(1, 6)],
                      f"gallery: the captions ({found['captions']})")
        checks.expect(SCRIPT_TEXT in found["descriptions"], "gallery: <script> stays text")
        checks.expect(found["zoomedWidth"] == 960, f"gallery: 2x ({found['zoomedWidth']})")

        review = os.path.join(work, "review")
        cli("diff", os.path.join(old, "varnholt.pa"), os.path.join(new, "varnholt.pa"),
            "--root-old", os.path.join(old, "Tessarom"), "--root-new",
            os.path.join(new, "Tessarom"), "--html", review, ok=(1,))
        page = os.path.join(review, "index.html")
        found = browser.inspect(page)
        shot = browser.screenshot(page, os.path.join(work, "diff.png"))
        check_pictures(checks, "diff", review, found, shot, (480, 272))
        headings = [h.split(" ")[0] + " " + h.split(" ")[1] for h in found["headings"]]
        checks.expect(headings == ["icon 2", "icon 5", "message 1", "message 2", "message 3"],
                      f"diff: the changed records ({headings})")
        checks.expect(len(found["pictures"]) == 15, "diff: old, new and difference of five")
        checks.expect(len(found["pixels"]) == 5, "diff: five screens with their pixel counts")

        if args.keep:
            # For the README: the gallery as checked, and the diff at its first message with
            # room for old | new | difference side by side.
            os.makedirs(args.keep, exist_ok=True)
            shutil.copy(os.path.join(work, "gallery.png"), os.path.join(args.keep, "gallery.png"))
            wide = (1540, 1800)
            sections = browser.inspect(page, wide)["sections"]
            first = next(s for s in sections if s["id"] == "message-001")
            tall = os.path.join(work, "diff-wide.png")
            browser.run([f"--screenshot={tall}"], "file://" + page, window=wide)
            _, _, rows = read_png(tall)
            write_png(os.path.join(args.keep, "diff.png"),
                      rows[max(0, round(first["top"]) - 8):round(first["bottom"]) + 8])
        if checks.failed == 0:
            print(f"both pages show as laid out ({browser.runs} runs of chromium)")
        return 1 if checks.failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_cli(cli, ok, *args):
    result = subprocess.run([cli, *args], capture_output=True, timeout=120)
    if result.returncode not in ok:
        raise RuntimeError(f"tessarom-cli {' '.join(args)}: status {result.returncode}: "
                           f"{result.stderr.decode(errors='replace')}")
    return result


def write_project(cli, project, folder):
    path = os.path.join(folder, "project.json")
    with open(path, "w") as f:
        json.dump(project, f)
    cli("import", path, "--project", os.path.join(folder, "varnholt.pa"))


def write_png(path, rows):
    """Rows of (r, g, b) as an 8-bit RGB PNG."""
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)
    chunk = lambda kind, body: (len(body).to_bytes(4, "big") + kind + body
                                + zlib.crc32(kind + body).to_bytes(4, "big"))
    header = len(rows[0]).to_bytes(4, "big") + len(rows).to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def recolour(png):
    """The picture with red and blue swapped in its palette (a palette PNG)."""
    with open(png, "rb") as f:
        data = bytearray(f.read())
    pos = 8
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        if data[pos + 4:pos + 8] == b"PLTE":
            body = data[pos + 8:pos + 8 + length]
            for i in range(0, length, 3):
                body[i], body[i + 2] = body[i + 2], body[i]
            data[pos + 8:pos + 8 + length] = body
            data[pos + 8 + length:pos + 12 + length] = \
                zlib.crc32(b"PLTE" + bytes(body)).to_bytes(4, "big")
            with open(png, "wb") as f:
                f.write(data)
            return
        pos += 12 + length
    raise ValueError(f"{png}: no palette to re-colour")


if __name__ == "__main__":
    sys.exit(main())
