#!/usr/bin/env python3
"""Writes the bad-file corpus: damaged, hostile and odd scale pictures and string sounds, each
with the outcome the program must reach (shown / refused for pictures, played / refused for
sounds), into OUTDIR, listed in OUTDIR/manifest.txt as "kind name outcome" lines.

    make_bad_files.py OUTDIR
"""
import os
import socket
import struct
import sys
import zlib


def bmp(width=2, height=2, bpp=24, compression=0, colours=0, pixels=None, offset=None,
        info_size=40, planes=1, masks=None, palette=None, file_size=None):
    """A BMP whose header says what the arguments say, whatever the pixel bytes are."""
    if palette is None:
        palette = b"" if bpp > 8 else b"\x00\x00\x00\x00" * min(colours or (1 << bpp), 256)
    masks_bytes = b"".join(struct.pack("<I", m) for m in masks) if masks is not None else b""
    # The masks follow a 40-byte header; a longer header holds them at its byte 40.
    extra = masks_bytes if info_size == 40 else b""
    if pixels is None:
        row = ((abs(width) * bpp + 31) // 32) * 4
        pixels = bytes(row * abs(height))
    if offset is None:
        offset = 14 + info_size + len(extra) + len(palette)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, planes, bpp, compression,
                       len(pixels), 2835, 2835, colours, 0)
    if info_size > 40:
        info += masks_bytes
    info = info.ljust(info_size, b"\x00")
    body = info + extra + palette + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body) if file_size is None else file_size, 0, 0,
                               offset) + body


def core_bmp(width=2, height=2, bpp=24):
    """A BMP with the oldest, 12-byte header: 16-bit sizes and a colour table of 3-byte entries."""
    palette = b"\x00\x00\x00" * (1 << bpp) if bpp <= 8 else b""
    row = ((width * bpp + 31) // 32) * 4
    body = struct.pack("<IHHHH", 12, width, height, 1, bpp) + palette + bytes(row * height)
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 12 + len(palette)) + body


def wav_chunks(channels=1, rate=44100, bits=16, fmt_tag=1, data=b"\x00\x00" * 64, data_size=None,
               fmt_size=16, order=("fmt", "data"), block_align=None, byte_rate=None):
    block = channels * bits // 8 if block_align is None else block_align
    rate_bytes = rate * block if byte_rate is None else byte_rate
    chunks = {
        # The chunk says fmt_size bytes but holds at most 18: a lying size stays a small file.
        "fmt": b"fmt " + struct.pack("<I", fmt_size) +
               struct.pack("<HHIIHH", fmt_tag, channels, rate, rate_bytes & 0xFFFFFFFF, block, bits)
               .ljust(min(fmt_size, 18), b"\x00")[:min(fmt_size, 18)],
        "data": b"data" + struct.pack("<I", len(data) if data_size is None else data_size) + data,
    }
    return b"".join(chunks[c] for c in order)


def riff(chunks, riff_size=None):
    body = b"WAVE" + chunks
    return b"RIFF" + struct.pack("<I", len(body) if riff_size is None else riff_size) + body


def wav(riff_size=None, **chunk_fields):
    return riff(wav_chunks(**chunk_fields), riff_size)


def png():
    raw = b"\x00\xff\x00\x00" * 1
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def unix_socket(path):
    # A socket file stays on disk after its socket is closed.
    with socket.socket(socket.AF_UNIX) as s:
        s.bind(path)


def sparse(path, size, head):
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(size)


