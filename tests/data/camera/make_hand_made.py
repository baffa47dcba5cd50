#!/usr/bin/env python3
"""Writes the hand-made camera files of this folder: small JPEGs (an ImageMagick picture) whose
EXIF block is laid out byte by byte as the cameras named in README.md lay theirs out."""
import struct
import subprocess
import sys
from pathlib import Path


def jpeg(size=(32, 24), colour="orange"):
    return subprocess.run(["convert", "-size", "%dx%d" % size, "xc:" + colour, "-strip", "jpg:-"],
                          check=True, capture_output=True).stdout


def preview_jpeg(size, colours):
    """A preview image as large as a camera's small ones: a gradient, so that it does not
    compress to nothing."""
    return subprocess.run(["convert", "-size", "%dx%d" % size, "gradient:" + colours, "-quality", "95", "-strip", "jpg:-"],
                          check=True, capture_output=True).stdout


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def with_segments(picture, segments):
    """The picture with the segments right after its start of image (and its JFIF header)."""
    at = 2
    if picture[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", picture[4:6])[0]
    return picture[:at] + b"".join(segments) + picture[at:]


TYPES = {"BYTE": 1, "ASCII": 2, "SHORT": 3, "LONG": 4, "RATIONAL": 5, "UNDEFINED": 7, "SSHORT": 8, "SLONG": 9,
         "SRATIONAL": 10, "IFD": 13}
SIZES = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 8: 2, 9: 4, 10: 8, 13: 4}
PACK = {3: "H", 4: "I", 8: "h", 9: "i", 13: "I"}


class Elsewhere:
    """An entry's value that the caller puts elsewhere (past a maker note's count), `count`
    elements long; the directory leaves its pointer 0 for the caller to set."""

    def __init__(self, count):
        self.count = count


class Block:
    """A TIFF structure laid out in order: directories and values where they are put."""

    def __init__(self, order=">"):
        self.o = order
        self.data = bytearray((b"MM\0*" if order == ">" else b"II*\0") + struct.pack(order + "I", 8))

    def here(self):
        if len(self.data) % 2:
            self.data += b"\0"
        return len(self.data)

    def value(self, type_name, value):
        t = TYPES[type_name]
        if t == 2:
            raw = value.encode() + b"\0"
        elif t in (1, 7):
            raw = bytes(value)
        elif t in (5, 10):
            raw = b"".join(struct.pack(self.o + ("II" if t == 5 else "ii"), *v) for v in value)
        else:
            raw = b"".join(struct.pack(self.o + PACK[t], v) for v in value)
        return t, len(raw) // SIZES[t], raw

    def directory(self, entries, base=0, next_link=0, at=None, gap=0, blanks=0):
        """Writes a directory at `at` (default: here) and its long values right behind it, `gap`
        unused bytes after its link; entries are (tag, type, value); pointers count from `base`.
        `blanks` entries of zeros (no type) end the directory, as some cameras leave them.
        Returns (offset, fields by tag)."""
        entries = sorted(entries, key=lambda e: e[0])
        start = self.here() if at is None else at
        size = 2 + 12 * (len(entries) + blanks) + 4
        if at is None:
            self.data += bytes(size + gap)
        fields = {}
        body = bytearray(struct.pack(self.o + "H", len(entries) + blanks))
        longs = []
        for tag, type_name, value in entries:
            field = start + len(body) + 8
            fields[tag] = field
            if isinstance(value, Elsewhere):
                body += struct.pack(self.o + "HHI", tag, TYPES[type_name], value.count) + b"\0\0\0\0"
                continue
            t, count, raw = self.value(type_name, value)
            if len(raw) <= 4:
                body += struct.pack(self.o + "HHI", tag, t, count) + raw.ljust(4, b"\0")
            else:
                body += struct.pack(self.o + "HHI", tag, t, count) + b"\0\0\0\0"
                longs.append((field, raw))
        body += bytes(12 * blanks) + struct.pack(self.o + "I", next_link)
        self.data[start:start + size] = body
        for field, raw in longs:
            self.set32(field, self.here() - base)
            self.data += raw
        return start, fields

    def set32(self, at, value):
        self.data[at:at + 4] = struct.pack(self.o + "I", value)

    def exif_segment(self):
        return segment(0xE1, b"Exif\0\0" + bytes(self.data))


def camera_ifd0(block, make, model, extra=()):
    return block.directory([(0x010F, "ASCII", make), (0x0110, "ASCII", model), (0x0112, "SHORT", [1]),
                            (0x011A, "RATIONAL", [(72, 1)]), (0x011B, "RATIONAL", [(72, 1)]),
                            (0x0128, "SHORT", [2]), (0x0213, "SHORT", [1]), (0x8769, "LONG", [0])] + list(extra))


def exif_ifd(block, extra=()):
    return block.directory([(0x829A, "RATIONAL", [(1, 125)]), (0x9000, "UNDEFINED", b"0221"),
                            (0x9101, "UNDEFINED", b"\1\2\3\0"), (0xA000, "UNDEFINED", b"0100"),
                            (0xA001, "SHORT", [1]), (0xA002, "LONG", [32]), (0xA003, "LONG", [24])] + list(extra))


