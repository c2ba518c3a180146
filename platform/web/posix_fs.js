// The page's file system made to answer as a POSIX host's does wherever the
// engine can tell the difference (run before every other preRun step):
// - readlink gives the link's own text, as the kernel does; the page's gives
//   the absolute path it resolves to, which the engine's folder rules would
//   take for a link that leaves the game folder;
// - FIFOs exist (mkfifo, mknod with S_IFIFO): the page's own file system
//   refuses to make one. A FIFO here has no writer and no reader: opened for
//   reading it reads nothing, opened for writing alone without waiting it fails
//   with ENXIO, as the host's does; nothing ever waits on one.
// - files have owners: chown, lchown and fchown keep what they are given and
//   stat shows it (the page's own file system forgets it and says 0, the
//   page's user), so a link or folder of another user is one here too.
// (The runtime runs the preRun list from its end: the last one added runs first.)
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(() => {
  const kFifo = 0o010000, kChr = 0o020000, kTypeBits = 0o170000;
  const kWriteOnly = 1, kNonBlock = 0o4000, kTrunc = 0o1000, kCreate = 0o100, kExclusive = 0o200;
  const kNoFollow = 0o400000;
  const ENXIO = 60, EEXIST = 20, ESPIPE = 70;

  FS.readlink = (path) => {
    const link = FS.lookupPath(path).node;
    if (!link) throw new FS.ErrnoError(44);
    if (!link.node_ops.readlink) throw new FS.ErrnoError(28);
    return link.node_ops.readlink(link);
  };

  FS.chown = (path, uid, gid, dontFollow) => {
    const node = typeof path == 'string' ? FS.lookupPath(path, { follow: !dontFollow }).node : path;
    if (!node.node_ops.setattr) throw new FS.ErrnoError(63);
    node.node_ops.setattr(node, { timestamp: Date.now() });
    if (!node.vomarinOwner) {
      // This node's own operations, so only its stat shows the owner.
      const getattr = node.node_ops.getattr;
      node.node_ops = Object.assign({}, node.node_ops, {
        getattr: (n) => {
          const attr = getattr(n);
          [attr.uid, attr.gid] = n.vomarinOwner;
          return attr;
        },
      });
      node.vomarinOwner = [0, 0];
    }
    const unchanged = (id) => id === -1 || id === 0xffffffff;
    if (!unchanged(uid)) node.vomarinOwner[0] = uid;
    if (!unchanged(gid)) node.vomarinOwner[1] = gid;
  };

  const fifoDevice = FS.makedev(64, 0);
  FS.registerDevice(fifoDevice, {
    read: () => 0,
    write: (stream, buffer, offset, length) => length,
    llseek: () => {
      throw new FS.ErrnoError(ESPIPE);
    },
  });
  const isFifoNode = (node) => node && (node.mode & kTypeBits) === kFifo;
  const mknod = FS.mknod;
  FS.mknod = (path, mode, dev) => {
    if ((mode & kTypeBits) !== kFifo) return mknod(path, mode, dev);
    // A character device underneath (its streams are the FIFO's), shown as a FIFO.
    const node = mknod(path, (mode & ~kTypeBits) | kChr, fifoDevice);
    node.mode = mode;
    return node;
  };
  FS.mkfifo = (path, mode) => FS.mknod(path, (mode & 0o7777) | kFifo, 0);
  const open = FS.open;
  FS.open = (path, flags, mode, ...rest) => {
    let node = null;
    if (typeof flags == 'number') {
      try {
        node = typeof path == 'object' ? path
                                       : FS.lookupPath(path, { follow: !(flags & kNoFollow) }).node;
      } catch (e) {
        node = null;
      }
    }
    if (isFifoNode(node)) {
      if ((flags & kCreate) && (flags & kExclusive)) throw new FS.ErrnoError(EEXIST);
      if ((flags & 3) === kWriteOnly && (flags & kNonBlock)) throw new FS.ErrnoError(ENXIO);
      flags &= ~kTrunc;  // a FIFO is never truncated
    }
    return open(path, flags, mode, ...rest);
  };
});