def main(out):
    os.makedirs(out, exist_ok=True)
    manifest = []

    def write(kind, name, outcome, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        manifest.append((kind, name, outcome))

    def special(kind, name, outcome, make):
        path = os.path.join(out, name)
        if os.path.lexists(path):
            if os.path.isdir(path) and not os.path.islink(path):
                os.rmdir(path)
            else:
                os.remove(path)
        make(path)
        manifest.append((kind, name, outcome))

    # Pictures.
    write("picture", "good24.bmp", "shown", bmp())
    write("picture", "good8.bmp", "shown", bmp(bpp=8, colours=2))
    write("picture", "goodtopdown.bmp", "shown", bmp(height=-2))
    manifest.append(("picture", "missing.bmp", "refused"))
    special("picture", "folder.bmp", "refused", os.mkdir)
    special("picture", "fifo.bmp", "refused", os.mkfifo)
    special("picture", "zero.bmp", "refused", lambda p: os.symlink("/dev/zero", p))
    special("picture", "dangling.bmp", "refused", lambda p: os.symlink("/nonexistent/x.bmp", p))
    write("picture", "empty.bmp", "refused", b"")
    write("picture", "magic-only.bmp", "refused", b"BM")
    write("picture", "cut-header.bmp", "refused", bmp()[:30])
    write("picture", "cut-pixels.bmp", "refused", bmp(width=64, height=64)[:200])
    write("picture", "huge-dimensions.bmp", "refused", bmp(width=100000, height=100000, pixels=b""))
    write("picture", "negative-width.bmp", "refused", bmp(width=-5))
    write("picture", "zero-width.bmp", "refused", bmp(width=0))
    write("picture", "int-min-height.bmp", "refused", bmp(height=-2**31, pixels=b"\x00" * 16))
    write("picture", "bpp0.bmp", "refused", bmp(bpp=0, pixels=b"\x00" * 16))
    write("picture", "bpp7.bmp", "refused", bmp(bpp=7, pixels=b"\x00" * 16))
    write("picture", "planes0.bmp", "refused", bmp(planes=0))
    write("picture", "huge-colour-count.bmp", "refused", bmp(bpp=8, colours=2**31, palette=b""))
    write("picture", "colours-past-end.bmp", "refused", bmp(bpp=8, colours=200, palette=b"\x00" * 8))
    write("picture", "offset-past-end.bmp", "refused", bmp(offset=10**6))
    write("picture", "offset-in-header.bmp", "refused", bmp(offset=20))
    write("picture", "bad-info-size.bmp", "refused", bmp(info_size=41))
    write("picture", "zero-bitmasks.bmp", "refused", bmp(bpp=16, compression=3, masks=(0, 0, 0)))
    write("picture", "overlapping-bitmasks.bmp", "refused",
          bmp(bpp=16, compression=3, masks=(0xFFFF, 0xFFFF, 0xFFFF)))
    # Run-length data: runs that overshoot a row or the picture are clipped by the decoder and
    # the picture shows; runs that overshoot the data, or data without its end, are refused.
    write("picture", "rle8-run-overrun.bmp", "shown",
          bmp(width=4, height=2, bpp=8, compression=1, colours=2, pixels=bytes([255, 1, 0, 1])))
    write("picture", "rle8-absolute-overrun.bmp", "refused",
          bmp(width=4, height=2, bpp=8, compression=1, colours=2, pixels=bytes([0, 200, 1, 1])))
    write("picture", "rle8-delta-overrun.bmp", "shown",
          bmp(width=4, height=2, bpp=8, compression=1, colours=2, pixels=bytes([0, 2, 250, 250, 0, 1])))
    write("picture", "rle8-no-end.bmp", "refused",
          bmp(width=4, height=2, bpp=8, compression=1, colours=2, pixels=bytes([4, 1, 0, 0, 4, 1])))
    write("picture", "rle4-run-overrun.bmp", "shown",
          bmp(width=4, height=2, bpp=4, compression=2, colours=2, pixels=bytes([255, 0x11, 0, 1])))
    write("picture", "rle-wrong-depth.bmp", "refused",
          bmp(bpp=24, compression=1, pixels=bytes([0, 1])))
    write("picture", "png-renamed.bmp", "refused", png())
    write("picture", "text.bmp", "refused", b"This is not a picture at all.\n" * 20)
    special("picture", "sparse-1g.bmp", "refused",
            lambda p: sparse(p, 1 << 30, bmp(width=4096, height=4096, pixels=b"")))
    # Every depth and header version a picture may come in, and the limits of what is taken.
    write("picture", "good1.bmp", "shown", bmp(width=9, bpp=1, colours=2))
    write("picture", "good4.bmp", "shown", bmp(width=3, bpp=4, colours=16))
    write("picture", "good16.bmp", "shown", bmp(bpp=16))
    write("picture", "good32.bmp", "shown", bmp(bpp=32))
    write("picture", "good-core24.bmp", "shown", core_bmp())
    write("picture", "good-core8.bmp", "shown", core_bmp(bpp=8))
    write("picture", "core-bpp16.bmp", "refused", core_bmp(bpp=16))
    write("picture", "good-v4-bitfields.bmp", "shown",
          bmp(bpp=32, compression=3, info_size=108, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    write("picture", "good-v5.bmp", "shown", bmp(info_size=124))
    write("picture", "file-size-zero.bmp", "shown", bmp(file_size=0))
    write("picture", "file-size-huge.bmp", "shown", bmp(file_size=0xFFFFFFFF))
    write("picture", "trailing-bytes.bmp", "shown", bmp() + b"\xff" * 1000)
    special("picture", "largest.bmp", "shown",
            lambda p: sparse(p, 14 + 40 + 1024 + 4096 * 4096, bmp(width=4096, height=4096, bpp=8,
                                                                  colours=256, pixels=b"")))
    write("picture", "too-wide.bmp", "refused", bmp(width=4097, height=1))
    write("picture", "too-tall.bmp", "refused", bmp(width=1, height=-4097))
    # A colour index past the colour table, and masks that are odd but legal.
    write("picture", "index-past-colours.bmp", "shown",
          bmp(bpp=8, colours=2, pixels=b"\xff\xfe\x00\x00" * 2))
    write("picture", "masks-past-depth.bmp", "shown",
          bmp(bpp=16, compression=3, masks=(0xFF0000, 0xFF00, 0xFF)))
    write("picture", "scattered-masks.bmp", "shown",
          bmp(bpp=16, compression=3, masks=(0x1111, 0x2222, 0x4444)))
    write("picture", "bitfields-24bpp.bmp", "refused", bmp(bpp=24, compression=3, masks=(1, 2, 4)))
    write("picture", "compression-jpeg.bmp", "refused", bmp(compression=4))
    write("picture", "compression-png.bmp", "refused", bmp(compression=5))
    write("picture", "compression-huge.bmp", "refused", bmp(compression=0xFFFFFFFF))
    write("picture", "huge-colour-count-24.bmp", "refused", bmp(colours=2**31))
    # Run-length data that stays inside the file but not inside the picture.
    write("picture", "rle8-absolute-past-row.bmp", "shown",
          bmp(width=4, height=2, bpp=8, compression=1, colours=2,
              pixels=bytes([0, 8]) + b"\x01" * 8 + bytes([0, 1])))
    write("picture", "rle4-absolute-past-row.bmp", "shown",
          bmp(width=4, height=2, bpp=4, compression=2, colours=2,
              pixels=bytes([0, 12]) + b"\x11" * 6 + bytes([0, 1])))
    write("picture", "rle4-delta-overrun.bmp", "shown",
          bmp(width=4, height=2, bpp=4, compression=2, colours=2,
              pixels=bytes([0, 2, 250, 250, 0, 1])))
    write("picture", "rle8-extra-rows.bmp", "shown",
          bmp(width=4, height=2, bpp=8, compression=1, colours=2, pixels=bytes([4, 1, 0, 0]) * 9))
    write("picture", "rle8-top-down.bmp", "refused",
          bmp(width=4, height=-2, bpp=8, compression=1, colours=2, pixels=bytes([0, 1])))
    special("picture", "loop.bmp", "refused", lambda p: os.symlink(os.path.basename(p), p))
    special("picture", "socket.bmp", "refused", unix_socket)

    # Sounds.
    write("sound", "good.wav", "played", wav())
    write("sound", "good-stereo8.wav", "played", wav(channels=2, bits=8, data=b"\x80" * 128))
    manifest.append(("sound", "missing.wav", "refused"))
    special("sound", "folder.wav", "refused", os.mkdir)
    special("sound", "fifo.wav", "refused", os.mkfifo)
    special("sound", "zero.wav", "refused", lambda p: os.symlink("/dev/zero", p))
    write("sound", "empty.wav", "refused", b"")
    write("sound", "text.wav", "refused", b"RIFF is a word; this is not a sound.\n" * 10)
    write("sound", "cut-header.wav", "refused", wav()[:20])
    write("sound", "claims-4gb.wav", "refused", wav(data_size=0xFFFFFFF0, riff_size=0xFFFFFFF8))
    write("sound", "float.wav", "played", wav(fmt_tag=3, bits=32, data=b"\x00" * 64))
    write("sound", "float16.wav", "refused", wav(fmt_tag=3, bits=16))
    write("sound", "int24.wav", "played", wav(bits=24, data=b"\x00" * 66))
    write("sound", "int32-stereo.wav", "played", wav(channels=2, bits=32, data=b"\x00" * 64))
    # Floating-point samples that are no numbers play as silence.
    write("sound", "float-nan.wav", "played", wav(fmt_tag=3, bits=32, data=b"\x00\x00\xc0\x7f" * 16))
    write("sound", "rate-8k-long.wav", "played", wav(rate=8000, bits=8, data=b"\x80" * 80000))
    # Within the size limit, but half an hour long once at the output's rate: refused, not
    # hundreds of megabytes.
    special("sound", "half-hour.wav", "refused",
            lambda p: sparse(p, (16 << 20) - 64, wav(rate=8000, bits=8, data=b"",
                                                     data_size=(16 << 20) - 64 - 44)))
    write("sound", "no-channels.wav", "refused", wav(channels=0))
    write("sound", "rate-zero.wav", "refused", wav(rate=0))
    write("sound", "bits12.wav", "refused", wav(bits=12))
    write("sound", "huge-fmt.wav", "refused", wav(fmt_size=0x7FFFFFFF))
    write("sound", "data-before-fmt.wav", "refused", wav(order=("data", "fmt")))
    write("sound", "no-data.wav", "refused", wav(order=("fmt",)))
    write("sound", "no-fmt.wav", "refused", wav(order=("data",)))
    special("sound", "sparse-1g.wav", "refused",
            lambda p: sparse(p, 1 << 30, wav(data=b"", data_size=(1 << 30) - 44)))
    # Chunks a sound may carry besides its format and samples, padded or not.
    list_chunk = b"LIST" + struct.pack("<I", 12) + b"INFOISFT" + struct.pack("<I", 0)
    write("sound", "list-before-fmt.wav", "played", riff(list_chunk + wav_chunks()))
    write("sound", "chunk-after-data.wav", "played", riff(wav_chunks() + list_chunk))
    # Well formed: an odd-sized chunk is followed by its pad byte, which a parser must skip.
    write("sound", "odd-chunk-padded.wav", "played",
          riff(b"junk" + struct.pack("<I", 3) + b"abc\x00" + wav_chunks()))
    # A 17-byte format chunk and its pad byte: the data chunk starts one byte later than the
    # format chunk's size says.
    fmt17 = (b"fmt " + struct.pack("<I", 17) + struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16) +
             b"\x00\x00")
    write("sound", "fmt17-padded.wav", "played",
          riff(fmt17 + b"data" + struct.pack("<I", 128) + b"\x00\x00" * 64))
    write("sound", "odd-chunk-unpadded.wav", "refused",
          riff(b"junk" + struct.pack("<I", 3) + b"abc" + wav_chunks()))
    # Ten thousand empty chunks before the sound: unusual, but well formed, and read whole.
    write("sound", "many-chunks.wav", "played",
          riff((b"junk" + struct.pack("<I", 0)) * 10000 + wav_chunks()))
    write("sound", "chunk-size-max.wav", "refused",
          riff(b"junk" + struct.pack("<I", 0xFFFFFFFF) + wav_chunks()))
    write("sound", "riff-size-short.wav", "refused", wav(riff_size=4))
    write("sound", "fmt18.wav", "played", wav(fmt_size=18))
    write("sound", "fmt14.wav", "refused", wav(fmt_size=14))
    write("sound", "extensible.wav", "refused", wav(fmt_tag=0xFFFE))
    guid_tail = bytes.fromhex("000000001000800000aa00389b71")
    ext = (b"fmt " + struct.pack("<I", 40) + struct.pack("<HHIIHH", 0xFFFE, 2, 48000, 48000 * 6, 6, 24) +
           struct.pack("<HHI", 22, 24, 3) + struct.pack("<H", 1) + guid_tail)
    write("sound", "extensible-24bit.wav", "played",
          riff(ext + b"data" + struct.pack("<I", 60) + b"\x00" * 60))
    ext_unknown = ext[:-16] + struct.pack("<H", 2) + guid_tail  # ADPCM: not for us
    write("sound", "extensible-adpcm.wav", "refused",
          riff(ext_unknown + b"data" + struct.pack("<I", 60) + b"\x00" * 60))
    write("sound", "three-channels.wav", "refused", wav(channels=3, data=b"\x00" * 60))
    write("sound", "rate-4g.wav", "refused", wav(rate=0xFFFFFFFF))
    write("sound", "block-align-wrong.wav", "refused", wav(block_align=3))
    write("sound", "byte-rate-wrong.wav", "refused", wav(byte_rate=1))
    write("sound", "data-half-sample.wav", "refused", wav(data=b"\x00"))
    # 16-bit samples with a byte over: the file was cut short or written wrongly. 8-bit samples
    # come in any number.
    write("sound", "data-part-sample.wav", "refused", wav(data=b"\x00" * 129))
    write("sound", "data-odd-bytes-8bit.wav", "played", wav(bits=8, data=b"\x80" * 129))
    special("sound", "loop.wav", "refused", lambda p: os.symlink(os.path.basename(p), p))
    special("sound", "socket.wav", "refused", unix_socket)

    with open(os.path.join(out, "manifest.txt"), "w") as f:
        for kind, name, outcome in manifest:
            f.write(f"{kind} {name} {outcome}\n")
    print(f"{len(manifest)} bad-file cases in {out}")


if __name__ == "__main__":
    # One folder, never an option: "--help" must not become a folder full of bad files.
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    main(sys.argv[1])