def nikon_preview_past_count():
    """A Nikon note (its own TIFF header) whose preview directory and preview JPEG lie past the
    MakerNote tag's count, as the D70 and the Coolpix cameras write them."""
    b = Block()
    _, f0 = camera_ifd0(b, "NIKON CORPORATION", "NIKON D70")
    exif_at, fe = exif_ifd(b, [(0x927C, "UNDEFINED", bytes(1))])
    b.set32(f0[0x8769], exif_at)
    note_at = b.here()
    b.set32(fe[0x927C], note_at)
    b.data += b"Nikon\0\x02\x10\0\0"
    inner = b.here()
    b.data += b"MM\0*" + struct.pack(">I", 8)
    _, fn = b.directory([(0x0001, "UNDEFINED", b"0210"), (0x0004, "ASCII", "FINE  "), (0x0005, "ASCII", "AUTO        "),
                         (0x0011, "LONG", [0])], base=inner)
    counted = b.here() - note_at
    b.data[fe[0x927C] - 4:fe[0x927C]] = struct.pack(">I", counted)
    preview = jpeg((16, 12), "navy")
    preview_ifd, fp = b.directory([(0x0103, "SHORT", [6]), (0x0201, "LONG", [0]), (0x0202, "LONG", [len(preview)])],
                                  base=inner)
    b.set32(fn[0x0011], preview_ifd - inner)
    b.set32(fp[0x0201], b.here() - inner)
    b.data += preview
    return with_segments(jpeg(), [b.exif_segment()])


def canon_footer():
    """A Canon note that points at its values from the TIFF header and ends with the footer that
    records where it stands, as the PowerShot A85 writes it."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "Canon", "Canon PowerShot A85")
    exif_at, fe = exif_ifd(b, [(0x927C, "UNDEFINED", bytes(1))])
    b.set32(f0[0x8769], exif_at)
    note_at = b.here()
    b.directory([(0x0006, "ASCII", "IMG:PowerShot A85 JPEG"), (0x0007, "ASCII", "Firmware Version 1.00"),
                 (0x0009, "ASCII", "a photographer"), (0x000C, "LONG", [1234567])])
    b.here()
    b.data += b"II*\0" + struct.pack("<I", note_at)
    b.set32(fe[0x927C], note_at)
    b.data[fe[0x927C] - 4:fe[0x927C]] = struct.pack("<I", len(b.data) - note_at)
    return with_segments(jpeg(), [b.exif_segment()])


def kodak_private_ifd():
    """IFD0 pointing at a private directory of its maker (KodakIFD, 0x8290), as the ProBack does."""
    b = Block(">")
    _, f0 = camera_ifd0(b, "Eastman Kodak Company", "Kodak ProBack", [(0x8290, "LONG", [0])])
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    private, _ = b.directory([(0x0001, "SHORT", [1]), (0x0003, "ASCII", "KODAK PROBACK"), (0x03E9, "ASCII", "1.0.0"),
                              (0x03EB, "SHORT", [3])])
    b.set32(f0[0x8290], private)
    return with_segments(jpeg(), [b.exif_segment()])


def rgb_thumbnail():
    """IFD1 holding an uncompressed RGB thumbnail in one strip, as the Sony D700 and the Kodak
    DC210 write it."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "SONY", "DSC-D700")
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    pixels = bytes((x * 30) % 256 for x in range(8 * 6 * 3))
    ifd1, f1 = b.directory([(0x0100, "SHORT", [8]), (0x0101, "SHORT", [6]), (0x0102, "SHORT", [8, 8, 8]),
                            (0x0103, "SHORT", [1]), (0x0106, "SHORT", [2]), (0x0111, "LONG", [0]), (0x0115, "SHORT", [3]),
                            (0x0116, "SHORT", [6]), (0x0117, "LONG", [len(pixels)])])
    b.set32(f1[0x0111], b.here())
    b.data += pixels
    link = 8 + 2 + 12 * 8  # IFD0's next-directory link
    b.set32(link, ifd1)
    return with_segments(jpeg(), [b.exif_segment()])


def exif_only_tags():
    """Gamma, SpatialFrequencyResponse and Padding in the EXIF directory, where they belong."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "Camera Maker", "Model")
    sfr = struct.pack("<HH", 2, 1) + b"H\0V\0" + struct.pack("<II", 1, 2)
    exif_at, _ = exif_ifd(b, [(0xA500, "RATIONAL", [(22, 10)]), (0xA20C, "UNDEFINED", sfr), (0xEA1C, "UNDEFINED", bytes(40))])
    b.set32(f0[0x8769], exif_at)
    return with_segments(jpeg(), [b.exif_segment()])


def iptc_record(caption):
    data = caption.encode()
    return b"\x1c\x02\x00\x00\x02\x00\x04" + b"\x1c\x02\x78" + struct.pack(">H", len(data)) + data


def photoshop_payload(record):
    resource = b"8BIM\x04\x04\0\0" + struct.pack(">I", len(record)) + record + (b"\0" if len(record) % 2 else b"")
    return b"Photoshop 3.0\0" + resource


def two_iptc_records():
    """An APP13 IPTC record and an older IPTC-NAA copy in IFD0 (0x83BB), as editors leave them."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "Camera Maker", "Model", [(0x83BB, "UNDEFINED", iptc_record("old caption"))])
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    return with_segments(jpeg(), [b.exif_segment(), segment(0xED, photoshop_payload(iptc_record("new caption")))])


def xmp_packet(body):
    return ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' + body +
            '</rdf:RDF></x:xmpmeta><?xpacket end="w"?>').encode()


