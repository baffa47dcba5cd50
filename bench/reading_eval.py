#!/usr/bin/python3
"""The barcode readers on a broad generated set, beside zbarimg, dmtxread and ZXing-C++ (zxing_peer, and
ZXing-C++ 3.x through bench/zxing3_peer.mjs where --zxing3 names a folder holding its npm package
zxing-wasm): what each reads, what it reads wrong and what it finds where there is nothing. The set is
made here from zint symbols, drawn with Pillow onto photo-like and page-like pictures: upright and
slightly turned photos of linear symbols (Code 128, Code 39, Code 93, Codabar, EAN and UPC, ISBN with
its price add-on, ITF) at 240-640 pixels with noise, grain, uneven light, blur and JPEG damage; EAN-13
and UPC-A photos blurred by half a module or more, and printed faint; EAN-13 and UPC-A upside down and
mirrored; 150-dpi fax pages of 1-bit linear symbols with 2-pixel modules; A4 pages of linear symbols
turned a few degrees; DataMatrix pages at 2-4-pixel modules turned through every angle, blurred,
JPEG-damaged at quality 20, faxed, faint, in perspective, and many small symbols; pictures without a
symbol. The boxes found on the pages are checked against the symbols' true outlines. The vexiro readers
are the engine's members run by the script host of BUILD_DIR, and like each peer, one process a picture
and mode. With --cpu, the median processor time of the DataMatrix member on each kind of picture, and
on the DataMatrix pages of every kind together ("dm pages"), is given too: each process's time less
that of a process that only loads the picture. Speed is otherwise measured by `ratios.py`.

usage: reading_eval.py BUILD_DIR [--set DIR] [--seed N] [--only KIND] [--no-peers] [--plugins DIR]
                       [--zxing3 DIR] [--cpu] [--show]

--seed N makes the set with seed N (a set already in DIR is read as it is). --plugins DIR puts DIR's
reader plug-ins in front of the build's, so that another version of the readers can be measured on the
same set.
"""
import argparse
import io
import json
import math
import os
import random
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageChops, ImageDraw, ImageFilter

