#!/usr/bin/env python3
# Makes the archive of one million tiny stored members that the directory memory figures in README.md are
# measured on (csk l and csk t under /usr/bin/time -v). Also one of the same members with the extra fields
# that most writers add (a 9-byte time stamp block), for the cost of kept extras.
#
#   python3 bench/make_million.py OUT.zip [--extras]
import struct
import sys
import zipfile

out = sys.argv[1]
extras = '--extras' in sys.argv[2:]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED, allowZip64=True) as z:
    for i in range(1_000_000):
        info = zipfile.ZipInfo('D%03d/F%06d.TXT' % (i // 1000, i), (2024, 1, 2, 3, 4, 6))
        if extras:
            info.extra = struct.pack('<HHBI', 0x5455, 5, 1, 1700000000)
        z.writestr(info, b'x')