def other_app_segments():
    """Segments no property item stands for: an XMP packet that declares an extended part, the
    extended part in APP1 (split as XMP part 3 says), Ducky (APP12) and an APP3 block."""
    import hashlib
    extended = xmp_packet('<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
                          '<dc:source>the long part</dc:source></rdf:Description>')
    guid = hashlib.md5(extended).hexdigest().upper()
    main = xmp_packet('<rdf:Description rdf:about="" xmlns:xmpNote="http://ns.adobe.com/xmp/note/" '
                      'xmpNote:HasExtendedXMP="%s"/>' % guid)
    extension = (b"http://ns.adobe.com/xmp/extension/\0" + guid.encode() + struct.pack(">II", len(extended), 0) +
                 extended)
    ducky = b"Ducky" + struct.pack(">HHI", 1, 4, 80) + struct.pack(">H", 0)
    meta = b"META\0\0" + bytes(16)
    return with_segments(jpeg(), [segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + main), segment(0xE1, extension),
                                  segment(0xE3, meta), segment(0xEC, ducky)])


def ascii_block(text, size):
    return text.encode().ljust(size, b"\0")


def link_of(block, ifd_at):
    """Where the next-directory link of the directory at `ifd_at` lies."""
    count = struct.unpack(block.o + "H", block.data[ifd_at:ifd_at + 2])[0]
    return ifd_at + 2 + 12 * count


def note_in_exif(block, make, model, byte_order_ifd0=(), exif_extra=()):
    """IFD0 and an EXIF directory whose MakerNote entry the caller fills: (ifd0 offset, the
    MakerNote entry's value field)."""
    ifd0, f0 = camera_ifd0(block, make, model, byte_order_ifd0)
    exif_at, fe = exif_ifd(block, [(0x927C, "UNDEFINED", bytes(1))] + list(exif_extra))
    block.set32(f0[0x8769], exif_at)
    return ifd0, fe[0x927C]


def set_note(block, field, note_at, note_end):
    block.set32(field, note_at)
    block.data[field - 4:field] = struct.pack(block.o + "I", note_end - note_at)


def jpeg_thumbnail_ifd1(block, ifd0, colour="gray"):
    """IFD1 with a small JPEG thumbnail right behind it, linked from IFD0."""
    thumbnail = jpeg((16, 12), colour)
    ifd1, f1 = block.directory([(0x0103, "SHORT", [6]), (0x011A, "RATIONAL", [(72, 1)]), (0x011B, "RATIONAL", [(72, 1)]),
                                (0x0128, "SHORT", [2]), (0x0201, "LONG", [0]), (0x0202, "LONG", [len(thumbnail)])])
    block.set32(f1[0x0201], block.here())
    block.data += thumbnail
    block.set32(link_of(block, ifd0), ifd1)


def olympus_e10():
    """An old-style Olympus note ("OLYMP"), pointing at its values from the TIFF header, whose
    values do not begin right after its directory and which keeps unused room behind them, with a
    large DataDump, as the E-10 and E-20 write them (exiftool finds no rule for where their values
    start)."""
    b = Block("<")
    _, field = note_in_exif(b, "OLYMPUS OPTICAL CO.,LTD", "E-10")
    note_at = b.here()
    b.data += b"OLYMP\0\1\0"
    b.directory([(0x0200, "LONG", [0, 0, 0]), (0x0201, "SHORT", [2]), (0x0202, "SHORT", [0]),
                 (0x0204, "RATIONAL", [(100, 100)]), (0x0207, "ASCII", "SX751"),
                 (0x0208, "ASCII", "[picture info] Resolution=1 [camera info] Type=SX751"),
                 (0x0209, "UNDEFINED", ascii_block("OLYMPUS DIGITAL CAMERA", 32)),
                 (0x0F00, "UNDEFINED", bytes(x * 7 % 251 for x in range(1536))), (0x1000, "SRATIONAL", [(6, 1)]),
                 (0x1001, "SRATIONAL", [(5, 1)]), (0x1002, "SRATIONAL", [(4, 1)]), (0x1007, "SSHORT", [31]),
                 (0x1011, "SHORT", [256, 0, 0, 0, 256, 0, 0, 0, 256]), (0x1012, "SHORT", [64, 64, 64, 64]),
                 (0x1017, "SHORT", [410]), (0x1018, "SHORT", [384])], gap=22)
    b.data += bytes(1024)
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


def sigma_dp1():
    """A Sigma note ("SIGMA"), pointing at its values from the TIFF header, most of them texts,
    holding its preview image, as the DP1 writes it."""
    b = Block("<")
    _, field = note_in_exif(b, "SIGMA", "SIGMA DP1")
    note_at = b.here()
    b.data += b"SIGMA\0\0\0\0\1"
    preview = preview_jpeg((160, 120), "teal-white")
    texts = [(0x0002, "00981234"), (0x0003, "SINGLE"), (0x0004, "HI"), (0x0005, "AF-S"), (0x0006, "AF"),
             (0x0007, "Auto"), (0x0008, "P"), (0x0009, "8"), (0x000A, "16.6 - 16.6"), (0x000B, "sRGB"),
             (0x000C, "Expo:+0.3"), (0x000D, "Cont:+0.0"), (0x000E, "Shad:+0.0"), (0x000F, "High:-0.3"),
             (0x0010, "Satu:+0.0"), (0x0011, "Shar:+0.0"), (0x0012, "Fill:+0.0"), (0x0014, "CC:0"),
             (0x0015, "Color"), (0x0016, "Qual:12"), (0x0017, "1.02"), (0x0018, "SIGMA DP1 Ver1.02"),
             (0x0019, "0/3")]
    entries = [(tag, "ASCII", text) for tag, text in texts]
    entries += [(0x001A, "LONG", [0]), (0x001B, "LONG", [len(preview)]), (0x001C, "SHORT", [96, 72]),
                (0x001D, "UNDEFINED", b"0100")]
    _, fn = b.directory(entries)
    b.set32(fn[0x001A], b.here())
    b.data += preview
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


