#!/usr/bin/python3
"""Makes the compound-file fixtures of tst_wb_cfb (files named cfb_*).

    /usr/bin/python3 make_cfb_fixtures.py [DIR]        all committed fixtures into DIR (default: here)
    /usr/bin/python3 make_cfb_fixtures.py --big FILE   the 8 MB file with a DIFAT (made at test time)

cfb_lo.xls comes from LibreOffice headless (an .xlsx written by openpyxl, converted with
`soffice --headless --convert-to xls`). The others are written by the small compound-file writer
below, which follows [MS-CFB] on its own and lets a fixture hold what LibreOffice does not
write: a VBA-like storage tree with class IDs, timestamps and state bits, 4096-byte sectors,
a file without a mini stream, fragmented chains, a DIFAT, and damaged containers.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

FREE, END, FATSECT, DIFSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0xFFFFFFFF
SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")


def clsid(text):
    """A class ID written as 00020810-0000-0000-C000-000000000046, in its on-disk byte order."""
    a, b, c, d, e = text.split("-")
    return struct.pack("<IHH", int(a, 16), int(b, 16), int(c, 16)) + bytes.fromhex(d + e)


class Entry:
    def __init__(self, name, data=None, children=(), cls=b"", ctime=0, mtime=0, state=0):
        self.name, self.data, self.children = name, data, list(children)
        self.cls, self.ctime, self.mtime, self.state = cls or bytes(16), ctime, mtime, state
        self.kind = 2 if data is not None else 1


def cfb_key(name):
    return (len(name), name.upper())


def build(root_children, version=3, root_cls=b"", shuffle=False, order=None, seed=1):
    """A compound file holding the given tree. Entries are numbered depth first (or by `order`,
    a list of names, to make the directory order differ from the tree order); each storage's
    children form a balanced binary tree in CFB name order. Streams under 4096 bytes go to the
    mini stream. With shuffle, regular sectors are placed in a scrambled order."""
    ss = 512 if version == 3 else 4096
    per = ss // 4
    root = Entry("Root Entry", children=root_children, cls=root_cls)
    root.kind = 5
    flat = []

    def walk(e):
        flat.append(e)
        for c in e.children:
            walk(c)
    walk(root)
    if order:
        flat = [root] + sorted(flat[1:], key=lambda e: order.index(e.name))
    sid = {id(e): i for i, e in enumerate(flat)}

    # Mini stream: small streams packed in 64-byte sectors.
    minifat, mini = [], bytearray()
    for e in flat:
        if e.kind == 2 and 0 < len(e.data) < 4096:
            n = (len(e.data) + 63) // 64
            e.start = len(minifat)
            minifat += list(range(len(minifat) + 1, len(minifat) + n)) + [END]
            mini += e.data + bytes(n * 64 - len(e.data))
        elif e.kind == 2 and not e.data:
            e.start = END

    # Regular chains, in sector units: big streams, the mini stream, the mini FAT, the directory.
    chains = []  # (owner, payload)
    for e in flat:
        if e.kind == 2 and len(e.data) >= 4096:
            chains.append((e, e.data))
    if mini:
        chains.append((root, bytes(mini)))
    minifat_bytes = b"".join(struct.pack("<I", v) for v in minifat)
    if minifat:
        minifat_bytes += struct.pack("<I", FREE) * ((-len(minifat)) % per)
        chains.append(("minifat", minifat_bytes))
    dir_count = (len(flat) * 128 + ss - 1) // ss
    chains.append(("dir", None))
    counts = [(len(p) + ss - 1) // ss if p is not None else dir_count for _, p in chains]
    data_sectors = sum(counts)
    nfat = ndif = 0
    while True:
        total = data_sectors + nfat + ndif
        need_fat = (total + per - 1) // per
        need_dif = max(0, (need_fat - 109 + per - 2) // (per - 1))
        if (need_fat, need_dif) == (nfat, ndif):
            break
        nfat, ndif = need_fat, need_dif
    slots = list(range(data_sectors))
    if shuffle:
        random.Random(seed).shuffle(slots)
    fat = [FREE] * (nfat * per)
    sectors = {}
    pos = 0
    starts = {}
    for (owner, payload), n in zip(chains, counts):
        ids = slots[pos:pos + n]
        pos += n
        for a, b in zip(ids, ids[1:]):
            fat[a] = b
        fat[ids[-1]] = END
        key = owner if isinstance(owner, str) else id(owner)
        starts[key] = ids[0]
        if payload is not None:
            for i, s in enumerate(ids):
                sectors[s] = payload[i * ss:(i + 1) * ss]
        else:
            dir_ids = ids
    fat_ids = list(range(data_sectors, data_sectors + nfat))
    dif_ids = list(range(data_sectors + nfat, data_sectors + nfat + ndif))
    for s in fat_ids:
        fat[s] = FATSECT
    for s in dif_ids:
        fat[s] = DIFSECT
    for e in flat:
        if e.kind == 2 and len(e.data) >= 4096:
            e.start = starts[id(e)]
    root.start = starts.get(id(root), END)
    root.data = bytes(mini)

    # Directory: siblings as a balanced tree in name order.
    left = {}; right = {}; child = {}

    def tree(entries):
        if not entries:
            return NOSTREAM
        entries = sorted(entries, key=lambda e: cfb_key(e.name))
        mid = len(entries) // 2
        left[id(entries[mid])] = tree(entries[:mid])
        right[id(entries[mid])] = tree(entries[mid + 1:])
        return sid[id(entries[mid])]
    for e in flat:
        child[id(e)] = tree(e.children) if e.kind != 2 else NOSTREAM
    directory = bytearray()
    for e in flat:
        name = e.name.encode("utf-16-le")
        directory += name + bytes(64 - len(name))
        size = len(e.data) if e.kind != 1 else 0
        start = e.start if e.kind != 1 else 0
        directory += struct.pack("<HBB III", len(name) + 2, e.kind, 1,
                                 left.get(id(e), NOSTREAM), right.get(id(e), NOSTREAM), child[id(e)])
        directory += e.cls + struct.pack("<I QQ I Q", e.state, e.ctime, e.mtime, start, size)
    directory += (bytes(64) + struct.pack("<HBB III", 0, 0, 0, NOSTREAM, NOSTREAM, NOSTREAM)
                  + bytes(48)) * ((-len(flat)) % (ss // 128))
    for i, s in enumerate(dir_ids):
        sectors[s] = bytes(directory[i * ss:(i + 1) * ss])

    fat_bytes = b"".join(struct.pack("<I", v) for v in fat)
    for i, s in enumerate(fat_ids):
        sectors[s] = fat_bytes[i * ss:(i + 1) * ss]
    difat = fat_ids + [FREE] * (109 + ndif * (per - 1) - len(fat_ids))
    for i, s in enumerate(dif_ids):
        part = difat[109 + i * (per - 1):109 + (i + 1) * (per - 1)]
        nxt = dif_ids[i + 1] if i + 1 < ndif else END
        sectors[s] = b"".join(struct.pack("<I", v) for v in part + [nxt])

    header = SIGNATURE + bytes(16) + struct.pack("<HHHHH", 0x3E, version, 0xFFFE, 9 if ss == 512 else 12, 6)
    header += bytes(6) + struct.pack("<IIII", dir_count if version == 4 else 0, nfat, starts["dir"], 0)
    header += struct.pack("<IIIII", 4096, starts.get("minifat", END), len(minifat_bytes) // ss,
                          dif_ids[0] if dif_ids else END, ndif)
    header += b"".join(struct.pack("<I", v) for v in difat[:109])
    header += bytes(ss - len(header))
    out = bytearray(header)
    for s in range(data_sectors + nfat + ndif):
        chunk = sectors.get(s, b"")
        out += chunk + bytes(ss - len(chunk))
    return bytes(out)


def pattern(seed, n):
    r = random.Random(seed)
    return bytes(r.getrandbits(8) for _ in range(n))


def vba_tree():
    """A storage tree shaped like the one Excel writes for a workbook with macros."""
    t = 0x01D0_0000_0000_0000
    vba = Entry("VBA", cls=clsid("00000000-0000-0000-0000-000000000000"), ctime=t + 1, mtime=t + 2, state=0x5,
                children=[Entry("dir", pattern(11, 530)), Entry("Module1", pattern(12, 6000)),
                          Entry("_VBA_PROJECT", pattern(13, 7)), Entry("ThisWorkbook", pattern(14, 2500))])
    return Entry("_VBA_PROJECT_CUR", cls=clsid("0002000E-0000-0000-C000-000000000046"), ctime=t + 3, mtime=t + 4,
                 state=0x10, children=[vba, Entry("PROJECT", pattern(15, 420)), Entry("PROJECTwm", pattern(16, 60))])


def summary_streams():
    return [Entry("\x05SummaryInformation", pattern(21, 440)),
            Entry("\x05DocumentSummaryInformation", pattern(22, 5000)),
            Entry("\x01CompObj", pattern(23, 107), cls=clsid("00020820-0000-0000-C000-000000000046"))]


EXCEL_CLSID = clsid("00020820-0000-0000-C000-000000000046")


def storages_v3():
    # The workbook stream is small enough for the mini stream; the directory order differs
    # from the name order; chains are scrambled.
    kids = [Entry("Workbook", pattern(1, 3000))] + summary_streams() + [vba_tree()]
    order = ["\x01CompObj", "Workbook", "_VBA_PROJECT_CUR", "VBA", "dir", "Module1", "_VBA_PROJECT",
             "ThisWorkbook", "PROJECT", "PROJECTwm", "\x05SummaryInformation", "\x05DocumentSummaryInformation"]
    return build(kids, 3, EXCEL_CLSID, shuffle=True, order=order)


def sectors_4096():
    kids = [Entry("Workbook", pattern(2, 10000), mtime=0x01D5_0000_0000_1234)] + summary_streams()[:2] + [vba_tree()]
    return build(kids, 4, EXCEL_CLSID, shuffle=True, seed=4)


def no_mini_stream():
    kids = [Entry("Workbook", pattern(3, 5000)), Entry("Other", pattern(5, 4096))]
    return build(kids, 3, EXCEL_CLSID)


def stale_mini_pointers():
    # No mini stream, yet the header's mini FAT and the root's start point at sector 0 (a data
    # sector), as some writers leave them.
    b = bytearray(no_mini_stream())
    struct.pack_into("<I", b, 0x3C, 0)
    dir_off = (struct.unpack_from("<I", b, 0x30)[0] + 1) * 512
    struct.pack_into("<I", b, dir_off + 0x74, 0)
    return bytes(b)


def big(path):
    kids = [Entry("Workbook", pattern(6, 8 * 1024 * 1024 + 123))] + summary_streams()
    with open(path, "wb") as f:
        f.write(build(kids, 3, EXCEL_CLSID))


# Damaged containers: a small valid file, then one fault each.
def small():
    return build([Entry("Workbook", pattern(7, 5000)), Entry("\x05SummaryInformation", pattern(8, 300)),
                  Entry("Data", pattern(9, 4500))], 3)


def damaged():
    base = bytearray(small())
    u32 = lambda b, off: struct.unpack_from("<I", b, off)[0]
    ss = 512
    fat_off = (u32(base, 0x4C) + 1) * ss
    dir_off = (u32(base, 0x30) + 1) * ss
    wb_start = u32(base, dir_off + 128 + 0x74)  # entry 1 is Workbook
    data_start = u32(base, dir_off + 3 * 128 + 0x74)  # entry 3 is Data
    cases = {}

    def variant(name, edit):
        b = bytearray(base)
        edit(b)
        cases[name] = bytes(b)
    variant("truncated", lambda b: b.__delitem__(slice(len(b) // 2, None)))
    variant("signature", lambda b: b.__setitem__(0, 0))
    variant("sector_shift", lambda b: struct.pack_into("<H", b, 0x1E, 16))
    variant("fat_loop", lambda b: struct.pack_into("<I", b, fat_off + 4 * (wb_start + 3), wb_start + 1))
    variant("chain_past_end", lambda b: struct.pack_into("<I", b, fat_off + 4 * (wb_start + 3), 5000))
    variant("chains_cross", lambda b: struct.pack_into("<I", b, fat_off + 4 * data_start, wb_start + 2))
    variant("fat_past_end", lambda b: struct.pack_into("<I", b, 0x4C, 900))
    variant("difat_loop", lambda b: (struct.pack_into("<II", b, 0x44, wb_start, 2),
                                     struct.pack_into("<I", b, (wb_start + 1) * ss + ss - 4, wb_start)))
    variant("dir_loop", lambda b: struct.pack_into("<I", b, dir_off + 2 * 128 + 0x44, 2))
    variant("dir_out_of_range", lambda b: struct.pack_into("<I", b, dir_off + 0x4C, 4000))
    variant("size_beyond_chain", lambda b: struct.pack_into("<I", b, dir_off + 128 + 0x78, 9000))
    variant("mini_loop", lambda b: struct.pack_into("<I", b, (u32(b, 0x3C) + 1) * ss + 4, 1))
    variant("no_root", lambda b: b.__setitem__(dir_off + 0x42, 1))
    return cases


def libreoffice(outdir):
    import openpyxl
    with tempfile.TemporaryDirectory() as tmp:
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.title = "Data"
        for r in range(1, 40):
            sheet.cell(r, 1, "OLD-SECRET-TEXT row %d" % r)
            sheet.cell(r, 2, r * 1.5)
        book.create_sheet("Second")["A1"] = "hello"
        book.save(os.path.join(tmp, "cfb_lo.xlsx"))
        subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", tmp,
                        os.path.join(tmp, "cfb_lo.xlsx")], check=True, capture_output=True)
        shutil.copy(os.path.join(tmp, "cfb_lo.xls"), os.path.join(outdir, "cfb_lo.xls"))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--big":
        big(sys.argv[2])
        return
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {"cfb_storages_v3.xls": storages_v3(), "cfb_sectors_4096.xls": sectors_4096(),
             "cfb_no_mini_stream.xls": no_mini_stream(), "cfb_stale_mini_pointers.xls": stale_mini_pointers()}
    files.update({"cfb_bad_%s.xls" % k: v for k, v in damaged().items()})
    for name, data in files.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)
    libreoffice(outdir)


if __name__ == "__main__":
    main()
