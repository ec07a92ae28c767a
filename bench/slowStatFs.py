#!/usr/bin/python3
"""A read-only view of a folder whose every stat of a file takes DELAY seconds, as a network
share or a FUSE mount on a bad day. For trying the window by hand and for the slow-stat row.
Every getattr waits DELAY seconds (default 3); a stat of a file asks twice (lookup, then getattr).
Usage: slowStatFs.py SOURCE MOUNTPOINT [DELAY]   (fusermount -u MOUNTPOINT ends it)
Needs python3-fusepy. With bench/atspiWait.py it shows how long a screen reader waits for the
window while the file shown sits on such a mount:
  bench/slowStatFs.py folder mnt 1.5 &
  tests/app/withDisplayAndBus.sh /usr/bin/python3 bench/atspiWait.py build/quick/src/app/tunewell mnt/song.m4a config"""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowStat(Operations):
    def __init__(self, source, delay):
        self.source = source
        self.delay = delay

    def real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        if path != "/":
            time.sleep(self.delay)
        try:
            st = os.lstat(self.real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self.real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)

    def getxattr(self, path, name, position=0):
        raise FuseOSError(errno.ENODATA)

    def listxattr(self, path):
        return []


if __name__ == "__main__":
    source, mountpoint = sys.argv[1], sys.argv[2]
    delay = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
    FUSE(SlowStat(source, delay), mountpoint, foreground=True, ro=True, nothreads=False, attr_timeout=0,
         entry_timeout=0)
