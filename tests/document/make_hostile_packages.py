#!/usr/bin/env python3
"""Writes hostile document packages into a folder, for the tests and benchmarks
of bounded package reading. Each is a small zip file that claims or inflates to
far more than a real document holds:

  bomb.orvane        one entry inflating to 4 GiB of zeros, its size field
                     0xFFFFFFFF (the deflate stream is 4.2 MB)
  shared.orvane      256 central records naming one deflated 1 GiB entry
  many.orvane        200 deflated entries of 10 MiB of zeros each
  large.orvane       16 deflated entries of 64 MiB each (temporary files)
  liar.orvane        one entry whose size field says 1 KiB but which inflates
                     to 1 GiB
  overflow.orvane    one entry whose size field says 200 MiB (which a read may
                     hold) but which inflates to 1 GiB
  unlisted.orvane    many.orvane with a broken central directory, so that the
                     reader finds the entries by their local headers
  plain.orvane       a small valid package (metadata only)

Usage: make_hostile_packages.py <folder>
"""
import os
import struct
import sys
import zlib

MIB = 1 << 20
METADATA = b"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict><key>header</key><dict>
<key>application</key><string>hostile</string>
<key>application_version</key><string>1</string>
<key>compatibility_version</key><integer>2</integer>
<key>document_format_version</key><integer>1</integer>
</dict></dict>
</plist>
"""


def zeros_stream(size, checked=True):
    """A raw deflate stream of `size` zero bytes and its CRC-32 (0 when not
    `checked`, for entries no reader may finish), made from one compressed
    mebibyte repeated: after a full flush the compressor starts over, so every
    mebibyte compresses to the same bytes."""
    assert size % MIB == 0
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = bytes(MIB)
    compressor.compress(chunk)
    compressor.flush(zlib.Z_FULL_FLUSH)
    piece = compressor.compress(chunk) + compressor.flush(zlib.Z_FULL_FLUSH)
    tail = compressor.flush(zlib.Z_FINISH)
    crc = 0
    for _ in range(size // MIB if checked else 0):
        crc = zlib.crc32(chunk, crc)
    return piece * (size // MIB) + tail, crc


class Archive:
    def __init__(self):
        self.body = bytearray()
        self.records = []

    def add(self, name, data, method, crc, size):
        name = name.encode()
        offset = len(self.body)
        self.body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, method, 0, 0, crc, len(data), size,
                                 len(name), 0)
        self.body += name + data
        self.records.append((name, method, crc, len(data), size, offset))
        return offset

    def add_file(self, name, contents):
        self.add(name, contents, 0, zlib.crc32(contents), len(contents))

    def record(self, name, method, crc, compressed, size, offset):
        self.records.append((name.encode(), method, crc, compressed, size, offset))

    def bytes(self, broken=False):
        out = bytearray(self.body)
        start = len(out)
        for name, method, crc, compressed, size, offset in self.records:
            out += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x0317, 10, 0, method, 0, 0, crc, compressed,
                               size, len(name), 0, 0, 0, 0, 0x81A40000, offset)
            out += name
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(self.records), len(self.records), len(out) - start,
                           start, 0)
        if broken:
            out[start] = ord("X")  # the first record's signature
        return bytes(out)


def package():
    archive = Archive()
    archive.add_file("contents.plist", METADATA)
    return archive


def write(folder, name, archive, broken=False):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(archive.bytes(broken))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    archive = package()
    stream, _ = zeros_stream(4096 * MIB, checked=False)
    archive.add("text.plist", stream, 8, 0, 0xFFFFFFFF)
    write(folder, "bomb.orvane", archive)

    archive = package()
    stream, crc = zeros_stream(1024 * MIB, checked=False)
    offset = archive.add("text.plist", stream, 8, crc, 1024 * MIB)
    for index in range(255):
        archive.record("copy%d.plist" % index, 8, crc, len(stream), 1024 * MIB, offset)
    write(folder, "shared.orvane", archive)

    archive = package()
    stream, crc = zeros_stream(10 * MIB)
    for index in range(200):
        archive.add("entry%d.plist" % index, stream, 8, crc, 10 * MIB)
    write(folder, "many.orvane", archive)
    write(folder, "unlisted.orvane", archive, broken=True)

    archive = package()
    stream, crc = zeros_stream(64 * MIB)
    for index in range(16):
        archive.add("inner%d.zip" % index, stream, 8, crc, 64 * MIB)
    write(folder, "large.orvane", archive)

    archive = package()
    stream, crc = zeros_stream(1024 * MIB, checked=False)
    archive.add("text.plist", stream, 8, crc, 1024)
    write(folder, "liar.orvane", archive)

    archive = package()
    archive.add("text.plist", stream, 8, crc, 200 * MIB)
    write(folder, "overflow.orvane", archive)

    write(folder, "plain.orvane", package())


if __name__ == "__main__":
    main()
