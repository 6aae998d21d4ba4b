#!/usr/bin/env python3
"""Checks a recording made with VERBIA_RECORD: a whole PCM WAV file, whose header's sizes describe
exactly the bytes that follow it, however the program ended.

    wav_check.py FILE [--voiced N] [--format RATE/BITS/CHANNELS] [--in-order WAV... [--once]]

--voiced N: at least N samples well away from silence (what was heard was not only silence).
--format: the file's format. Prints the length and the voiced samples. Exit 1 when something fails.
--in-order: recordings (WAV files in the recording's format) whose samples, without the silence at
their ends, must all be found whole in the recording, in this order; with --once, the first of them
not again after the last.
"""
import argparse
import struct
import sys


def data_of(path):
    """The data chunk of a WAV file."""
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        if tag == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    sys.exit(f"{path}: no data chunk")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--voiced", type=int, default=0)
    parser.add_argument("--format")
    parser.add_argument("--in-order", nargs="+", default=[])
    parser.add_argument("--once", action="store_true")
    args = parser.parse_args()
    data = open(args.file, "rb").read()
    problems = []
    if len(data) < 44 or data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt " or data[36:40] != b"data":
        sys.exit(f"{args.file}: not a WAV file with the data right after the format ({len(data)} bytes)")
    riff, = struct.unpack_from("<I", data, 4)
    tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", data, 20)
    size, = struct.unpack_from("<I", data, 40)
    if riff != len(data) - 8:
        problems.append(f"RIFF size {riff}, file {len(data)} bytes")
    if size != len(data) - 44:
        problems.append(f"data size {size}, {len(data) - 44} bytes of data")
    if tag != 1 or align != channels * bits // 8 or byte_rate != rate * align:
        problems.append(f"format {tag}, {channels} channels, {bits} bits, align {align}, {byte_rate} bytes/s")
    if args.format and args.format != f"{rate}/{bits}/{channels}":
        problems.append(f"format {rate}/{bits}/{channels}, not {args.format}")
    samples = data[44:]
    if bits == 8:
        voiced = sum(1 for b in samples if abs(b - 128) > 4)
    else:
        step = bits // 8
        voiced = sum(1 for i in range(0, len(samples) - step + 1, step)
                     if abs(int.from_bytes(samples[i:i + step], "little", signed=True)) >> (bits - 8) > 4)
    seconds = len(samples) / (rate * align) if rate and align else 0
    print(f"{args.file}: {seconds:.2f} s at {rate} Hz, {bits} bits, {channels} channels; {voiced} voiced samples")
    if voiced < args.voiced:
        problems.append(f"{voiced} voiced samples, fewer than {args.voiced}")
    at = 0
    for path in args.in_order:
        whole = data_of(path).strip(b"\x80")
        found = samples.find(whole, at)
        if found < 0:
            problems.append(f"{path} not heard whole after byte {at}")
            break
        at = found + len(whole)
    else:
        if args.in_order and args.once:
            again = samples.find(data_of(args.in_order[0]).strip(b"\x80"), at)
            if again >= 0:
                problems.append(f"{args.in_order[0]} heard again, at byte {again}")
    if problems:
        print("; ".join(problems))
        sys.exit(1)


if __name__ == "__main__":
    main()