def minolta_settings(values):
    """Minolta's camera settings: 32-bit big-endian numbers by position."""
    settings = [0] * 58
    for at, value in values.items():
        settings[at] = value
    return struct.pack(">58I", *settings)


def minolta_dimage7():
    """A Minolta note, pointing at its values from the TIFF header, whose directory ends with a
    blank entry and which holds its JPEG preview, as the DiMAGE 7 writes it."""
    b = Block(">")
    _, field = note_in_exif(b, "Minolta Co., Ltd.", "DiMAGE 7")
    note_at = b.here()
    settings = minolta_settings({1: 0, 2: 0, 4: 0, 5: 2, 7: 1, 8: 48, 9: 56, 10: 40, 13: 6, 17: 1, 20: 3})
    b.directory([(0x0000, "UNDEFINED", b"MLT0"), (0x0001, "UNDEFINED", settings), (0x0040, "LONG", [183217]),
                 (0x0081, "UNDEFINED", preview_jpeg((160, 120), "olive-khaki"))], blanks=1)
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


def minolta_7hi():
    """A Minolta note pointing at its values from the TIFF header, its preview image past the
    note's count (PreviewImageStart and Length), as the DiMAGE 7Hi and A1 write it."""
    b = Block(">")
    _, field = note_in_exif(b, "Minolta Co., Ltd.", "DiMAGE 7Hi")
    note_at = b.here()
    settings = minolta_settings({1: 1, 2: 1, 4: 1, 5: 3, 7: 2, 8: 56, 9: 64, 10: 56, 13: 6, 17: 0, 20: 3})
    preview = preview_jpeg((64, 48), "maroon-pink")
    _, fn = b.directory([(0x0000, "UNDEFINED", b"MLT0"), (0x0003, "UNDEFINED", settings), (0x0040, "LONG", [210553]),
                         (0x0088, "LONG", [0]), (0x0089, "LONG", [len(preview)]), (0x0100, "LONG", [0]),
                         (0x0101, "LONG", [1]), (0x0102, "LONG", [2])])
    set_note(b, field, note_at, b.here())
    b.set32(fn[0x0088], b.here())
    b.data += preview
    return with_segments(jpeg(), [b.exif_segment()])


def nikon_e995():
    """A Nikon note without a header of its own, pointing at its values from the TIFF header, whose
    preview directory (with its resolution) and preview JPEG lie past the note's count, as the
    Coolpix E995 and E5700 write them."""
    b = Block(">")
    _, field = note_in_exif(b, "NIKON", "E995")
    note_at = b.here()
    _, fn = b.directory([(0x0001, "UNDEFINED", b"0100"), (0x0002, "SHORT", [0, 100]), (0x0003, "ASCII", "COLOR"),
                         (0x0004, "ASCII", "FINE  "), (0x0005, "ASCII", "AUTO        "), (0x0006, "ASCII", "AUTO  "),
                         (0x0007, "ASCII", "AF-C  "), (0x0008, "ASCII", "NORMAL      "), (0x0011, "LONG", [0]),
                         (0x0080, "ASCII", "AUTO        "), (0x0082, "ASCII", "OFF         "),
                         (0x0085, "RATIONAL", [(0, 1)]), (0x0086, "RATIONAL", [(100, 100)])])
    set_note(b, field, note_at, b.here())
    preview = preview_jpeg((48, 36), "purple-plum")
    preview_ifd, fp = b.directory([(0x0103, "SHORT", [6]), (0x011A, "RATIONAL", [(300, 1)]),
                                   (0x011B, "RATIONAL", [(300, 1)]), (0x0128, "SHORT", [2]), (0x0201, "LONG", [0]),
                                   (0x0202, "LONG", [len(preview)]), (0x0213, "SHORT", [2])])
    b.set32(fn[0x0011], preview_ifd)
    b.set32(fp[0x0201], b.here())
    b.data += preview
    return with_segments(jpeg(), [b.exif_segment()])


def casio_exz3():
    """A Casio note ("QVC"), pointing at its values from the TIFF header, whose preview image lies
    past the note's count behind the thumbnail's directory and stream, reached both as the
    PreviewImage entry's value and as PreviewImageStart and Length, as the EX-Z3 writes it."""
    b = Block(">")
    ifd0, field = note_in_exif(b, "CASIO COMPUTER CO.,LTD.", "EX-Z3")
    note_at = b.here()
    b.data += b"QVC\0\0\0"
    preview = preview_jpeg((64, 48), "navy-skyblue")
    _, fn = b.directory([(0x0002, "SHORT", [64, 48]), (0x0003, "LONG", [len(preview)]), (0x0004, "LONG", [0]),
                         (0x0008, "SHORT", [1]), (0x0009, "SHORT", [5]), (0x000D, "SHORT", [0]), (0x0014, "SHORT", [3]),
                         (0x0019, "SHORT", [0]), (0x001D, "RATIONAL", [(58, 10)]), (0x001F, "SHORT", [0]),
                         (0x0020, "SHORT", [0]), (0x0021, "SHORT", [0]), (0x2000, "UNDEFINED", Elsewhere(len(preview))),
                         (0x2001, "UNDEFINED", b"0409\0\0" + bytes(12)), (0x2011, "SHORT", [0, 0]),
                         (0x2012, "SHORT", [12]), (0x3000, "SHORT", [2]), (0x3001, "SHORT", [1]), (0x3002, "SHORT", [2]),
                         (0x3003, "SHORT", [1]), (0x3006, "ASCII", "Tokyo"), (0x3007, "SHORT", [0]),
                         (0x3014, "SHORT", [64]), (0x3015, "SHORT", [0]), (0x3016, "SHORT", [0]),
                         (0x3017, "SHORT", [0])])
    set_note(b, field, note_at, b.here())
    jpeg_thumbnail_ifd1(b, ifd0)
    at = b.here()
    b.data += preview
    b.set32(fn[0x0004], at)
    b.set32(fn[0x2000], at)
    return with_segments(jpeg(), [b.exif_segment()])


