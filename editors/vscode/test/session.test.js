// One real debugging session as VS Code holds it: the extension's adapter
// descriptor starts the engine (or reaches its port), and VS Code's own
// debug adapter test client (@vscode/debugadapter-testsupport) drives it:
// a conditional breakpoint on a project line, variables, disassembly, a
// logpoint, terminate's events; then an attach on the port with its token.
// VOMARIN_BUILD names the build folder (vomarin, sciasm, sciarc).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const cp = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { DebugClient } = require('@vscode/debugadapter-testsupport');
const { adapterFor } = require('../adapter');

const build = process.env.VOMARIN_BUILD;
const tool = (name) => path.join(build, name);

const script = `
        CheckVersion 0
        AssignText s2, "yes"
        Assign g3, 0
loop:   AddTo g3, 1
        JumpIfLess g3, 6, loop
        ShowValueBox "result", g3
        EndAllTasks
`;
const waiter = 'CheckVersion 0\nagain: Wait 60000\nJump again\n';

// A game folder of one script, and its project as sciasm -d writes it.
function makeGame(dir, source) {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'script0.asm'), source);
  cp.execFileSync(tool('sciasm'), [path.join(dir, 'script0.asm'), '-o', path.join(dir, 'script0.bin')]);
  cp.execFileSync(tool('sciarc'), ['create', '--pack', path.join(dir, 'scripts.arc'), path.join(dir, 'script0.bin')]);
  fs.writeFileSync(path.join(dir, 'game.ini'), 'scripts.arc\r\n');
  const project = path.join(dir, 'work');
  cp.execFileSync(tool('sciasm'), ['-d', path.join(dir, 'scripts.arc'), '--project', project]);
  return project;
}

// The test client runs one program with one argument: a shell script that
// starts what the adapter descriptor says.
function wrapperFor(dir, d) {
  const quote = (s) => `'${String(s).replace(/'/g, `'\\''`)}'`;
  const file = path.join(dir, 'adapter.sh');
  fs.writeFileSync(file, `exec ${[d.command, ...d.args].map(quote).join(' ')}\n`);
  return file;
}

function lineOf(file, needle) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  return lines.findIndex((l) => l.includes(needle)) + 1;
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const temp = fs.mkdtempSync(path.join(process.env.VOMARIN_TEST_TMP || os.tmpdir(), 'vomarin-vscode-'));
test.after(() => fs.rmSync(temp, { recursive: true, force: true }));

test('a launch through the extension stops where its condition holds, disassembles, logs and terminates', async () => {
  const game = path.join(temp, 'launch');
  const project = makeGame(game, script);
  const d = adapterFor({
    type: 'vomarin', request: 'launch', game, sourceProject: project,
    program: tool('vomarin'), args: ['--headless'],
  }, {});
  assert.strictEqual(d.kind, 'executable');
  assert.deepStrictEqual(d.args.slice(0, 3), ['--dap', '--source-project', project]);
  const dc = new DebugClient('/bin/sh', wrapperFor(game, d), 'vomarin');
  await dc.start();
  try {
    // The event follows the response at once: wait for it from before the request.
    const initialized = dc.waitForEvent('initialized');
    const init = await dc.initializeRequest({
      adapterID: 'vomarin', linesStartAt1: true, columnsStartAt1: true, pathFormat: 'path',
    });
    for (const cap of ['supportsConditionalBreakpoints', 'supportsHitConditionalBreakpoints',
      'supportsLogPoints', 'supportsDisassembleRequest', 'supportsLoadedSourcesRequest',
      'supportsTerminateRequest', 'supportsConfigurationDoneRequest'])
      assert.strictEqual(init.body[cap], true, cap);
    await initialized;
    await dc.launchRequest({});
    const file = path.join(project, 'entry0.asm');
    const jump = lineOf(file, 'JumpIfLess');
    const show = lineOf(file, 'ShowValueBox');
    const set = await dc.setBreakpointsRequest({
      source: { path: file },
      breakpoints: [{ line: jump, condition: 'g3 == 4 && s2 == "yes"' },
        { line: show, logMessage: 'done at {g3}' }],
    });
    assert.deepStrictEqual(set.body.breakpoints.map((b) => b.verified), [true, true]);
    // Each event is waited for from before the request it follows.
    const stopped = dc.waitForEvent('stopped');
    await dc.configurationDoneRequest();
    assert.strictEqual((await stopped).body.reason, 'breakpoint');
    const stack = await dc.stackTraceRequest({ threadId: (await stopped).body.threadId });
    assert.strictEqual(stack.body.stackFrames[0].source.path, file);
    assert.strictEqual(stack.body.stackFrames[0].line, jump);
    const g3 = await dc.evaluateRequest({ expression: 'g3', frameId: stack.body.stackFrames[0].id });
    assert.strictEqual(g3.body.result, '4');
    const ref = stack.body.stackFrames[0].instructionPointerReference;
    const dis = await dc.send('disassemble', {
      memoryReference: ref, instructionOffset: -1, instructionCount: 3,
    });
    assert.deepStrictEqual(dis.body.instructions.map((i) => i.instruction.split(' ')[0]),
      ['AddTo', 'JumpIfLess', 'ShowValueBox']);
    assert.strictEqual(dis.body.instructions[1].address, ref);
    const logged = dc.waitForEvent('output').then(async function next(e) {
      return e.body.output === 'done at 6\n' ? e : next(await dc.waitForEvent('output'));
    });
    const exited = dc.waitForEvent('exited');
    const terminated = dc.waitForEvent('terminated');
    await dc.continueRequest({ threadId: 1 });
    await logged;
    assert.strictEqual((await exited).body.exitCode, 0);
    await terminated;
  } finally {
    await dc.stop();
  }
});

test('an attach on the port shows its token, pauses and terminates the game', async () => {
  const game = path.join(temp, 'attach');
  makeGame(game, waiter);
  const port = await freePort();
  const token = 'a-token-the-test-chose-0123456789';
  const engine = cp.spawn(tool('vomarin'), ['--headless', '--dap-port', String(port), game], {
    env: { ...process.env, VOMARIN_DAP_TOKEN: token }, stdio: ['ignore', 'ignore', 'pipe'],
  });
  let err = '';
  const ended = new Promise((resolve) => engine.on('exit', (code) => resolve(code)));
  await new Promise((resolve, reject) => {
    engine.stderr.on('data', (b) => {
      err += b;
      if (err.includes('waiting for a debugger')) resolve();
    });
    engine.on('exit', (code) => reject(new Error(`the engine ended (${code}): ${err}`)));
  });
  const d = adapterFor({ type: 'vomarin', request: 'attach', port, token }, {});
  assert.deepStrictEqual(d, { kind: 'server', host: '127.0.0.1', port });
  const dc = new DebugClient('', '', 'vomarin');
  await dc.start(d.port);
  try {
    await dc.initializeRequest({ adapterID: 'vomarin' });
    await assert.rejects(dc.send('threads', {}), /token/);
    await dc.attachRequest({ token });
    await dc.configurationDoneRequest();
    const stopped = dc.waitForEvent('stopped');
    await dc.pauseRequest({ threadId: 1 });
    assert.strictEqual((await stopped).body.reason, 'pause');
    const exited = dc.waitForEvent('exited');
    const terminated = dc.waitForEvent('terminated');
    await dc.terminateRequest({});
    assert.strictEqual((await exited).body.exitCode, 0);
    await terminated;
  } finally {
    await dc.stop();
  }
  assert.strictEqual(await ended, 0);
});
