#!/usr/bin/env python3
"""units.py [FILE...]: the voice units that transcriptions need.

Reads lines `word<TAB>transcription` (what `verbia-tool phonetic` prints) from the files or standard input
and prints the distinct units with their counts, commonest first: `count<TAB>unit`, as the synthesiser's
unit reader cuts them. Units that begin with "_" are recordings of single characters, not diphone database
names; empty units make no sound and are not listed. A summary goes to standard error.

The cutting is `verbia-tool units --cut`, which runs the synthesiser's own code; this script only feeds it
the files. The tool is $VERBIA_TOOL, else build/tools/verbia-tool/verbia-tool of this tree, else
verbia-tool on PATH.
"""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def find_tool():
    tool = os.environ.get('VERBIA_TOOL')
    if tool:
        return tool
    built = os.path.join(ROOT, 'build', 'tools', 'verbia-tool', 'verbia-tool')
    if os.access(built, os.X_OK):
        return built
    return shutil.which('verbia-tool')


def main(argv):
    tool = find_tool()
    if tool is None:
        print('units.py: verbia-tool not found (build it, or set VERBIA_TOOL)', file=sys.stderr)
        return 2
    files = argv[1:] or ['-']
    proc = subprocess.Popen([tool, 'units', '--cut'], stdin=subprocess.PIPE)
    try:
        for name in files:
            data = sys.stdin.buffer.read() if name == '-' else open(name, 'rb').read()
            # A last line without its end must not run into the next file's first line.
            if data and not data.endswith(b'\n'):
                data += b'\n'
            proc.stdin.write(data)
    except OSError as e:
        print(f'units.py: {e}', file=sys.stderr)
        proc.stdin.close()
        proc.wait()
        return 1
    proc.stdin.close()
    return proc.wait()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