CANON_SETTINGS = [92, 2, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 1, 65535, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]


def canon_note(b, image_type, base=0, gap=0):
    """A Canon note's directory and values, pointers counting from `base`."""
    return b.directory([(0x0001, "SHORT", CANON_SETTINGS), (0x0002, "SHORT", [0, 180, 100, 75]),
                        (0x0004, "SHORT", [68, 0, 160, 224, 171, 208, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]),
                        (0x0006, "ASCII", image_type), (0x0007, "ASCII", "Firmware Version 1.1.1"),
                        (0x0008, "LONG", [1001234]), (0x0009, "ASCII", ascii_block("a photographer", 31).decode()),
                        (0x000C, "LONG", [560123456]), (0x0010, "LONG", [0x80000170])], base=base, gap=gap)


def canon_moved_by_another_writer(model, image_type, footer):
    """A Canon note that another writer moved 32 bytes on (it put something before it) without
    moving its pointers: its values lie 32 bytes past where the pointers say. With `footer`, the
    footer still records where they were right; without, the pointers make its first value begin
    inside its own directory (exiftool: "Possibly incorrect maker notes offsets (fix by 32?)")."""
    b = Block("<")
    _, field = note_in_exif(b, "Canon", model)
    old_place = b.here()
    b.data += b"\0" * 32
    note_at = b.here()
    canon_note(b, image_type, base=note_at - old_place)
    if footer:
        b.here()
        b.data += b"II*\0" + struct.pack("<I", old_place)
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


def canon_stale_footer():
    """A PowerShot note whose values begin 12 unused bytes after its directory's link, moved by
    another writer that moved its pointers with it but left its footer recording the old place, as
    some photo organisers do."""
    b = Block("<")
    _, field = note_in_exif(b, "Canon", "Canon PowerShot S40")
    note_at = b.here()
    canon_note(b, "IMG:PowerShot S40 JPEG", gap=12)
    b.here()
    b.data += b"II*\0" + struct.pack("<I", note_at - 24)
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


GPS_ENTRIES = [(0x0000, "BYTE", [2, 2, 0, 0]), (0x0001, "ASCII", "N"), (0x0002, "RATIONAL", [(48, 1), (51, 1), (2964, 100)]),
               (0x0003, "ASCII", "E"), (0x0004, "RATIONAL", [(2, 1), (17, 1), (4020, 100)]), (0x0005, "BYTE", [0]),
               (0x0006, "RATIONAL", [(3512, 100)]), (0x0007, "RATIONAL", [(14, 1), (30, 1), (5, 1)]),
               (0x001D, "ASCII", "2020:01:02")]


def gps_slong_pointer():
    """A GPS directory whose pointer in IFD0 is typed SLONG rather than LONG, as some phones write it."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "Phone Maker", "Phone", [(0x8825, "SLONG", [0])])
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    gps, _ = b.directory(GPS_ENTRIES)
    b.set32(f0[0x8825], gps)
    return with_segments(jpeg(), [b.exif_segment()])


def time_zone_and_processing_software():
    """IFD0 with ProcessingSoftware (0x000B, a number GPS directories give GPSDOP) and
    TimeZoneOffset (0x882A, two SSHORTs), beside a GPS directory."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "Camera Maker", "Model", [(0x000B, "ASCII", "ACD Systems Digital Imaging"),
                                                     (0x882A, "SSHORT", [2, 1]), (0x8825, "LONG", [0])])
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    gps, _ = b.directory(GPS_ENTRIES[:5])
    b.set32(f0[0x8825], gps)
    return with_segments(jpeg(), [b.exif_segment()])