LINEAR = {
    # name: (zint type, data maker, value maker)
    "code128": ("CODE128", lambda r: "".join(r.choice("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789-") for _ in range(r.randint(6, 14)))),
    "code39": ("CODE39", lambda r: "".join(r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(r.randint(5, 10)))),
    "ean13": ("EANX", lambda r: "".join(r.choice("0123456789") for _ in range(12))),
    "upca": ("UPCA", lambda r: "".join(r.choice("0123456789") for _ in range(11))),
    "ean8": ("EANX", lambda r: "".join(r.choice("0123456789") for _ in range(7))),
    "upce": ("UPCE", lambda r: "".join(r.choice("0123456789") for _ in range(6))),
    "itf": ("C25INTER", lambda r: "".join(r.choice("0123456789") for _ in range(2 * r.randint(3, 6)))),
    "ind25": ("C25IND", lambda r: "".join(r.choice("0123456789") for _ in range(r.randint(5, 9)))),
    "code93": ("CODE93", lambda r: "".join(r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. $/+%") for _ in range(r.randint(4, 10)))),
    "codabar": ("CODABAR", lambda r: r.choice("ABCD") + "".join(r.choice("0123456789-$:/.+") for _ in range(r.randint(4, 12))) + r.choice("ABCD")),
    # a book's EAN-13 (978 or 979 and nine digits) with the 5-digit price add-on printed beside it
    "isbn": ("EANX", lambda r: r.choice(["978", "979"]) + "".join(r.choice("0123456789") for _ in range(9)) + "+" + r.choice(["90000", "51299", "52495", "50795"])),
}


def gtin_check(digits):
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def upce_expand(d):
    """The UPC-A digits (without check) a UPC-E's number system and six digits stand for."""
    ns, x = d[0], d[1:7]
    last = x[5]
    if last in "012":
        body = x[0:2] + last + "0000" + x[2:5]
    elif last == "3":
        body = x[0:3] + "00000" + x[3:5]
    elif last == "4":
        body = x[0:4] + "00000" + x[4]
    else:
        body = x[0:5] + "0000" + last
    return ns + body


def linear_value(kind, data):
    if kind == "isbn":
        main = data.split("+")[0]
        return main + gtin_check(main)
    if kind in ("ean13", "upca", "ean8"):
        return data + gtin_check(data)
    if kind == "upce":
        return "0" + data + gtin_check(upce_expand("0" + data))
    if kind == "itf" and len(data) % 2:
        return "0" + data
    return data


# ------------------------------------------------------------------ drawing

def zint_symbol(kind, data, height, folder):
    """The symbol at one pixel a module, bars only, with no quiet zone of its own beyond zint's."""
    path = os.path.join(folder, "zint.png")
    ztype = LINEAR[kind][0] if kind in LINEAR else kind
    subprocess.run(["zint", "-b", ztype, "--scale=0.5", "--notext", f"--height={height}", "-d", data, "-o", path],
                   check=True, capture_output=True)
    symbol = Image.open(path).convert("L")
    # the bars alone, so that the symbol's corners are its true outline
    return symbol.crop(ImageChops.invert(symbol).getbbox())


def drawn_linear(kind, rng, height, folder):
    """Data zint accepts for `kind` (not every six digits make a UPC-E) and its symbol."""
    while True:
        data = LINEAR[kind][1](rng)
        try:
            return data, zint_symbol(kind, data, height, folder)
        except subprocess.CalledProcessError:
            continue


def matrix_symbol(data, folder, size=None):
    path = os.path.join(folder, "dm.png")
    args = ["zint", "-b", "DATAMATRIX", "--scale=0.5", "-d", data, "-o", path]
    if size:
        args[3:3] = [f"--vers={size}"]
    subprocess.run(args, check=True, capture_output=True)
    return Image.open(path).convert("L")


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                for k in range(c, n + 1):
                    m[r][k] -= f * m[c][k]
    return [m[i][n] / m[i][i] for i in range(n)]


def homography(src, dst):
    """Coefficients mapping dst points to src points, as Pillow's PERSPECTIVE transform wants."""
    a, b = [], []
    for (x, y), (u, v) in zip(dst, src):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y]); b.append(u)
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y]); b.append(v)
    return solve(a, b)


def placement(w, h, module, centre, angle, tilt=0.0, rng=None):
    """Where the corners of a w x h module symbol land: scaled, turned by `angle` degrees clockwise
    about `centre`, and with `tilt` of perspective (one side shorter than the other)."""
    cx, cy = centre
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    hw, hh = w * module / 2, h * module / 2
    corners = []
    for i, (dx, dy) in enumerate([(-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh)]):
        if tilt:
            # the right side shrinks by tilt, the left grows: a picture taken from the left
            scale = 1 - tilt if dx > 0 else 1 + tilt / 2
            dy *= scale
        corners.append((cx + dx * ca - dy * sa, cy + dx * sa + dy * ca))
    return corners


def turned(corners, turn, size, new_size):
    """Where points of a picture of `size` land once it is turned by `turn` degrees clockwise about
    its centre onto a canvas of `new_size` (Pillow's rotate with expand)."""
    ca, sa = math.cos(math.radians(turn)), math.sin(math.radians(turn))
    (w, h), (nw, nh) = size, new_size
    return [(nw / 2 + (x - w / 2) * ca - (y - h / 2) * sa, nh / 2 + (x - w / 2) * sa + (y - h / 2) * ca)
            for x, y in corners]


