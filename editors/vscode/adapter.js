// How a `vomarin` debug configuration reaches the engine, without VS Code's
// own types, so the test scripts can check it under plain node.
'use strict';

// { kind: 'executable', command, args } for a launch; { kind: 'server', host,
// port } or { kind: 'pipe', path } for an attach; { error } when the
// configuration cannot work.
function adapterFor(config, env) {
  if (config.request === 'attach') {
    if (config.socket) return { kind: 'pipe', path: config.socket };
    const port = Number(config.port || 0);
    if (!Number.isInteger(port) || port < 1 || port > 65535)
      return { error: 'a Vomarin attach needs "port" (of vomarin --dap-port) or "socket"' };
    return { kind: 'server', host: '127.0.0.1', port };
  }
  if (!config.game) return { error: 'a Vomarin launch needs "game": the game folder or its .ini' };
  const args = ['--dap'];
  if (config.sourceProject) args.push('--source-project', config.sourceProject);
  for (const a of config.args || []) args.push(String(a));
  args.push(config.game);
  const command = config.program || (env && env.VOMARIN_PROGRAM) || 'vomarin';
  return { kind: 'executable', command, args };
}

module.exports = { adapterFor };