def user_comment_twice():
    """UserComment in IFD0 (a stray copy) and in the EXIF directory, where it belongs, with
    TimeZoneOffset in the EXIF directory, as exiftool writes it."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "Camera Maker", "Model", [(0x9286, "UNDEFINED", b"ASCII\0\0\0stray copy in IFD0")])
    exif_at, _ = exif_ifd(b, [(0x9286, "UNDEFINED", b"ASCII\0\0\0the EXIF directory's"), (0x882A, "SSHORT", [-5])])
    b.set32(f0[0x8769], exif_at)
    return with_segments(jpeg(), [b.exif_segment()])


NIKON_D70_ENTRIES = [
    (0x0001, "UNDEFINED", b"0210"), (0x0002, "SHORT", [0, 200]), (0x0004, "ASCII", "FINE  "),
    (0x0005, "ASCII", "AUTO        "), (0x0006, "ASCII", "AUTO  "), (0x0007, "ASCII", "AF-S  "),
    (0x0008, "ASCII", "NORMAL      "), (0x0009, "ASCII", "Built-in,TTL"), (0x000B, "SSHORT", [0]),
    (0x000C, "RATIONAL", [(197, 100), (137, 100), (1, 1), (1, 1)]), (0x000D, "UNDEFINED", b"\0\1\6\0"),
    (0x000E, "UNDEFINED", b"\0\1\x0c\0"), (0x0012, "UNDEFINED", b"\0\1\6\0"), (0x0013, "SHORT", [0, 200]),
    (0x0016, "SHORT", [0, 0, 3008, 2000]), (0x0019, "SRATIONAL", [(0, 6)]), (0x0081, "ASCII", "AUTO        "),
    (0x0083, "BYTE", [6]), (0x0084, "RATIONAL", [(180, 10), (700, 10), (35, 10), (45, 10)]),
    (0x0087, "BYTE", [0]), (0x0089, "SHORT", [0]), (0x008B, "UNDEFINED", b"\x40\1\x0c\0"),
    (0x0090, "ASCII", "NATURAL    "), (0x0092, "SSHORT", [0]), (0x0095, "ASCII", "OFF "), (0x00A7, "LONG", [4242])]


def nikon_note(b, entries):
    """A Nikon note of type 3: "Nikon", its version, and a TIFF header of its own that its
    pointers count from. Returns (note offset, its TIFF header's offset, fields by tag)."""
    note_at = b.here()
    b.data += b"Nikon\0\x02\x10\0\0"
    inner = b.here()
    b.data += b"MM\0*" + struct.pack(">I", 8)
    _, fields = b.directory(entries, base=inner)
    return note_at, inner, fields


def nikon_type3():
    """A Nikon note of type 3 as the D70 writes it: large enough that two bytes before its own
    TIFF header's directory, its header's offset reads as the count of a directory of eight
    entries whose types are the real entries' tags."""
    b = Block(">")
    _, field = note_in_exif(b, "NIKON CORPORATION", "NIKON D70")
    note_at, _, _ = nikon_note(b, NIKON_D70_ENTRIES)
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


def nikon_scan_past_count():
    """A Nikon note as NikonScan writes it into a scan: its NikonScanIFD entry (typed IFD) leads
    to a directory that lies past the note's count, behind the GPS directory."""
    b = Block(">")
    ifd0, f0 = camera_ifd0(b, "Nikon", "Nikon SUPER COOLSCAN 5000 ED", [(0x8825, "LONG", [0])])
    exif_at, fe = exif_ifd(b, [(0x927C, "UNDEFINED", bytes(1))])
    b.set32(f0[0x8769], exif_at)
    note_at, inner, fn = nikon_note(b, [(0x0001, "UNDEFINED", b"0200"), (0x0E10, "IFD", [0])])
    set_note(b, fe[0x927C], note_at, b.here())
    gps, _ = b.directory(GPS_ENTRIES[:5])
    b.set32(f0[0x8825], gps)
    scan, _ = b.directory([(0x0002, "ASCII", "Color Negative"), (0x0040, "ASCII", "Off"), (0x0041, "SHORT", [14]),
                           (0x0050, "SRATIONAL", [(125, 100)]), (0x0051, "SRATIONAL", [(1, 1), (11, 10), (9, 10)]),
                           (0x0060, "LONG", [1]), (0x0100, "ASCII", "Fine")], base=inner)
    b.set32(fn[0x0E10], scan - inner)
    return with_segments(jpeg(), [b.exif_segment()])


def nikon_ifd_typed_preview():
    """A Nikon note without a header of its own, pointing from the TIFF header, whose PreviewIFD
    entry is typed IFD (13) and leads to a preview directory and image past the note's count."""
    b = Block(">")
    _, field = note_in_exif(b, "NIKON", "E5700")
    note_at = b.here()
    _, fn = b.directory([(0x0001, "UNDEFINED", b"0100"), (0x0002, "SHORT", [0, 100]), (0x0003, "ASCII", "COLOR"),
                         (0x0004, "ASCII", "FINE  "), (0x0005, "ASCII", "AUTO        "), (0x0011, "IFD", [0]),
                         (0x0085, "RATIONAL", [(0, 1)]), (0x0086, "RATIONAL", [(100, 100)])])
    set_note(b, field, note_at, b.here())
    preview = preview_jpeg((48, 36), "sienna-wheat")
    preview_ifd, fp = b.directory([(0x0103, "SHORT", [6]), (0x011A, "RATIONAL", [(300, 1)]),
                                   (0x011B, "RATIONAL", [(300, 1)]), (0x0128, "SHORT", [2]), (0x0201, "LONG", [0]),
                                   (0x0202, "LONG", [len(preview)])])
    b.set32(fn[0x0011], preview_ifd)
    b.set32(fp[0x0201], b.here())
    b.data += preview
    return with_segments(jpeg(), [b.exif_segment()])


def sigma_calibrated():
    """A Sigma note ("SIGMA", its version 1) that holds a large calibration table of small numbers:
    two bytes before its directory, the version reads as the count of a directory of 256 entries
    whose types are mostly the table's numbers."""
    b = Block("<")
    _, field = note_in_exif(b, "SIGMA", "SIGMA DP1")
    note_at = b.here()
    b.data += b"SIGMA\0\0\0\0\1"
    texts = [(0x0002, "00981234"), (0x0003, "SINGLE"), (0x0004, "HI"), (0x0005, "AF-S"), (0x0006, "AF"),
             (0x0007, "Auto"), (0x0008, "P"), (0x0009, "8"), (0x000A, "16.6 - 16.6"), (0x000B, "sRGB"),
             (0x000C, "Expo:+0.3"), (0x0016, "Qual:12"), (0x0017, "1.02"), (0x0018, "SIGMA DP1 Ver1.02")]
    entries = [(tag, "ASCII", text) for tag, text in texts]
    entries += [(0x0030, "UNDEFINED", struct.pack("<1600H", *([3] * 1600)))]
    b.directory(entries)
    set_note(b, field, note_at, b.here())
    return with_segments(jpeg(), [b.exif_segment()])


def pentax_aoc(entries_wanted):
    """A Pentax note ("AOC", then the byte order of its directory), pointing at its values from the
    TIFF header, its preview image past the note's count, as the *ist DS writes it. With 42
    entries, the byte order and the count read as a TIFF header of the note's own."""
    b = Block(">")
    _, field = note_in_exif(b, "PENTAX Corporation", "PENTAX *ist DS")
    note_at = b.here()
    b.data += b"AOC\0MM"
    preview = preview_jpeg((64, 48), "darkgreen-lime")
    entries = [(0x0000, "BYTE", [3, 0, 0, 0]), (0x0001, "SHORT", [0]), (0x0002, "SHORT", [640, 480]),
               (0x0003, "LONG", [len(preview)]), (0x0004, "LONG", [0]), (0x0005, "LONG", [0x12aa2]),
               (0x0006, "UNDEFINED", b"\x07\xd5\x06\x0f"), (0x0007, "UNDEFINED", b"\x0c\x22\x05"),
               (0x0008, "SHORT", [2]), (0x0009, "SHORT", [5]), (0x000C, "SHORT", [1]), (0x000D, "SHORT", [0]),
               (0x0012, "LONG", [4000]), (0x0013, "SHORT", [56]), (0x0014, "SHORT", [6]), (0x0016, "SHORT", [50]),
               (0x0017, "SHORT", [1]), (0x0019, "SHORT", [0]), (0x001A, "SHORT", [0]), (0x001D, "LONG", [1800]),
               (0x001F, "SHORT", [1]), (0x0020, "SHORT", [1]), (0x0021, "SHORT", [1]), (0x0022, "SHORT", [0]),
               (0x0029, "LONG", [154]), (0x003E, "SHORT", [0]), (0x003F, "BYTE", [3, 0x52]),
               (0x0041, "SHORT", [0]), (0x0200, "SHORT", [16, 24, 32, 40, 48, 56, 64]),
               (0x0201, "SHORT", [0x3E, 0x3F, 0x40, 0x41]), (0x0202, "SHORT", [1, 2, 3, 4]),
               (0x0203, "UNDEFINED", bytes(range(40))), (0x0205, "UNDEFINED", bytes(range(16))),
               (0x0206, "UNDEFINED", bytes(range(20))), (0x0207, "UNDEFINED", bytes(range(36))),
               (0x0208, "UNDEFINED", bytes(range(27))), (0x020D, "SHORT", [1, 2, 3, 4, 5, 6, 7, 8]),
               (0x020E, "SHORT", [8, 7, 6, 5, 4, 3, 2, 1]), (0x020F, "SHORT", [5] * 8),
               (0x0210, "SHORT", [6] * 8), (0x0211, "SHORT", [7] * 8), (0x0212, "SHORT", [9] * 8)]
    _, fn = b.directory(entries[:entries_wanted])
    set_note(b, field, note_at, b.here())
    b.set32(fn[0x0004], b.here())
    b.data += preview
    return with_segments(jpeg(), [b.exif_segment()])


def camcorder_thumbnail():
    """IFD1 holding a 160 x 120 JPEG thumbnail whose stream begins with its Huffman tables right
    after the start of image (FFD8 FFC4), as Sony camcorders write it."""
    b = Block("<")
    ifd0, f0 = camera_ifd0(b, "Sony", "DCR-PC110E")
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    stream = subprocess.run(["convert", "-size", "160x120", "gradient:gold-brown", "-quality", "75", "-strip", "jpg:-"],
                            check=True, capture_output=True).stdout
    segments, at = [], 2
    while stream[at + 1] != 0xDA:
        length = struct.unpack(">H", stream[at + 2:at + 4])[0]
        segments.append(stream[at:at + 2 + length])
        at += 2 + length
    tables = [s for s in segments if s[1] == 0xC4]
    thumbnail = b"\xff\xd8" + b"".join(tables + [s for s in segments if s[1] != 0xC4]) + stream[at:]
    ifd1, f1 = b.directory([(0x0103, "SHORT", [6]), (0x011A, "RATIONAL", [(72, 1)]), (0x011B, "RATIONAL", [(72, 1)]),
                            (0x0128, "SHORT", [2]), (0x0201, "LONG", [0]), (0x0202, "LONG", [len(thumbnail)])])
    b.set32(f1[0x0201], b.here())
    b.data += thumbnail
    b.set32(link_of(b, ifd0), ifd1)
    return with_segments(jpeg(), [b.exif_segment()])


def flir_segment():
    """FLIR's thermal data: an FFF structure in one APP1 "FLIR" chunk, its record directory
    leading to the camera information."""
    info = bytearray(0x384)
    struct.pack_into(">H", info, 0, 2)
    struct.pack_into(">7f", info, 0x20, 0.95, 1.5, 293.15, 293.15, 293.15, 1.0, 0.0)
    struct.pack_into(">f", info, 0x3c, 0.5)
    struct.pack_into(">3f", info, 0x58, 14911.2, 1396.4, 1.0)
    struct.pack_into(">5f", info, 0x70, 0.006569, 0.01262, -0.002276, -0.00667, 1.9)
    struct.pack_into(">8f", info, 0x90, 423.15, 253.15, 473.15, 233.15, 423.15, 253.15, 511.15, 213.15)
    info[0xd4:0xd4 + 7] = b"FLIR E6"
    info[0xf4:0xf4 + 10] = b"63906-0604"
    info[0x104:0x104 + 9] = b"639012345"
    header = bytearray(0x40)
    header[0:4] = b"FFF\0"
    header[4:12] = b"CAMCTRL\0"
    struct.pack_into(">IIII", header, 0x14, 100, 0x40, 1, 2)
    record = struct.pack(">HHIIIIIII", 0x20, 1, 0x64, 1, 0x60, len(info), 0, 0, 0)
    return segment(0xE1, b"FLIR\0\1\0\0" + bytes(header) + record + bytes(info))


def flir_thermal():
    """A thermal camera's picture: its EXIF block and FLIR's thermal data in an APP1 segment of
    its own."""
    b = Block("<")
    _, f0 = camera_ifd0(b, "FLIR Systems", "FLIR E6")
    exif_at, _ = exif_ifd(b)
    b.set32(f0[0x8769], exif_at)
    return with_segments(jpeg(), [b.exif_segment(), flir_segment()])


def tiff_with_exif_pointers_typed_ifd():
    """An 8-bit RGB TIFF whose EXIF, GPS and Interop pointers are typed IFD (13), as some drone
    cameras write them."""
    b = Block("<")
    width, height = 16, 12
    pixels = bytes((x * 7 + y * 13) % 256 for y in range(height) for x in range(width * 3))
    ifd0, f0 = b.directory([(0x0100, "SHORT", [width]), (0x0101, "SHORT", [height]), (0x0102, "SHORT", [8, 8, 8]),
                            (0x0103, "SHORT", [1]), (0x0106, "SHORT", [2]), (0x010F, "ASCII", "DJI"),
                            (0x0110, "ASCII", "XT2"), (0x0111, "LONG", [0]), (0x0115, "SHORT", [3]),
                            (0x0116, "SHORT", [height]), (0x0117, "LONG", [len(pixels)]),
                            (0x011A, "RATIONAL", [(72, 1)]), (0x011B, "RATIONAL", [(72, 1)]), (0x011C, "SHORT", [1]),
                            (0x0128, "SHORT", [2]), (0x8769, "IFD", [0]), (0x8825, "IFD", [0])])
    exif_at, fe = b.directory([(0x829A, "RATIONAL", [(1, 30)]), (0x9000, "UNDEFINED", b"0230"),
                               (0x9003, "ASCII", "2020:01:02 03:04:05"), (0xA005, "IFD", [0])])
    interop, _ = b.directory([(0x0001, "ASCII", "R98"), (0x0002, "UNDEFINED", b"0100")])
    gps, _ = b.directory(GPS_ENTRIES)
    b.set32(f0[0x8769], exif_at)
    b.set32(fe[0xA005], interop)
    b.set32(f0[0x8825], gps)
    b.set32(f0[0x0111], b.here())
    b.data += pixels
    return bytes(b.data)


FILES = {
    "nikon-preview-past-count.jpg": nikon_preview_past_count,
    "canon-footer.jpg": canon_footer,
    "kodak-private-ifd.jpg": kodak_private_ifd,
    "rgb-thumbnail.jpg": rgb_thumbnail,
    "exif-only-tags.jpg": exif_only_tags,
    "two-iptc-records.jpg": two_iptc_records,
    "other-app-segments.jpg": other_app_segments,
    "olympus-e10.jpg": olympus_e10,
    "sigma-dp1.jpg": sigma_dp1,
    "minolta-dimage7.jpg": minolta_dimage7,
    "minolta-7hi.jpg": minolta_7hi,
    "nikon-e995.jpg": nikon_e995,
    "casio-exz3.jpg": casio_exz3,
    "canon-moved-by-another-writer.jpg":
        lambda: canon_moved_by_another_writer("Canon EOS 300D DIGITAL", "IMG:EOS 300D DIGITAL JPEG", True),
    "canon-moved-without-footer.jpg":
        lambda: canon_moved_by_another_writer("Canon PowerShot A70", "IMG:PowerShot A70 JPEG", False),
    "canon-stale-footer.jpg": canon_stale_footer,
    "gps-slong-pointer.jpg": gps_slong_pointer,
    "time-zone-and-processing-software.jpg": time_zone_and_processing_software,
    "user-comment-twice.jpg": user_comment_twice,
    "nikon-type3.jpg": nikon_type3,
    "nikon-scan-past-count.jpg": nikon_scan_past_count,
    "nikon-ifd-typed-preview.jpg": nikon_ifd_typed_preview,
    "sigma-calibrated.jpg": sigma_calibrated,
    "pentax-aoc.jpg": lambda: pentax_aoc(41),
    "pentax-aoc-42-entries.jpg": lambda: pentax_aoc(42),
    "camcorder-thumbnail.jpg": camcorder_thumbnail,
    "flir-thermal.jpg": flir_thermal,
    "exif-pointers-typed-ifd.tif": tiff_with_exif_pointers_typed_ifd,
}

if __name__ == "__main__":
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for name, make in FILES.items():
        (folder / name).write_bytes(make())