def paste_symbol(canvas, symbol, corners, ink=0, paper=255, margin=10, resample=Image.BICUBIC):
    """Draws `symbol` (black on white, one pixel a module) onto `canvas` so that its own corners land
    on `corners`, with a white paper margin of `margin` modules around it."""
    w, h = symbol.size
    padded = Image.new("L", (w + 2 * margin, h + 2 * margin), 255)
    padded.paste(symbol, (margin, margin))
    # corners of the padded paper in the canvas: extrapolate the symbol's corners
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = corners
    src = [(margin, margin), (margin + w, margin), (margin + w, margin + h), (margin, margin + h)]
    coeffs = homography(src, corners)
    size = canvas.size
    ramp = padded.point(lambda v: ink + (paper - ink) * v // 255)
    warped = ramp.transform(size, Image.PERSPECTIVE, coeffs, resample, fillcolor=paper)
    mask = Image.new("L", padded.size, 255).transform(size, Image.PERSPECTIVE, coeffs, Image.BILINEAR, fillcolor=0)
    canvas.paste(warped, (0, 0), mask)


def textured(rng, size, level=None):
    level = level if level is not None else rng.randint(90, 200)
    base = Image.new("L", size, level)
    noise = Image.effect_noise(size, rng.uniform(8, 30)).filter(ImageFilter.GaussianBlur(rng.uniform(0.5, 3)))
    base = ImageChops.add(base, noise, 1.0, -128)
    d = ImageDraw.Draw(base)
    for _ in range(rng.randint(2, 8)):
        x, y = rng.randrange(size[0]), rng.randrange(size[1])
        v = rng.randint(0, 255)
        if rng.random() < 0.5:
            d.rectangle([x, y, x + rng.randint(10, size[0] // 2), y + rng.randint(5, size[1] // 3)], fill=v)
        else:
            d.text((x, y), "".join(rng.choice("ABCdefgh 0123456789") for _ in range(12)), fill=v)
    return base


def light(img, rng, depth):
    """Uneven light: a gradient from full to `depth` darker across the picture, at a random angle."""
    g = Image.linear_gradient("L").rotate(rng.uniform(0, 360)).resize(img.size)
    g = g.point(lambda v: int(255 - depth * v))
    return ImageChops.multiply(img, g)


def grain(img, rng, sigma):
    noise = Image.effect_noise(img.size, sigma)
    return ImageChops.add(img, noise, 1.0, -128)


def jpeg(img, quality):
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=quality)
    buf.seek(0)
    return Image.open(buf).convert("L")


# ------------------------------------------------------------------ the set

class Maker:
    def __init__(self, folder, seed=58):
        self.folder = folder
        self.rng = random.Random(seed)
        self.items = []
        self.scratch = os.path.join(folder, "scratch")
        os.makedirs(self.scratch, exist_ok=True)

    def save(self, category, img, symbols, mode="L"):
        name = f"{category}-{len(self.items):04d}.png"
        path = os.path.join(self.folder, name)
        (img.convert("1", dither=Image.NONE) if mode == "1" else img).save(path)
        self.items.append({"file": name, "category": category, "symbols": symbols})

    def linear_photo(self, category, kind, turn, mirror=False, size=None, light_depth=None, blur=None, q=None,
                     ink=None, paper=None):
        r = self.rng
        data, symbol = drawn_linear(kind, r, r.randint(25, 60), self.scratch)
        value = linear_value(kind, data)
        W, H = size or r.choice([(240, 180), (320, 240), (480, 320), (480, 360), (640, 480)])
        sw, sh = symbol.size
        module = max(r.uniform(0.72, 0.92) * W / (sw + 24), 1.3)
        bg = textured(r, (W, H))
        centre = (W / 2 + r.uniform(-0.05, 0.05) * W, H / 2 + r.uniform(-0.1, 0.1) * H)
        corners = placement(sw, sh, module, centre, turn, tilt=r.uniform(0, 0.15))
        paste_symbol(bg, symbol, corners, ink=ink if ink is not None else r.randint(0, 60),
                     paper=paper if paper is not None else r.randint(200, 255), margin=12)
        img = light(bg, r, light_depth if light_depth is not None else r.uniform(0.1, 0.45))
        img = img.filter(ImageFilter.GaussianBlur(blur * module if blur is not None else r.uniform(0.2, 0.6) * module))
        img = grain(img, r, r.uniform(3, 10))
        if mirror:
            img = img.transpose(Image.FLIP_LEFT_RIGHT)
            corners = [(W - 1 - x, y) for x, y in corners]
        img = jpeg(img, q or r.randint(40, 90))
        symbol = {"value": value, "kind": kind, "corners": corners}
        if kind == "isbn":
            symbol["addon"] = data.split("+")[1]
        self.save(category, img, [symbol])

    def text_page(self, W, H, lines, left, top, spacing, length):
        """A white page of `lines` lines of random letters and digits."""
        page = Image.new("L", (W, H), 255)
        d = ImageDraw.Draw(page)
        for i in range(lines):
            text = "".join(self.rng.choice("abcdefgh ijklmnop 0123456789") for _ in range(length))
            d.text((left, top + spacing * i), text, fill=0)
        return page

    def fax_page(self, kinds):
        r = self.rng
        W, H = 1240, 1754  # A4 at 150 dpi
        page = self.text_page(W, H, lines=30, left=80, top=60, spacing=40, length=60)
        symbols = []
        turn = r.uniform(-1.5, 1.5)
        for i, kind in enumerate(kinds):
            data, symbol = drawn_linear(kind, r, r.randint(20, 40), self.scratch)

            sw, sh = symbol.size
            centre = (r.randint(200 + sw, W - 200 - sw), 300 + i * 600 + r.randint(0, 200))
            corners = placement(sw, sh, 2.0, centre, turn)
            paste_symbol(page, symbol, corners, margin=12, resample=Image.BILINEAR)
            symbols.append({"value": linear_value(kind, data), "kind": kind, "corners": corners})
        page = grain(page.filter(ImageFilter.GaussianBlur(0.6)), r, 25)
        self.save("fax1d", page.point(lambda v: 255 if v > r.randint(110, 150) else 0), symbols, mode="1")

    def linear_page(self, kinds, turn):
        r = self.rng
        W, H = 2480, 3508  # A4 at 300 dpi
        page = self.text_page(W, H, lines=60, left=150, top=100, spacing=55, length=80)
        symbols = []
        for i, kind in enumerate(kinds):
            data, symbol = drawn_linear(kind, r, r.randint(20, 60), self.scratch)

            sw, sh = symbol.size
            module = r.choice([2, 3, 4])
            centre = (r.randint(300 + sw * module // 2, W - 300 - sw * module // 2), 400 + i * 750 + r.randint(0, 200))
            corners = placement(sw, sh, module, centre, turn)
            paste_symbol(page, symbol, corners, margin=12)
            symbols.append({"value": linear_value(kind, data), "kind": kind, "corners": corners})
        self.save("page1d", grain(page, r, 6), symbols)

    def matrix_page(self, category, count, modules, turn, dpi=200, blur=0.0, q=None, ink=0, paper=255, tilt=0.0,
                    sizes=None, fax=False):
        r = self.rng
        W, H = int(8.27 * dpi), int(11.69 * dpi)
        page = Image.new("L", (W, H), paper)
        d = ImageDraw.Draw(page)
        for i in range(int(H / 45)):
            if r.random() < 0.5:
                d.text((60, 20 + 45 * i), "".join(r.choice("abcdefgh ijklmnop 0123456789") for _ in range(90)), fill=ink)
        symbols = []
        cols, rows = 2, (count + 1) // 2
        for i in range(count):
            data = "DM" + "".join(r.choice("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789abcdef") for _ in range(r.randint(4, 20)))
            size = r.choice(sizes) if sizes else None
            if size:
                data = data[:max(2, {1: 3, 2: 5, 3: 8}.get(size, 12))]
            symbol = matrix_symbol(data, self.scratch, size)
            module = r.uniform(*modules)
            cx = W * (0.28 + 0.44 * (i % cols)) + r.uniform(-0.1, 0.1) * W
            cy = H * (0.15 + 0.7 * (i // cols) / max(rows - 1, 1)) + r.uniform(-0.04, 0.04) * H
            corners = placement(symbol.size[0], symbol.size[1], module, (cx, cy), r.uniform(-3, 3), tilt=tilt)
            paste_symbol(page, symbol, corners, ink=ink, paper=paper, margin=3,
                         resample=Image.NEAREST if module == int(module) else Image.BICUBIC)
            symbols.append({"value": data, "kind": "datamatrix", "corners": corners})
        if turn:
            page = page.rotate(-turn, resample=Image.BICUBIC, expand=True, fillcolor=paper)
            for s in symbols:
                s["corners"] = turned(s["corners"], turn, (W, H), page.size)
        if blur:
            page = page.filter(ImageFilter.GaussianBlur(blur))
        page = grain(page, r, 4)
        if q:
            page = jpeg(page, q)
        if fax:
            self.save(category, page.point(lambda v: 255 if v > 128 else 0), symbols, mode="1")
        else:
            self.save(category, page, symbols)

    def matrix_photo(self):
        """A photo of one DataMatrix symbol wholly in the picture: any turn, a little perspective, a
        textured background, uneven light, blur, grain and JPEG damage, as a phone takes it."""
        r = self.rng
        W, H = r.choice([(320, 240), (480, 360), (640, 480), (800, 600)])
        data = "".join(r.choice("ABCDEFGHJKLMNPQRSTUVWXYZabcdefgh0123456789 -./") for _ in range(r.randint(3, 40)))
        symbol = matrix_symbol(data, self.scratch)
        sw, sh = symbol.size
        module = r.uniform(0.2, 0.5) * min(W, H) / max(sw, sh)
        bg = textured(r, (W, H))
        centre = (W / 2 + r.uniform(-0.1, 0.1) * W, H / 2 + r.uniform(-0.1, 0.1) * H)
        corners = placement(sw, sh, module, centre, r.uniform(0, 360), tilt=r.uniform(0, 0.2))
        paste_symbol(bg, symbol, corners, ink=r.randint(0, 90), paper=r.randint(150, 255), margin=3)
        img = light(bg, r, r.uniform(0.1, 0.5))
        img = img.filter(ImageFilter.GaussianBlur(r.uniform(0.1, 0.35) * module))
        img = grain(img, r, r.uniform(3, 10))
        self.save("dm-photo", jpeg(img, r.randint(40, 90)), [{"value": data, "kind": "datamatrix", "corners": corners}])

    def empty(self):
        r = self.rng
        W, H = r.choice([(320, 240), (640, 480), (1240, 1754)])
        self.save("empty", grain(light(textured(r, (W, H)), r, 0.3), r, 8), [])


def make_set(folder, seed):
    os.makedirs(folder, exist_ok=True)
    m = Maker(folder, seed)
    kinds = ["code128", "code39", "ean13", "upca", "ean8", "upce", "itf", "code93", "codabar", "isbn"]
    for i in range(140):
        m.linear_photo("photo1d", kinds[i % len(kinds)], m.rng.uniform(-4, 4))
    # EAN and UPC photos blurred by most of a module, and printed faint on greyish paper
    for i in range(24):
        kind = ["ean13", "upca"][i % 2]
        if i % 4 < 2:
            m.linear_photo("blur1d", kind, m.rng.uniform(-4, 4), blur=m.rng.uniform(0.45, 0.6))
        else:
            m.linear_photo("faint1d", kind, m.rng.uniform(-4, 4), ink=m.rng.randint(90, 120),
                           paper=m.rng.randint(170, 210), light_depth=m.rng.uniform(0.1, 0.3))
    for i in range(24):
        kind = ["upca", "ean13"][i % 2]
        if i % 4 < 2:
            m.linear_photo("flip1d", kind, 180 + m.rng.uniform(-4, 4))
        else:
            m.linear_photo("flip1d", kind, m.rng.uniform(-4, 4), mirror=True)
    for i in range(7):
        m.fax_page([["ean13", "itf"], ["upca", "code128"], ["code39", "ean13"], ["itf", "upca"], ["ean8", "code128"],
                    ["upca", "ean13"], ["itf", "code39"]][i])
    for i in range(8):
        m.linear_page([["code128", "ean13", "ind25", "itf"], ["code39", "upca", "itf", "ind25"]][i % 2],
                      [0, 3, -4, 5, 7, -6, 2, -3][i])
    angles = [8, 196, 213, 331, 47, 95, 122, 271]
    for i, a in enumerate(angles):
        m.matrix_page("dm-turned", 6, (2, 4), a + m.rng.uniform(-1, 1), blur=0.5)
    for i in range(4):
        m.matrix_page("dm-jpeg20", 6, (2, 4), m.rng.uniform(0, 360), q=20)
    for i in range(3):
        m.matrix_page("dm-fax", 6, (2, 2.6), m.rng.uniform(-2, 2), dpi=150, fax=True)
    for i in range(3):
        m.matrix_page("dm-blur", 6, (2.5, 4), m.rng.uniform(0, 360), blur=m.rng.uniform(1.4, 1.9))
    for i in range(2):
        m.matrix_page("dm-faint", 6, (2, 4), m.rng.uniform(0, 360), ink=130, paper=190)
    for i in range(2):
        m.matrix_page("dm-tilt", 6, (2.5, 4), m.rng.uniform(0, 360), tilt=0.25)
    for i in range(2):
        m.matrix_page("dm-small", 8, (3, 3), m.rng.uniform(0, 360), sizes=[1, 2, 3])
    for i in range(10):
        m.empty()
    for i in range(40):
        m.matrix_photo()
    shutil.rmtree(m.scratch)
    with open(os.path.join(folder, "manifest.json"), "w") as f:
        json.dump(m.items, f)


# ------------------------------------------------------------------ readers

def engine_script(path, prefix, mode):
    skew = f"{prefix}GetBarcodeSkewAngle(i)" if prefix.startswith("Barcode1D") else "0"
    corners = ", ".join(f"{prefix}GetBarcode{c}{k}(i)" for k in "1234" for c in "XY")
    return "\n".join([f'id = CreateImageFromFile("{path}")', f"n = {prefix}DoScan({mode})",
                      f"For i = 1 To {prefix}GetBarcodeCount()", f"print {corners}, {skew}, {prefix}GetBarcodeValue(i)",
                      "Next", ""])


def process_cpu(cmd, script, env=None):
    """Output and processor time (s) of one process, its own and its waited-for children's."""
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    proc.stdin.write(script.encode())
    proc.stdin.close()
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    return out.decode("latin-1"), usage.ru_utime + usage.ru_stime


def engine_read(host, path, prefix, mode, env=None, timed=False):
    """What the engine's member reads on the picture, one process a picture as a host would run
    it: each symbol's value, corners and skew (0 for DataMatrix). Timed, the result also has the
    processor time of the scan: the process's less that of a process that only loads the picture."""
    script = engine_script(path, prefix, mode)
    cpu = None
    if timed:
        out, total = process_cpu([host], script, env)
        _, load = process_cpu([host], f'id = CreateImageFromFile("{path}")\n', env)
        cpu = max(0.0, total - load)
    else:
        try:
            out = subprocess.run([host], input=script.encode(), capture_output=True, timeout=60,
                                 env=env).stdout.decode("latin-1")
        except subprocess.TimeoutExpired:
            return []
    found = []
    for line in out.splitlines():
        fields = line.split(" ", 9)
        if len(fields) == 10:
            found.append({"corners": [int(v) for v in fields[:8]], "skew": float(fields[8]), "value": fields[9]})
    if cpu is not None:
        found = TimedList(found)
        found.cpu = cpu
    return found


class TimedList(list):
    """What a reader found, with the processor time it took."""
    cpu = None


def run_lines(cmd, env=None, timed=False):
    """The lines a peer prints, each a value; timed, with the processor time the peer took."""
    if timed:
        out, cpu = process_cpu(cmd, "", env)
        found = TimedList({"value": line} for line in out.splitlines() if line)
        found.cpu = cpu
        return found
    try:
        out = subprocess.run(cmd, capture_output=True, timeout=60, env=env).stdout.decode("latin-1")
    except subprocess.TimeoutExpired:
        return []
    return [{"value": line} for line in out.splitlines() if line]


def same_value(expected, got, kind):
    if got == expected:
        return True
    # zbarimg gives UPC-A as EAN-13 with a leading 0, and UPC-E expanded or with its number system;
    # an EAN-13 whose first digit is 0 is a UPC-A, and readers may give it as one
    if kind == "upce":
        return got == "0" + upce_expand(expected[:7]) + expected[7]
    if kind == "ean13" and expected.startswith("0"):
        return got == expected[1:]
    if kind == "isbn":
        # the add-on read with its symbol (ZXing-C++ joins them, with a blank or without)
        return got.startswith(expected) and len(got) in (13, 18, 19)
    return kind == "upca" and got == "0" + expected


def score(item, found):
    """(right, wrong): symbols of the picture read, and values read that it does not hold."""
    expected = item["symbols"]
    right = sum(1 for s in expected if any(same_value(s["value"], f["value"], s["kind"]) for f in found))
    wrong = sum(1 for f in found if not any(same_value(s["value"], f["value"], s["kind"]) or f["value"] == s.get("addon")
                                            for s in expected))
    return right, wrong


def inside(point, corners, slack):
    """Whether `point` lies within the quadrilateral `corners` grown by `slack` pixels."""
    x, y = point
    sign = None
    for i in range(4):
        (x0, y0), (x1, y1) = corners[i], corners[(i + 1) % 4]
        length = math.hypot(x1 - x0, y1 - y0) or 1
        cross = ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / length
        s = 1 if cross >= 0 else -1
        if abs(cross) > slack:
            if sign is None:
                sign = s
            elif s != sign:
                return False
    return True


def box_holds(truth, found):
    """A reported box holds when its centre lies on the symbol, it covers the bars' height
    (its corners lie near the symbol's outline) and each of its corners lies near the truth's."""
    pts = [(found["corners"][2 * i], found["corners"][2 * i + 1]) for i in range(4)]
    centre = (sum(p[0] for p in pts) / 4, sum(p[1] for p in pts) / 4)
    tc = truth["corners"]
    height = math.hypot(tc[3][0] - tc[0][0], tc[3][1] - tc[0][1])
    if not inside(centre, tc, 0):
        return False
    # every true corner near some reported corner: the box follows the bars top to bottom
    return all(min(math.hypot(p[0] - t[0], p[1] - t[1]) for p in pts) < max(0.12 * height, 6) for t in tc)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("--set", default=None)
    ap.add_argument("--only", default="")
    ap.add_argument("--no-peers", action="store_true")
    ap.add_argument("--show", action="store_true", help="list every picture a reader misses or misreads")
    ap.add_argument("--plugins", default=None, help="a folder of reader plug-ins to measure instead of the build's")
    ap.add_argument("--save", default=None, help="write what each reader found on each picture to this JSON file")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--seed", type=int, default=58, help="the seed the set is made with, when it is made")
    ap.add_argument("--cpu", action="store_true",
                    help="also give the median processor time of each DataMatrix scan (the picture's load left out)")
    ap.add_argument("--zxing3", default=None,
                    help="a folder whose node_modules holds zxing-wasm (ZXing-C++ 3.x), read through bench/zxing3_peer.mjs")
    args = ap.parse_args()
    folder = args.set or os.path.join(args.build, "reading-eval")
    if not os.path.exists(os.path.join(folder, "manifest.json")):
        print(f"making the set in {folder} with seed {args.seed} ...", flush=True)
        make_set(folder, args.seed)
    items = [i for i in json.load(open(os.path.join(folder, "manifest.json"))) if args.only in i["category"]]
    host = os.path.join(args.build, "vexiro")
    peer = os.path.join(args.build, "bench", "zxing_peer")
    env = None
    if args.plugins:
        env = dict(os.environ, VEXIRO_PLUGIN_PATH=os.path.abspath(args.plugins))

    def readers_for(item):
        is_matrix = item["category"].startswith("dm")
        # pictures without a DataMatrix symbol are read for one as well: photos and A4 pages
        is_empty = item["category"] in ("empty", "page1d")
        path = os.path.join(folder, item["file"])
        out = {}
        for mode, name in [(1, "vexiro best quality"), (0, "vexiro best speed")]:
            if is_matrix or is_empty:
                out["dm " + name] = engine_read(host, path, "BarcodeDataMatrixReader", mode, env, args.cpu)
            if not is_matrix:
                out[name] = engine_read(host, path, "Barcode1DReader", mode, env)
        if not args.no_peers:
            if not is_matrix and shutil.which("zbarimg"):
                out["zbarimg"] = run_lines(["zbarimg", "-q", "--raw", "--nodbus", path])
            if is_matrix and shutil.which("dmtxread"):
                out["dmtxread"] = run_lines(["dmtxread", "-n", "-m", "8000", path])
            if os.path.exists(peer):
                if not is_matrix:
                    out["zxing 1.4"] = run_lines([peer, "--linear", path])
                if is_matrix or is_empty:
                    out["dm zxing 1.4"] = run_lines([peer, path], None, args.cpu)
            if args.zxing3:
                node = ["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "zxing3_peer.mjs")]
                zx_env = dict(os.environ, NODE_PATH=os.path.join(os.path.abspath(args.zxing3), "node_modules"))
                if not is_matrix:
                    out["zxing 3"] = run_lines(node + ["--linear", path], zx_env)
                if is_matrix or is_empty:
                    out["dm zxing 3"] = run_lines(node + ["--matrix", path], zx_env, args.cpu)
        return out

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(readers_for, items))
    if args.save:
        with open(args.save, "w") as f:
            json.dump({item["file"]: {reader: [x["value"] for x in found] for reader, found in res.items()}
                       for item, res in zip(items, results)}, f, indent=0)
    table = {}
    for item, res in zip(items, results):
        for reader, found in res.items():
            right, wrong = score(item, found)
            row = table.setdefault((item["category"], reader), [0, 0, 0, 0, 0, [], []])
            if getattr(found, "cpu", None) is not None:
                row[6].append(found.cpu)
            row[0] += right
            row[1] += len(item["symbols"])
            row[2] += wrong
            if "corners" in (found[0] if found else {}) and (item["category"] == "page1d" or item["category"].startswith("dm")):
                for s in item["symbols"]:
                    for f in found:
                        if same_value(s["value"], f["value"], s["kind"]):
                            row[3] += 1
                            row[4] += box_holds(s, f)
            if right < len(item["symbols"]) or wrong:
                row[5].append((item["file"], right, len(item["symbols"]), [f["value"] for f in found]))
    # The DataMatrix pages of every kind taken together ("dm pages"), as a reader's time on pages is judged.
    for (cat, reader), row in list(table.items()):
        if cat.startswith("dm-") and cat != "dm-photo":
            pages = table.setdefault(("dm pages", reader), [0, 0, 0, 0, 0, [], []])
            for k in range(5):
                pages[k] += row[k]
            pages[5] += row[5]
            pages[6] += row[6]
    print(f"{'set':<12} {'reader':<26} {'read':>9} {'wrong':>6} {'boxes':>9} {'cpu ms':>8}")
    for (cat, reader), (right, total, wrong, boxes, held, misses, cpu) in sorted(table.items()):
        box = f"{held}/{boxes}" if boxes else ""
        median = f"{1000 * sorted(cpu)[len(cpu) // 2]:.0f}" if cpu else ""
        print(f"{cat:<12} {reader:<26} {right:>4}/{total:<4} {wrong:>6} {box:>9} {median:>8}")
        if args.show:
            for m in misses:
                print(f"    {m[0]}: {m[1]}/{m[2]} {m[3]}")


if __name__ == "__main__":
    main()
